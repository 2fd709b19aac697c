#pragma once
// The run's parameter file: the header and switches read at start-up and written at quit,
// and the header form that makes a new one.
namespace kal {
struct App;
}

namespace kal::control {

void ReadParameterFile(App& app);
void WriteParameterFile(App& app);
// The header form for a new log: the switches start afresh and the parameter file is written.
// Leaving the form ends the run (ProgramEnd 0) with nothing written.
void EnterContestHeader(App& app);

}  // namespace kal::control
