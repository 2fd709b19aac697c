#pragma once
// The commands that look at the whole log: RATE (also Alt-R), CHECKLOG and the CABRILLO form.
#include <optional>

#include "core/call_index.h"
#include "platform/files/file_ops.h"

namespace kal {
struct App;
}

namespace kal::control {

// The calls of CALLS.DAT that stand for real stations, indexed for CHECKLOG: kept while
// CALLS.DAT and NAME.LRN stay as they were read.
struct KnownStations {
  bool read = false;
  std::optional<platform::FileStamp> database;
  std::optional<platform::FileStamp> taught;
  core::CallIndex index;
};

void ShowRate(App& app);
// The CHECKLOG listing, also written to NAME.CHK; false when NAME.CHK could not be written
// (the listing is shown all the same: the file is only a copy of it).
bool CheckLogCommand(App& app);
// The CABRILLO form (its answers kept in NAME.CBH), then the export NAME.CBR; false when
// NAME.CBH could not be written (the answers then hold for this run only).
bool CabrilloCommand(App& app);

}  // namespace kal::control
