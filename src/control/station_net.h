#pragma once
// Multi-operator logging: the station's own contacts and header go into the bucket the
// stations share, the other stations' contacts come back from it into memory and into the
// companion file NAME.NET; the link's status shows in the header box. All of it happens on
// the periodic tick, from what the link's own thread learnt: the link never delays a key.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "control/net_options.h"
#include "core/qso_record.h"
#include "core/station_contacts.h"
#include "platform/station_link.h"
#include "scoring/duplicate_check.h"
#include "scoring/score_tally.h"
#include "scoring/station_tally.h"
#include "screens/station_status.h"

namespace kal {
struct App;
}

namespace kal::control {

// Header box rows 4 and 5, columns 51-60: right of the switches, which the box leaves empty.
using screens::kNetCountRow;
using screens::kNetStationRow;
using screens::kNetStatusColumn;
using screens::kNetStatusWidth;
inline constexpr console::TextAttribute kNetStatusAttr = 0x4F;   // white on red, as the box
inline constexpr console::TextAttribute kNetWarningAttr = 0x4E;  // yellow on red
// How long start-up and the end of the run wait for the server at most.
inline constexpr int kNetStartWaitMs = 5000;
inline constexpr int kNetEndWaitMs = 3000;

struct NetState {
  platform::StationLink* link = nullptr;  // none: the station logs alone
  std::string station;
  core::OtherStations others;
  scoring::OthersIndex index;  // the others' contacts as the checks and totals scan them
  platform::LinkState state = platform::LinkState::Connecting;
  std::size_t waiting = 0;
  std::string sameStationRunning;
  // Why the server turns the station away (empty: it does not), and the refusal the notice
  // line last showed with the width it drew.
  std::string refused, refusedShown;
  int refusedNoticeWidth = 0;
  // What start-up learnt before the screen, handed to the first tick.
  std::vector<platform::LinkEntry> startEntries;
  // The own contacts as last put (by slot), so that only changes go out.
  std::vector<core::QsoRecord> put;
  std::vector<uint32_t> putHz;
  std::vector<bool> putOnce;
  // The companion file: written whole once the bucket was seen whole, appended to after.
  bool netFileWhole = false;
  uint64_t netFileBytes = 0;
  bool statisticsStale = false;
  // The whole station's totals, counted afresh whenever the statistics are shown.
  scoring::ScoreTally stationTally;
  scoring::WorkedDistricts stationWorked;
  scoring::StationCount count;
  // What the totals were last counted from: the own contacts and the others' changes.
  std::vector<core::QsoRecord> countedOwn;
  uint64_t countedChanges = UINT64_MAX;
  std::array<platform::Cell, 2 * kNetStatusWidth> statusShown{};
};

// What start-up before the screen found: a refusal, or the entries seen so far.
struct StationStart {
  std::string refusal;
  std::vector<platform::LinkEntry> entries;
};

// Before the screen starts, in the current directory: a station without NAME.PAR and NAME.LOG
// whose ID the server knows takes its header, log and frequencies from the bucket; a station
// with a header joins its contest's bucket and is refused when another program runs with its
// ID or another station of the bucket has another contest call or own district.
StationStart PrepareStation(platform::StationLink& link, const NetSettings& settings,
                            const std::string& logName);

// After the main screen is drawn: joins the bucket (when start-up could not), reads the
// companion file, shares the header and the log, and shows the status.
void StartNet(App& app);
void InstallNetTick(App& app);
void NetTick(App& app);
// At the end of the run, after the log was written: everything shared, waiting a short time.
void FinishNet(App& app);
// For standard error at the end of the run: the server's refusal and what it left unshared;
// empty when the server did not turn the station away.
std::string NetRefusalWarning(const App& app);
// The whole station's totals into stationTally and stationWorked, counted afresh only when
// the own contacts or the others' changed since the last count.
void CountWholeStation(App& app);
// The status cells of header box rows 4 and 5.
std::array<platform::Cell, 2 * kNetStatusWidth> NetStatusCells(const NetState& net);
// How many of the other stations' contacts this station knows.
std::size_t OtherContactCount(const NetState& net);

}  // namespace kal::control
