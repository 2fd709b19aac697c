#pragma once
// Multi-operator logging: the station's own contacts and header go into the bucket the
// stations share, the other stations' contacts come back from it into memory and into the
// companion file NAME.NET; the link's status shows in the header box. All of it happens on
// the periodic tick, from what the link's own thread learnt: the link never delays a key.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "control/net_options.h"
#include "core/log_check.h"
#include "core/qso_record.h"
#include "core/station_contacts.h"
#include "core/station_messages.h"
#include "platform/net/station_link.h"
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
// How long start-up and the end of the run wait for the server at most.
inline constexpr int kNetStartWaitMs = 5000;
inline constexpr int kNetEndWaitMs = 3000;
// A station sends its status with its clock this often, and at once when its clock was set or
// a station it had not heard lately speaks; a station not heard for longer than kClockHeardFor
// no longer counts for the clock.
inline constexpr int64_t kStatusEveryMicros = 30'000'000;
inline constexpr int64_t kClockHeardForMicros = 95'000'000;
// A clock further than this from the others' is out of step.
inline constexpr int64_t kClockToleranceMicros = 60'000'000;

// What a station's status told about its clock.
struct OtherClock {
  // How far its clock is ahead of this computer's UTC clock (not of the program's, which the
  // "TIME OK?" dialog moves).
  int64_t aheadOfMachineMicros = 0;
  int64_t heardAt = 0;  // monotonic, when heard
};

struct NetState {
  platform::StationLink* link = nullptr;  // none: the station logs alone
  std::string station;
  // This computer's identity (NAME.NID) and its claim to run the station ID this run.
  core::OwnIdentity identity;
  std::string claim;
  core::OtherStations others;
  // Contacts of stations whose header has not been seen (or was not sound): not counted yet.
  std::map<core::ContactId, core::OtherContact> unheaded;
  // Keys whose value was not sound, with why: each named once on the notice line, all of
  // them in CHECKLOG.
  std::map<std::string, std::string> faults;
  std::vector<std::string> faultsToTell;
  // Own keys another program of this station ID wrote after this one did; told once.
  std::vector<std::string> fenced;
  bool fencedTold = false;
  // Own contacts told as dupes of the whole station's order (or told no longer so), by slot.
  std::map<int, bool> dupeTold;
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
  std::vector<platform::LinkMessage> startHeard;
  std::string startWarning;  // told once on the notice line
  // The own contacts as last put (by slot), so that only changes go out.
  std::vector<core::QsoRecord> put;
  std::vector<uint32_t> putHz;
  std::vector<bool> putOnce;
  // The companion file: written whole once the bucket was seen whole, appended to after
  // (whole again when a contact went).
  bool netFileWhole = false;
  uint64_t netFileBytes = 0;
  bool statisticsStale = false;
  bool tellsChanges = false;  // the link wakes the wait when it has news
  // The whole station's totals, counted afresh whenever the statistics are shown.
  scoring::ScoreTally stationTally;
  scoring::WorkedDistricts stationWorked;
  scoring::StationCount count;
  // What the totals were last counted from: the own contacts and the others' changes.
  std::vector<core::QsoRecord> countedOwn;
  uint64_t countedChanges = UINT64_MAX;
  screens::StationStatusCells statusShown{};
  // The other stations' clocks, by station ID.
  std::map<std::string, OtherClock> clocks;
  // The last status sent: when (monotonic) and with which setting of the program's clock.
  std::optional<int64_t> statusSentAt;
  int64_t statusSentOffset = 0;
  // The last talk line heard (the station's own included), shown on the log frame.
  std::optional<screens::TalkShown> talk;
};

// What start-up before the screen found: a refusal, or the entries seen so far.
struct StationStart {
  std::string refusal;
  // For the notice line once the screen is there: the contest call may be mistyped.
  std::string warning;
  std::vector<platform::LinkEntry> entries;
  std::vector<platform::LinkMessage> heard;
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
// Before the first tick: a link that can tell when it has news is asked to wake the wait then,
// and the news is taken at once (else the tick looks at the link every time).
void StartNetNews(App& app);
// The station link's step of the tick (also run when the others' latest news is needed at
// once): the own changes shared, the others' taken, the status drawn.
void NetTick(App& app);
// Hands the saved contacts that changed to the link at once (nothing without a network).
void ShareSavedContacts(App& app);
// For CHECKLOG: the own contacts that score although the station's order makes them dupes of
// another computer's contact (none without a network).
std::vector<core::CheckFinding> StationCheckFindings(App& app);
// The notice texts of what the station link found wrong in the bucket, for CHECKLOG.
std::vector<std::string> NetFaults(const NetState& net);
// At the end of the run, after the log was written: everything shared, waiting a short time.
void FinishNet(App& app);
// For standard error at the end of the run: the server's refusal and what it left unshared;
// empty when the server did not turn the station away.
std::string NetRefusalWarning(const NetState& net, const std::string& logFileName);
// The whole station's totals into stationTally and stationWorked, counted afresh only when
// the own contacts or the others' changed since the last count.
void CountWholeStation(App& app);
// What the header box says about the station on the network at the monotonic moment `now`,
// the program's clock set `programOffset` from the computer's.
screens::StationStatus NetStatusOf(const NetState& net, int64_t now, int64_t programOffset);
// How far the station's clock is ahead of the program's: the middle one of every computer's
// clock, this one's and those heard lately (of two in the middle, the one further from this
// one's, so that of two computers each learns the other's); none when no other was heard
// lately. A computer whose clock is off shows so while the others, in step, do not.
std::optional<int64_t> StationClockAhead(const NetState& net, int64_t now, int64_t programOffset);
// How far the program's clock is ahead of the station's when that is more than a minute either
// way: this computer's clock is out of step.
std::optional<int64_t> ClockOutOfStep(const NetState& net, int64_t now, int64_t programOffset);
// Sends a talk line to every station (nothing without a network).
void SendTalk(NetState& net, const core::TalkLine& line);
// How many of the other stations' contacts this station knows.
std::size_t OtherContactCount(const NetState& net);

}  // namespace kal::control
