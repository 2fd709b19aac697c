#pragma once
// The commands that look at the whole log: RATE (also Alt-R), CHECKLOG and the CABRILLO form.
namespace kal {
struct App;
}

namespace kal::control {

void ShowRate(App& app);
// The CHECKLOG listing, also written to NAME.CHK; false when NAME.CHK could not be written
// (the listing is shown all the same: the file is only a copy of it).
bool CheckLogCommand(App& app);
// The CABRILLO form (its answers kept in NAME.CBH), then the export NAME.CBR; false when
// NAME.CBH could not be written (the answers then hold for this run only).
bool CabrilloCommand(App& app);

}  // namespace kal::control
