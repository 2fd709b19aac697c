#include "control/station_net.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <utility>

#include "control/app.h"
#include "control/contact_scoring.h"
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "core/frequency_file.h"
#include "platform/common/concat.h"
#include "platform/files/file_ops.h"
#include "platform/net/nats_station_link.h"
#include "screens/main_screen.h"
#include "screens/notice_line.h"

namespace kal::control {
namespace {

using platform::LinkState;

// A status clock outside these (2020-01-01 to 2100-01-01) is no clock.
constexpr int64_t kEarliestClockMillis = 1'577'836'800'000;
constexpr int64_t kLatestClockMillis = 4'102'444'800'000;

std::string ParameterText(const App& app) {
  core::ParameterValues values;
  values.header = app.header;
  values.workedTicks = app.workedTime.ticks;
  values.dbaseOn = app.switches.dbaseOn;
  values.chkOn = app.switches.chkOn;
  return core::ParameterFileText(values);
}

// The first line of a parameter file's text: the contest call.
std::string ContestCallOf(std::string_view parText) {
  // Without a line end find_first_of gives npos, and the min turns that into the whole text.
  std::string line(parText.substr(0, std::min(parText.find_first_of("\r\n"), parText.size())));
  line.resize(std::min<std::size_t>(line.size(), 35));
  return line;
}

// A new incarnation for a computer starting in its directory for the first time.
uint32_t NewIncarnation() {
  std::random_device random;
  uint32_t incarnation = 0;
  while (incarnation == 0) incarnation = random();
  return incarnation;
}

// The spare computer's files from what the bucket holds for its ID: the header as NAME.PAR,
// every contact of the ID (of whichever computer logged it) in the station's order as NAME.LOG,
// their frequencies as NAME.FRQ, and which of them came from which computer as NAME.NID.
void TakeOverStation(const std::vector<platform::LinkEntry>& entries, const NetSettings& settings,
                     const std::string& logName) {
  std::string header;
  std::map<core::ContactId, core::OtherContact> contacts;
  for (const platform::LinkEntry& entry : entries) {
    auto key = core::ParseStationKey(entry.key);
    if (!key || key->id.station != settings.station || entry.gone) continue;
    std::string fault;
    if (key->kind == core::KeyKind::Header && core::HeaderFault(entry.value).empty()) {
      header = entry.value;
    } else if (key->kind == core::KeyKind::Contact) {
      auto contact = core::ParseContactValue(entry.value, key->id, fault);
      if (contact) contacts[key->id] = *contact;
      if (!contact) contacts.erase(key->id);
    }
  }
  if (header.empty()) return;
  std::vector<std::pair<core::ContactId, core::OtherContact>> order(contacts.begin(),
                                                                    contacts.end());
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return core::EarlierInStation(core::ContactTimeKey(a.second.record), a.first,
                                  core::ContactTimeKey(b.second.record), b.first);
  });
  if (order.size() > static_cast<std::size_t>(core::kMaxLogCapacity))
    order.resize(core::kMaxLogCapacity);
  core::OwnIdentity identity{NewIncarnation(), {}};
  std::string log, frequencies;
  bool anyFrequency = false;
  for (const auto& [id, contact] : order) {
    identity.taken[static_cast<int>(identity.taken.size()) + 1] = id;
    log += core::RecordBytes(contact.record);
    frequencies += core::FrequencyEntry(contact.hz, contact.record);
    anyFrequency = anyFrequency || contact.hz != 0;
  }
  if (!log.empty()) platform::ReplaceFile(logName + ".LOG", log, "TakeOverStation");
  if (anyFrequency) {
    platform::ReplaceFile(core::FrequencyFileName(logName), frequencies, "TakeOverStation");
  }
  platform::ReplaceFile(core::IdentityFileName(logName), core::IdentityText(identity),
                        "TakeOverStation");
  platform::ReplaceFile(logName + ".PAR", header, "TakeOverStation");
}

// The header of another station of the bucket as this new computer's NAME.PAR, its worked
// time this computer's own (none yet); nothing when no station put a sound header.
void TakeStationHeader(const std::vector<platform::LinkEntry>& entries,
                       const std::string& logName) {
  for (const platform::LinkEntry& entry : entries) {
    auto key = core::ParseStationKey(entry.key);
    if (!key || key->kind != core::KeyKind::Header || entry.gone ||
        !core::HeaderFault(entry.value).empty()) {
      continue;
    }
    core::ParameterValues values = core::ParseParameterFile(entry.value);
    values.workedTicks = 0;
    platform::ReplaceFile(logName + ".PAR", core::ParameterFileText(values), "TakeStationHeader");
    return;
  }
}

// This computer's identity in its directory: read from NAME.NID, or made at its first start.
core::OwnIdentity LoadIdentity(const std::string& logName, const std::string& station) {
  const std::string name = core::IdentityFileName(logName);
  if (platform::OwnFileExists(name, "StartNet")) {
    if (auto identity = core::ParseIdentity(platform::ReadWholeFile(name, "StartNet"), station)) {
      return *identity;
    }
  }
  core::OwnIdentity identity{NewIncarnation(), {}};
  platform::ReplaceFile(name, core::IdentityText(identity), "StartNet");
  return identity;
}

std::string OwnKey(const NetState& net, int slot) {
  return core::ContactKey(core::OwnContactId(net.identity, net.station, slot));
}

// Whether a contact is one of this computer's own: its incarnation's, or one it took over.
bool IsOwnContact(const NetState& net, const core::ContactId& id) {
  if (id.station != net.station) return false;
  if (id.incarnation == net.identity.incarnation) return true;
  for (const auto& [slot, taken] : net.identity.taken) {
    if (taken == id) return true;
  }
  return false;
}

// Whether a value from the wire is sound for its key.
bool SoundValue(const std::string& key, const std::string& value) {
  auto parsed = core::ParseStationKey(key);
  if (!parsed) return false;
  std::string fault;
  switch (parsed->kind) {
    case core::KeyKind::Contact:
      return core::ParseContactValue(value, parsed->id, fault).has_value();
    case core::KeyKind::Header:
      return core::HeaderFault(value).empty();
    case core::KeyKind::Owner:
      return !value.empty() && value.size() <= 100 && core::ParseIncarnation(value.substr(0, 8));
  }
  return false;
}

// Why this station may not join: another program with its ID, or a station of the bucket
// that logs another contest station.
std::string RefusalFor(const platform::LinkNews& news, const NetSettings& settings,
                       std::string_view parText) {
  if (!news.sameStationRunning.empty()) {
    return "station " + settings.station + " is running already (" + news.sameStationRunning +
           "): give this computer another --station ID";
  }
  for (const platform::LinkEntry& entry : news.entries) {
    auto key = core::ParseStationKey(entry.key);
    if (!key || key->kind != core::KeyKind::Header || key->id.station == settings.station ||
        entry.gone || !core::HeaderFault(entry.value).empty()) {
      continue;
    }
    if (!core::SameContestStation(parText, entry.value)) {
      return "station " + key->id.station +
             " logs this contest with another header (contest call or own district): " +
             "make NAME.PAR the same on every computer";
    }
  }
  return {};
}

// An own contact whose place in the station's order made it a dupe after it was saved with
// points, or no longer one after it was saved without: told once, the first such found.
std::string StationDupeNotice(App& app) {
  NetState& net = app.net;
  CountWholeStation(app);
  for (const scoring::StationEntry& entry : net.count.order) {
    const core::QsoRecord& r = *entry.record;
    if (entry.ownSlot == 0 || r.district == core::kInvalidMark) continue;
    auto told = net.dupeTold.find(entry.ownSlot);
    const bool storedDupe = r.points == 0;
    const bool was = told != net.dupeTold.end() ? told->second : storedDupe;
    if (was == entry.dupe) continue;
    net.dupeTold[entry.ownSlot] = entry.dupe;
    return "QSO " + std::to_string(entry.ownSlot) + " " + r.call.str() +
           (entry.dupe ? " NOW A DUPE" : " NOT A DUPE");
  }
  return {};
}

// A computer whose contest call has no other station in its bucket while the server holds
// other contests' buckets: most likely a mistyped contest call in NAME.PAR.
std::string ContestCallWarning(platform::StationLink& link, const platform::LinkNews& news,
                               const NetSettings& settings, std::string_view parText) {
  for (const platform::LinkEntry& entry : news.entries) {
    auto key = core::ParseStationKey(entry.key);
    if (key && key->kind == core::KeyKind::Header && key->id.station != settings.station) {
      return {};
    }
  }
  const std::string own = core::StationBucket(ContestCallOf(parText));
  for (const std::string& bucket :
       link.BucketsHolding(std::string(core::kStationBucketPrefix), "", kNetStartWaitMs)) {
    if (bucket != own) return "NET: NO OTHER COMPUTER OF " + ContestCallOf(parText);
  }
  return {};
}

void DrawNetStatus(App& app, bool startingUp = false) {
  if (!console::ScreenUncovered(app.console)) return;
  const auto cells = screens::StationStatusCellsOf(
      NetStatusOf(app.net, app.clock.MonotonicMicros(), app.clockState.programTime.offsetMicros));
  screens::ShowStationStatus(app.console, cells);
  app.net.statusShown = cells;
  // A new refusal is told once on the notice line; the status keeps showing DENY.
  NetState& net = app.net;
  if (!net.refused.empty() && net.refused != net.refusedShown) {
    net.refusedNoticeWidth =
        screens::ShowNoticeOverKeepingWindow(app.console, net.refused, net.refusedNoticeWidth);
  }
  net.refusedShown = net.refused;
  // What start-up found is told on a tick, once the start-up's own screens are gone.
  std::string dupeNotice;
  if (!startingUp) dupeNotice = std::exchange(net.startWarning, std::string());
  if (dupeNotice.empty() && net.faultsToTell.empty()) dupeNotice = StationDupeNotice(app);
  if (!dupeNotice.empty()) {
    net.refusedNoticeWidth =
        screens::ShowNoticeOverKeepingWindow(app.console, dupeNotice, net.refusedNoticeWidth);
  } else if (!net.fenced.empty() && !net.fencedTold) {
    net.fencedTold = true;
    net.refusedNoticeWidth = screens::ShowNoticeOverKeepingWindow(
        app.console, "NET: STATION " + net.station + " RUNS ELSEWHERE TOO", net.refusedNoticeWidth);
  } else if (!net.faultsToTell.empty()) {
    const std::string key = net.faultsToTell.front();
    net.faultsToTell.erase(net.faultsToTell.begin());
    net.refusedNoticeWidth = screens::ShowNoticeOverKeepingWindow(
        app.console, "NET: IGNORED " + key, net.refusedNoticeWidth);
  }
  if (net.talk && !screens::TalkLineShows(app.console, *net.talk)) {
    screens::ShowTalkLine(app.console, *net.talk);
  }
}

int64_t ProgramMicros(platform::Clock& clock, const ClockState& clockState) {
  return clock.UtcMicros() + clockState.programTime.offsetMicros;
}

void SendStatus(App& app, int64_t now) {
  NetState& net = app.net;
  net.link->Send(platform::LinkTopic::Status,
                 core::StatusText(ProgramMicros(app.clock, app.clockState) / 1000));
  net.statusSentAt = now;
  net.statusSentOffset = app.clockState.programTime.offsetMicros;
}

// Takes the statuses and talk lines heard; true when a station not heard lately spoke, which
// is answered with this station's status at once.
bool TakeHeard(App& app, const std::vector<platform::LinkMessage>& heard, int64_t now) {
  NetState& net = app.net;
  bool newcomer = false;
  for (const platform::LinkMessage& message : heard) {
    // Only a station of the bucket with a sound header speaks (this computer's own ID too).
    const bool speaks =
        core::IsStationId(message.station) &&
        (message.station == net.station || net.others.headers.contains(message.station));
    if (!speaks) continue;
    if (message.topic == platform::LinkTopic::Talk) {
      if (auto line = core::ParseTalk(message.text)) {
        net.talk = screens::TalkShown{message.station, line->hz, line->text};
      }
      continue;
    }
    if (message.station == net.station) continue;
    const std::optional<int64_t> clockMillis = core::StatusClock(message.text);
    if (!clockMillis || *clockMillis < kEarliestClockMillis || *clockMillis > kLatestClockMillis) {
      continue;
    }
    auto known = net.clocks.find(message.station);
    newcomer =
        newcomer || known == net.clocks.end() || now - known->second.heardAt > kClockHeardForMicros;
    net.clocks[message.station] = {*clockMillis * 1000 - app.clock.UtcMicros(), now};
  }
  return newcomer;
}

// The status goes out every few seconds, and at once when the program's clock was set or a
// station that was not heard lately needs to learn this one's clock.
void ShareStatus(App& app, bool newcomer, int64_t now) {
  NetState& net = app.net;
  const bool due = !net.statusSentAt || now - *net.statusSentAt >= kStatusEveryMicros ||
                   net.statusSentOffset != app.clockState.programTime.offsetMicros;
  // Answering a newcomer does not go back and forth without end: the reply's receiver has then
  // heard this station, and further statuses within 35 s are no longer from a newcomer.
  if (due || newcomer) SendStatus(app, now);
}

// The statistics are redrawn at the end of the tick.
void RedrawStatistics(ScreenChanges& changed, NetState& net) {
  changed.statistics = true;
  net.statisticsStale = false;
}

void WriteNetFile(NetState& net, const std::string& logName, const std::string& appended) {
  const std::string name = core::NetFileName(logName);
  if (!net.netFileWhole) {
    const std::string text = core::NetFileText(net.others);
    platform::ReplaceFile(name, text, "NetTick");
    net.netFileBytes = text.size();
    net.netFileWhole = true;
  } else if (!appended.empty()) {
    platform::WriteAt(name, net.netFileBytes, appended, "NetTick");
    net.netFileBytes += appended.size();
  }
}

// A value that was not sound, named once on the notice line and kept for CHECKLOG.
void NoteFault(NetState& net, const std::string& key, const std::string& why) {
  std::string shown;
  for (char ch : key.substr(0, 24)) shown += ch > ' ' && ch < 127 ? ch : '?';
  if (net.faults.try_emplace(shown, why).second) net.faultsToTell.push_back(shown);
}

// Takes a sound contact of another computer: counted once its station has a sound header,
// held back until then; true when the file gets a new entry.
bool TakeContact(NetState& net, const core::ContactId& id, const core::OtherContact& contact,
                 std::string& appended) {
  const bool headed = id.station == net.station || net.others.headers.contains(id.station);
  if (!headed) {
    net.unheaded[id] = contact;
    return false;
  }
  if (!core::KeepOtherContact(net.others, id, contact)) return false;
  appended += core::NetEntry(id, contact);
  net.link->Keep(core::ContactKey(id), core::ContactValue(contact.record, contact.hz));
  return true;
}

// A station's header: sound ones make the station count, with the contacts held back for it.
void TakeHeader(NetState& net, const std::string& station, const std::string& value,
                std::string& appended) {
  net.others.headers[station] = value;
  for (auto it = net.unheaded.begin(); it != net.unheaded.end();) {
    if (it->first.station != station) {
      ++it;
      continue;
    }
    if (TakeContact(net, it->first, it->second, appended)) net.statisticsStale = true;
    it = net.unheaded.erase(it);
  }
}

// A key seen deleted: a contact gone from the bucket stays known (the link puts it back);
// nothing is dropped on a delete anyone can make.
void TakeEntry(NetState& net, const platform::LinkEntry& entry, std::string& appended) {
  auto key = core::ParseStationKey(entry.key);
  if (!key) {
    if (!entry.gone) NoteFault(net, entry.key, "a key that names no station's contact");
    return;
  }
  if (entry.gone || key->kind == core::KeyKind::Owner) return;
  if (key->kind == core::KeyKind::Header) {
    const std::string fault = core::HeaderFault(entry.value);
    if (!fault.empty()) {
      NoteFault(net, entry.key, fault);
    } else if (key->id.station != net.station) {
      TakeHeader(net, key->id.station, entry.value, appended);
    }
    return;
  }
  if (IsOwnContact(net, key->id)) return;
  std::string fault;
  auto contact = core::ParseContactValue(entry.value, key->id, fault);
  if (!contact) {
    NoteFault(net, entry.key, fault);
    return;
  }
  if (TakeContact(net, key->id, *contact, appended)) net.statisticsStale = true;
}

// Takes what the bucket told about the other computers; returns the new file entries.
std::string TakeEntries(NetState& net, const std::vector<platform::LinkEntry>& entries) {
  std::string appended;
  for (const platform::LinkEntry& entry : entries) TakeEntry(net, entry, appended);
  return appended;
}

// Puts the own contacts that changed since they were last put; `skip` is a slot being edited.
void ShareChanges(App& app, int skip) {
  NetState& net = app.net;
  const std::size_t saved = std::min<std::size_t>(app.log.nextIndex - 1u, app.log.records.size());
  if (net.put.size() < saved) {
    net.put.resize(saved);
    net.putHz.resize(saved, 0);
    net.putOnce.resize(saved, false);
  }
  for (std::size_t i = 0; i < saved; ++i) {
    const int slot = static_cast<int>(i + 1);
    if (slot == skip) continue;
    const core::QsoRecord& record = app.log.records[i];
    const uint32_t hz = core::ContactFrequency(app.frequencies, slot, record);
    if (net.putOnce[i] && hz == net.putHz[i] &&
        std::memcmp(&record, &net.put[i], core::kRecordBytes) == 0) {
      continue;
    }
    net.link->Put(OwnKey(net, slot), core::ContactValue(record, hz));
    net.put[i] = record;
    net.putHz[i] = hz;
    net.putOnce[i] = true;
  }
}

}  // namespace

StationStart PrepareStation(platform::StationLink& link, const NetSettings& settings,
                            const std::string& logName) {
  StationStart start;
  const std::string parName = logName + ".PAR";
  if (!platform::OwnFileExists(parName, "PrepareStation") &&
      !platform::OwnFileExists(logName + ".LOG", "PrepareStation")) {
    std::vector<std::string> buckets =
        link.BucketsHolding(std::string(core::kStationBucketPrefix),
                            core::HeaderKey(settings.station), kNetStartWaitMs);
    if (buckets.size() > 1) {
      std::string names;
      for (const std::string& b : buckets) names += " " + b;
      start.refusal = "station " + settings.station + " logs in several contests on the server (" +
                      names.substr(1) + "): start it where its NAME.PAR is";
      return start;
    }
    // A new computer of a station whose ID the server does not know yet takes the header of
    // the one contest the server holds, as if NAME.PAR had been copied to it.
    const bool newId = buckets.empty();
    if (newId) {
      buckets = link.BucketsHolding(std::string(core::kStationBucketPrefix), "", kNetStartWaitMs);
    }
    if (buckets.size() == 1) {
      link.Join(buckets.front());
      if (link.WaitCaughtUp(kNetStartWaitMs)) {
        platform::LinkNews news = link.TakeNews();
        if (!news.sameStationRunning.empty()) {
          start.refusal = RefusalFor(news, settings, "");
          return start;
        }
        if (newId) {
          TakeStationHeader(news.entries, logName);
        } else {
          TakeOverStation(news.entries, settings, logName);
        }
        start.entries = std::move(news.entries);
        start.heard = std::move(news.heard);
      }
    }
  }
  if (!platform::OwnFileExists(parName, "PrepareStation")) return start;
  const std::string parText =
      platform::ReadFileStart(parName, core::kMaxParameterFileBytes, "PrepareStation").bytes;
  link.Join(core::StationBucket(ContestCallOf(parText)));
  if (!link.WaitCaughtUp(kNetStartWaitMs)) return start;  // logging goes on; the link catches up
  platform::LinkNews news = link.TakeNews();
  start.refusal = RefusalFor(news, settings, parText);
  start.warning = ContestCallWarning(link, news, settings, parText);
  start.entries.insert(start.entries.end(), news.entries.begin(), news.entries.end());
  start.heard.insert(start.heard.end(), news.heard.begin(), news.heard.end());
  return start;
}

void StartNet(App& app) {
  NetState& net = app.net;
  if (net.link == nullptr) return;
  net.identity = LoadIdentity(app.names.logName, net.station);
  net.link->CheckValuesWith(SoundValue);
  net.link->Join(core::StationBucket(app.header.ownCall.view()));
  const std::string netFile = core::NetFileName(app.names.logName);
  if (platform::OwnFileExists(netFile, "StartNet")) {
    bool damaged = false;
    net.others = core::ParseNetFile(platform::ReadWholeFile(netFile, "StartNet"), damaged);
    // What this computer knows of the others goes back into a bucket that lost it.
    for (const auto& [id, contact] : net.others.contacts) {
      net.link->Keep(core::ContactKey(id), core::ContactValue(contact.record, contact.hz));
    }
  }
  TakeEntries(net, net.startEntries);
  net.startEntries.clear();
  // The others answer this station's first status with theirs while the help page shows, so
  // that the start-up "TIME OK?" dialog knows the station's clock.
  const int64_t now = app.clock.MonotonicMicros();
  TakeHeard(app, net.startHeard, now);
  net.startHeard.clear();
  SendStatus(app, now);
  net.index = {};
  net.index.station = net.station;
  net.index.identity = net.identity;
  net.countedChanges = UINT64_MAX;
  scoring::RefreshIndex(net.index, net.others);
  // This run's claim to the station ID: a program that finds another's written after its own
  // stops writing the ID's keys.
  net.claim = core::IncarnationText(net.identity.incarnation) + " " +
              core::IncarnationText(NewIncarnation()) + " " + platform::ThisProgramText();
  net.link->Put(core::HeaderKey(net.station), ParameterText(app));
  net.link->Put(core::OwnerKey(net.station), net.claim);
  ShareChanges(app, 0);
  app.changed.statistics = true;
  DrawNetStatus(app, true);
}

void ShareSavedContacts(App& app) {
  if (app.net.link == nullptr) return;
  const bool editingSaved = app.log.currentIndex < app.log.nextIndex;
  ShareChanges(app, editingSaved ? app.log.currentIndex : 0);
}

std::vector<core::CheckFinding> StationCheckFindings(App& app) {
  std::vector<core::CheckFinding> findings;
  if (app.net.link == nullptr) return findings;
  CountWholeStation(app);
  std::map<std::string, const scoring::StationEntry*> first;
  for (const scoring::StationEntry& entry : app.net.count.order) {
    const core::QsoRecord& r = *entry.record;
    const std::string key =
        scoring::NormaliseCall(r.call.view()) + "|" + r.band.str() + std::to_string(r.period);
    auto [at, isFirst] = first.try_emplace(key, &entry);
    // A dupe of the own log's is CHECKLOG's own finding already.
    if (isFirst || entry.ownSlot == 0 || at->second->ownSlot != 0 || r.points == 0) continue;
    const scoring::StationEntry& earlier = *at->second;
    findings.push_back({entry.ownSlot, core::CheckKind::kUnmarkedDupe, r.call.str(),
                        "dupe of station " + earlier.id.station + "'s contact " +
                            std::to_string(earlier.id.number) + " (" + r.band.str() +
                            " m, period " + std::to_string(r.period) + "), not marked"});
  }
  return findings;
}

std::vector<std::string> NetFaults(const NetState& net) {
  std::vector<std::string> lines;
  for (const auto& [key, why] : net.faults) lines.push_back("NET: " + key + " ignored: " + why);
  return lines;
}

void StartNetNews(App& app) {
  // A link that tells when it has news wakes the wait; the next tick takes the news.
  platform::Terminal* terminal = app.console.terminal;
  app.net.tellsChanges = app.net.link->TellChanges([terminal] { terminal->PostWake(); });
  // What the link learnt is taken the moment it wakes the wait: another computer's contact
  // shows at once, not at the next tick.
  if (app.net.tellsChanges) {
    app.console.newsHandler = [&app] {
      NetTick(app);
      ShowChangedStatistics(app);
    };
  }
}

void NetTick(App& app) {
  NetState& net = app.net;
  if (net.link == nullptr) return;
  const bool editingSaved = app.log.currentIndex < app.log.nextIndex;
  ShareChanges(app, editingSaved ? app.log.currentIndex : 0);
  platform::LinkNews news = net.link->TakeNews();
  net.state = news.state;
  net.waiting = news.waiting;
  net.sameStationRunning = news.sameStationRunning;
  net.refused = news.refused;
  net.fenced = news.fenced;
  const std::string appended = TakeEntries(net, news.entries);
  const int64_t now = app.clock.MonotonicMicros();
  ShareStatus(app, TakeHeard(app, news.heard, now), now);
  scoring::RefreshIndex(net.index, net.others);
  if (news.caughtUp || net.netFileWhole) WriteNetFile(net, app.names.logName, appended);
  if (net.statisticsStale) RedrawStatistics(app.changed, net);
  DrawNetStatus(app);
}

// Skips no slot, so a contact still open for editing goes out too. The header is put again because
// the worked time and switches in it may have changed since StartNet.
void FinishNet(App& app) {
  NetState& net = app.net;
  if (net.link == nullptr) return;
  ShareChanges(app, 0);
  net.link->Put(core::HeaderKey(net.station), ParameterText(app));
  net.link->WaitAllOut(kNetEndWaitMs);
}

std::string NetRefusalWarning(const NetState& net, const std::string& logFileName) {
  if (net.link == nullptr || net.refused.empty()) return {};
  std::string why = net.refused.starts_with("NET: ") ? net.refused.substr(5) : net.refused;
  return platform::Concat("kalderon: the server turned this station away (", why,
                          "): its contacts are in ", logFileName,
                          ", not all of them in the station's bucket");
}

void CountWholeStation(App& app) {
  NetState& net = app.net;
  const std::size_t saved = std::min<std::size_t>(app.log.nextIndex - 1u, app.log.records.size());
  // The sizes are compared before the bytes, so memcmp does not read past countedOwn, and with no
  // contacts it is not called at all.
  const bool same = net.countedChanges == net.others.changes && net.countedOwn.size() == saved &&
                    (saved == 0 || std::memcmp(net.countedOwn.data(), app.log.records.data(),
                                               saved * core::kRecordBytes) == 0);
  if (same) return;
  scoring::CountStation(app.log, net.index, app.header.ownDistrict.view(), net.stationTally,
                        net.stationWorked, net.count);
  net.countedOwn.assign(app.log.records.begin(),
                        app.log.records.begin() + static_cast<std::ptrdiff_t>(saved));
  net.countedChanges = net.others.changes;
}

screens::StationStatus NetStatusOf(const NetState& net, int64_t now, int64_t programOffset) {
  screens::StationStatus status;
  status.station = net.station;
  status.state = net.state;
  status.sameStationRunning = !net.sameStationRunning.empty() || !net.fenced.empty();
  status.refused = !net.refused.empty();
  status.waiting = net.waiting;
  status.otherContacts = OtherContactCount(net);
  status.clockAheadMicros = ClockOutOfStep(net, now, programOffset);
  return status;
}

std::optional<int64_t> StationClockAhead(const NetState& net, int64_t now, int64_t programOffset) {
  std::vector<int64_t> ahead{0};  // this computer's own
  for (const auto& [station, clock] : net.clocks) {
    if (now - clock.heardAt <= kClockHeardForMicros) {
      // Turns the stored distance into one from the program's clock: a station 5 s ahead of the
      // computer, with the program set 2 s ahead, is 3 s ahead.
      ahead.push_back(clock.aheadOfMachineMicros - programOffset);
    }
  }
  if (ahead.size() == 1) return std::nullopt;
  std::sort(ahead.begin(), ahead.end());
  const std::size_t middle = ahead.size() / 2;
  if (ahead.size() % 2 == 1) return ahead[middle];
  const int64_t low = ahead[middle - 1], high = ahead[middle];
  // With an even count the middle value further from 0 wins: -70 s and 0 give -70 s, 0 and 5 s
  // give 5 s. On a tie, such as -5 s and 5 s, the later clock is taken.
  return -low > high ? low : high;
}

// The sign turns round: when the station's clock is 70 s behind, the result is 70 s ahead. A
// difference of exactly 60 s is still in step.
std::optional<int64_t> ClockOutOfStep(const NetState& net, int64_t now, int64_t programOffset) {
  const std::optional<int64_t> others = StationClockAhead(net, now, programOffset);
  if (!others || (*others <= kClockToleranceMicros && *others >= -kClockToleranceMicros)) {
    return std::nullopt;
  }
  return -*others;  // this clock ahead of the others' by as much as theirs is behind it
}

// net.talk is not set here; TakeHeard sets it when the line arrives among the messages heard.
void SendTalk(NetState& net, const core::TalkLine& line) {
  if (net.link == nullptr) return;
  net.link->Send(platform::LinkTopic::Talk, core::TalkText(line));
}

std::size_t OtherContactCount(const NetState& net) {
  return net.others.contacts.size();
}

}  // namespace kal::control
