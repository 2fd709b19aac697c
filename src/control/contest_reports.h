#pragma once
// The commands that look at the whole log: RATE (also Alt-R), CHECKLOG and the CABRILLO form.
namespace kal {
struct App;
}

namespace kal::control {

void ShowRate(App& app);
// The CHECKLOG listing, also written to NAME.CHK.
void CheckLogCommand(App& app);
// The CABRILLO form (its answers kept in NAME.CBH), then the export NAME.CBR.
void CabrilloCommand(App& app);

}  // namespace kal::control
