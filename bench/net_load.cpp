// A sponsor's scale: N simulated stations, each with the program's own station link (its own
// bucket, as a station of one computer has) and its own results link, logging at contest rate
// against one nats-server or a three-server JetStream cluster started here. Meanwhile the
// whole logger runs as one more station on the same servers and its keys are timed.
// Measured: the messages a second held, the delay from a Put to the bucket's watcher showing
// it and from a score offered to the sponsor's subscriber receiving it, the servers' processor
// time and memory (/proc), and the measured station's key times.
//
// kalderon_netload [--stations N] [--rate QSOS_PER_HOUR] [--seconds S] [--flood-seconds S]
//                  [--servers 1|3] [--keys N]
#include <nats/nats.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/app.h"
#include "control/station_net.h"
#include "core/qso_record.h"
#include "core/station_contacts.h"
#include "fixture.h"
#include "nats_server_process.h"
#include "output/claimed_score_text.h"
#include "platform/net/nats_results_link.h"
#include "platform/net/nats_station_link.h"
#include "session.h"

namespace kal::bench {
namespace {

using Steady = std::chrono::steady_clock;
// Each station publishes on this subject plus a dot and its call, such as load.live.S51000; the
// sponsor subscribes to the whole branch with a trailing wildcard.
constexpr const char* kResultsSubject = "load.live";
constexpr int64_t kScoreIntervalMicros = 120'000'000;  // as the program publishes

// The steady clock has no calendar meaning, so only differences count. Puts, offers and arrivals
// are all stamped in this one process, so the delays need no clocks brought into step.
int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch())
      .count();
}

// main raises each number to at least 1, which Run relies on when it divides by ratePerHour and by
// stations. The defaults come to 500 x 180 / 3600 = 25 contacts a second.
struct Options {
  int stations = 500;
  int ratePerHour = 180;
  int seconds = 60;
  int floodSeconds = 20;
  int servers = 1;
  int keys = 200;
};

// The servers: one, or a cluster; their pids for /proc.
struct Servers {
  // Run fills either single or cluster. The urls are joined by commas, and the order of pids fixes
  // the order of every usage list, so figures taken before and after can be matched by index.
  std::unique_ptr<test::NatsServer> single;
  std::unique_ptr<test::NatsCluster> cluster;
  std::string urls;
  std::vector<pid_t> pids;
};

// Processor time (user + system, seconds) and resident memory (KiB: now and peak) of a process.
struct ProcessUse {
  double cpuSeconds = 0;
  long rssKiB = 0, peakKiB = 0;
};
// A process that cannot be read leaves the figures at zero. The two memory figures are the
// kernel's own VmRSS and VmHWM; the latter is the peak since the process began, not since a phase
// began.
ProcessUse UseOf(pid_t pid) {
  ProcessUse use;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The second field is the command name in parentheses and may itself hold blanks or parentheses,
  // so counting starts after the last closing one.
  const std::size_t close = text.rfind(')');
  if (close != std::string::npos) {
    // Skipping the parenthesis and the blank after it puts the first word read at field 3, hence
    // the loop's start. Fields 14 and 15 are user and system time in clock ticks: at 100 ticks a
    // second, 250 + 50 ticks give 3.0 seconds.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) {
        stime = std::stoull(field);
        break;
      }
    }
    use.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) use.rssKiB = std::atol(line.c_str() + 6);
    if (line.starts_with("VmHWM:")) use.peakKiB = std::atol(line.c_str() + 6);
  }
  return use;
}

// Median, 99th percentile and largest of a set of delays (ms).
struct Spread {
  double median = 0, p99 = 0, max = 0;
  std::size_t count = 0;
};
// The values are taken by copy because sorting reorders them. With 200 values the median is
// v[100], the upper of the two middle ones, and p99 is v[198]; with 50 values p99 is v[49], the
// same as the largest. An empty set gives zeros and a count of 0.
Spread SpreadOf(std::vector<double> v) {
  Spread s;
  s.count = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  s.max = v.back();
  return s;
}

// One simulated station: its links, and what it put and when.
struct Station {
  // Kept behind a pointer and never moved: the link's callback and the sponsor's map hold its
  // address. The mutex guards putAt and scoreOfferedAt, which the load thread shares with the
  // collector and the sponsor's callback; news is atomic because the link's callback sets it
  // without the lock.
  std::string call, bucket;
  std::unique_ptr<platform::NatsStationLink> link;
  std::unique_ptr<platform::NatsResultsLink> results;
  std::atomic<bool> news{false};
  std::mutex mutex;
  std::map<std::string, int64_t> putAt;  // key → when it was put, until the watcher shows it
  int next = 1;
  int64_t scoreOfferedAt = 0;
};

// Everything the run measures, gathered by the collector.
struct Gathered {
  std::mutex mutex;
  // Two threads write here, the collector for contacts and the sponsor's callback for scores, so
  // both take the mutex. The delays are cleared between the phases, but the two counts run on, and
  // a phase's rate is the count less its value at the phase's start.
  std::vector<double> contactMs, scoreMs;
  std::size_t contactsSeen = 0, scoresSeen = 0;
};

// The slot's parity picks the band and the last argument together, so the two always agree. The
// received number wraps at 1000 to stay within three digits: slot 1234 gives 234. Stations whose
// index ends in the same digit log the same call.
std::string ContactValueFor(int slot, int station) {
  core::QsoRecord r;
  r.number.assign(std::to_string(slot));
  r.date.assign("251226");
  r.time.assign("1200");
  r.call.assign("S5" + std::to_string(station % 10) + "LOAD");
  r.band.assign(slot % 2 ? "80" : "40");
  r.rstSent.assign("59");
  r.rstReceived.assign("59");
  r.numberReceived.assign(std::to_string(slot % 1000));
  r.district.assign("AD");
  r.points = 2;
  r.period = 1;
  return core::ContactValue(r, slot % 2 ? 3'650'000 : 7'050'000);
}

// Follows the contacts of ContactValueFor at 2 points each, with the overall and the per-band
// figures kept equal: 50 contacts give 100 points and 40 multipliers, where the multipliers stop
// growing.
std::string ScoreFor(const Station& s, int contacts) {
  scoring::ClaimedScore claim;
  claim.tally.qsoCount[1] = static_cast<uint16_t>(contacts);
  claim.tally.periodPoints[1] = static_cast<uint16_t>(2 * contacts);
  claim.tally.multCount[1][1] = static_cast<uint16_t>(std::min(contacts, 40));
  claim.bandQsos[1][1] = static_cast<uint16_t>(contacts);
  claim.bandPoints[1][1] = static_cast<uint16_t>(2 * contacts);
  return output::ClaimedScoreText(claim, {s.call, "", "2026-12-26T12:00:00Z"});
}

// Buckets made beforehand as the station link makes them, kept by three servers on a cluster.
bool MakeBuckets(const std::string& urls, const std::vector<std::string>& buckets, int replicas) {
  natsOptions* options = nullptr;
  natsOptions_Create(&options);
  std::vector<std::string> each;
  // Splits the list at its commas. A failed search is turned into the end of the text, so the last
  // address is taken too and the next start lies past the end: "a,b" gives "a" from 0, "b" from 2,
  // and 4 ends the loop.
  for (std::size_t at = 0; at <= urls.size();) {
    const std::size_t comma = std::min(urls.find(',', at), urls.size());
    each.push_back(urls.substr(at, comma - at));
    at = comma + 1;
  }
  std::vector<const char*> servers;
  // These pointers reach into the strings of each, so they are collected only once that list is
  // complete; a later growth could move the strings.
  for (const std::string& url : each) servers.push_back(url.c_str());
  natsOptions_SetServers(options, servers.data(), static_cast<int>(servers.size()));
  natsConnection* connection = nullptr;
  // From here on a failure clears made, which skips the remaining steps but still reaches the
  // destroy calls at the end.
  bool made = natsConnection_Connect(&connection, options) == NATS_OK;
  if (!made) std::fprintf(stderr, "connect: %s\n", nats_GetLastError(nullptr));
  jsCtx* js = nullptr;
  jsOptions jsOpts;
  jsOptions_Init(&jsOpts);
  jsOpts.Wait = 30'000;
  if (made) made = natsConnection_JetStream(&js, connection, &jsOpts) == NATS_OK;
  for (std::size_t i = 0; made && i < buckets.size(); ++i) {
    kvConfig config;
    kvConfig_Init(&config);
    config.Bucket = buckets[i].c_str();
    // The bucket keeps just the latest value of each key.
    config.History = 1;
    config.StorageType = js_FileStorage;
    config.Replicas = replicas;
    kvStore* kv = nullptr;
    // A cluster just started may not have elected its leader yet: the first one is retried.
    natsStatus status = NATS_OK;
    // Sixty tries with half a second between them allow about 30 seconds of pauses, besides the
    // time the calls themselves take. Once the first bucket exists, a failure of a later one ends
    // the work at once.
    for (int attempt = 0; attempt < (i == 0 ? 60 : 1); ++attempt) {
      status = js_CreateKeyValue(&kv, js, &config);
      if (status == NATS_OK) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    made = status == NATS_OK;
    if (!made)
      std::fprintf(stderr, "bucket %s: %s\n", buckets[i].c_str(), nats_GetLastError(nullptr));
    // Only the local handle goes; the bucket stays on the server for the links to join.
    kvStore_Destroy(kv);
  }
  jsCtx_Destroy(js);
  natsConnection_Destroy(connection);
  natsOptions_Destroy(options);
  return made;
}

// The sponsor: a subscriber on every station's score subject.
struct Sponsor {
  natsConnection* connection = nullptr;
  natsSubscription* subscription = nullptr;
  std::vector<std::unique_ptr<Station>>* stations;
  Gathered* gathered;
  // Filled before the subscription starts and not changed afterwards, so the callback can search
  // it without a lock.
  std::map<std::string, Station*> bySubject;

  // Runs on a thread of the NATS library, which hands the message over: it must be destroyed here
  // on every path, known subject or not.
  static void OnScore(natsConnection*, natsSubscription*, natsMsg* message, void* closure) {
    auto* self = static_cast<Sponsor*>(closure);
    // Taken before either lock, so that waiting for a mutex is not counted as delivery time.
    const int64_t now = NowMicros();
    auto found = self->bySubject.find(natsMsg_GetSubject(message));
    if (found != self->bySubject.end()) {
      int64_t offered = 0;
      {
        // This lock is released before the one on gathered is taken; the two are never held
        // together here, so no lock order has to be kept.
        std::lock_guard lock(found->second->mutex);
        offered = found->second->scoreOfferedAt;
      }
      std::lock_guard lock(self->gathered->mutex);
      ++self->gathered->scoresSeen;
      // Zero means that no offer was stamped; the score is then counted without a delay.
      if (offered > 0) self->gathered->scoreMs.push_back(static_cast<double>(now - offered) / 1e3);
    }
    natsMsg_Destroy(message);
  }
  Sponsor(const std::string& url, std::vector<std::unique_ptr<Station>>& all, Gathered& g)
      : stations(&all), gathered(&g) {
    // The key must be spelled exactly as the subject Run offers the score on, or the arriving
    // score is passed over.
    for (auto& s : all) bySubject[std::string(kResultsSubject) + "." + s->call] = s.get();
    if (natsConnection_ConnectTo(&connection, url.c_str()) != NATS_OK) return;
    natsConnection_Subscribe(&subscription, connection,
                             (std::string(kResultsSubject) + ".>").c_str(), OnScore, this);
    // The flush waits for the server's answer, so the subscription is in place before the first
    // score, which station 0 offers as soon as the load starts.
    natsConnection_Flush(connection);
  }
  ~Sponsor() {
    natsSubscription_Destroy(subscription);
    natsConnection_Close(connection);
    natsConnection_Destroy(connection);
  }
};

// Takes the stations' news: each own key the watcher shows ends its delay.
void Collect(std::vector<std::unique_ptr<Station>>& stations, Gathered& gathered) {
  for (auto& s : stations) {
    // The flag is cleared before the news is taken. News arriving in between sets it again and is
    // found on the next pass; cleared afterwards, that signal could be lost.
    if (!s->news.exchange(false)) continue;
    platform::LinkNews news = s->link->TakeNews();
    // One time serves the whole batch. The collector sleeps a millisecond between passes, so a
    // measured delay includes the wait for the next pass.
    const int64_t now = NowMicros();
    std::vector<double> delays;
    {
      std::lock_guard lock(s->mutex);
      for (const platform::LinkEntry& entry : news.entries) {
        auto put = s->putAt.find(entry.key);
        // A key not waiting in putAt was not put by this load or has already been counted, so each
        // put yields one delay at most.
        if (put == s->putAt.end()) continue;
        delays.push_back(static_cast<double>(now - put->second) / 1e3);
        s->putAt.erase(put);
      }
    }
    // The delays were gathered in a local list so that the station's lock is free again before
    // this one is taken.
    std::lock_guard lock(gathered.mutex);
    gathered.contactsSeen += delays.size();
    gathered.contactMs.insert(gathered.contactMs.end(), delays.begin(), delays.end());
  }
}

// Takes the station's mutex itself, so the caller must not hold it. Slots rise by one, giving each
// contact a new key; all stations use the same keys, each in its own bucket.
void Put(Station& s, int index) {
  std::lock_guard lock(s.mutex);
  const int slot = s.next++;
  const std::string key = core::ContactKey({"1", 1, slot});
  // Stamped before the link gets the key, and under the same lock, so the collector cannot look
  // for the key before its time is there.
  s.putAt[key] = NowMicros();
  s.link->Put(key, ContactValueFor(slot, index));
}

// The measured station's keys meanwhile, at an operator's pace (a burst, then a pause): a call
// character (partial list over the log) and, every tenth round, the completion of a contact;
// its link's tick is run in between as the tick would.
struct KeyTimes {
  std::vector<double> callMicros, completeMicros;
};
// The argument keys counts rounds, not keystrokes: each round times every character of the call.
// With 200 rounds, rounds 0, 10, 20 and so on complete 20 contacts.
void TimeKeys(Session& session, int keys, KeyTimes& times) {
  const std::string call = kKnownCall;
  const std::string typed = call + "\r\r\r123\r" + kTypedDistrict;
  for (int i = 0; i < keys; ++i) {
    // Timed gives nanoseconds; the division makes them microseconds.
    for (char ch : call) times.callMicros.push_back(session.Timed(static_cast<uint8_t>(ch)) / 1e3);
    // Empties the call field again, untimed, so that every round starts from the same state.
    for (std::size_t k = 0; k < call.size(); ++k) session.Press(platform::kKeyBackspace);
    if (i % 10 == 0) {
      session.Type(typed);
      times.completeMicros.push_back(session.Timed(platform::kKeyEnter) / 1e3);
    }
    {
      // The headless session runs no ticks by itself. The program is held while this thread
      // touches its state, and let go at the end of the block, before the next keys.
      const auto paused = session.Paused();
      control::NetTick(session.app());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The caller holds the mutex of g. The lists before and after must name the same servers in the
// same order.
void PrintPhase(const char* name, double seconds, const Gathered& g, std::size_t contactsBefore,
                std::size_t scoresBefore, const std::vector<ProcessUse>& before,
                const std::vector<ProcessUse>& after, const KeyTimes& keys) {
  const double contactsPerSecond = static_cast<double>(g.contactsSeen - contactsBefore) / seconds;
  const double scoresPerSecond = static_cast<double>(g.scoresSeen - scoresBefore) / seconds;
  const Spread c = SpreadOf(g.contactMs), s = SpreadOf(g.scoreMs);
  std::printf("%s: %.0f s, contacts held %.1f/s, scores %.2f/s\n", name, seconds, contactsPerSecond,
              scoresPerSecond);
  std::printf("  contact put to watcher: median %.2f ms, p99 %.2f ms, max %.1f ms (%zu)\n",
              c.median, c.p99, c.max, c.count);
  if (s.count > 0) {
    std::printf("  score offered to sponsor: median %.2f ms, p99 %.2f ms, max %.1f ms (%zu)\n",
                s.median, s.p99, s.max, s.count);
  }
  double cpu = 0;
  long rss = 0, peak = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Processor seconds used per second of the phase: 30 seconds over a 60 second phase is 50%. A
    // server busy on several cores can go above 100%.
    const double share = (after[i].cpuSeconds - before[i].cpuSeconds) / seconds * 100;
    std::printf("  server %zu: cpu %.1f%% of a core, rss %ld KiB, peak %ld KiB\n", i + 1, share,
                after[i].rssKiB, after[i].peakKiB);
    cpu += share;
    rss += after[i].rssKiB;
    peak += after[i].peakKiB;
  }
  if (after.size() > 1) {
    std::printf("  servers together: cpu %.1f%%, rss %ld KiB, peak %ld KiB\n", cpu, rss, peak);
  }
  const Spread k = SpreadOf(keys.callMicros), e = SpreadOf(keys.completeMicros);
  if (k.count > 0) {
    std::printf(
        "  measured station: call character median %.1f us p99 %.1f us (%zu); "
        "completing a contact median %.1f us max %.1f us (%zu)\n",
        k.median, k.p99, k.count, e.median, e.max, e.count);
  }
}

std::vector<ProcessUse> ServerUse(const Servers& servers) {
  std::vector<ProcessUse> use;
  for (pid_t pid : servers.pids) use.push_back(UseOf(pid));
  return use;
}

int Run(const Options& o) {
  const std::filesystem::path scratch = MakeScratchDir("netload", false);
  // Made before the servers and therefore destroyed after them, so the directory goes only when
  // the servers using it have stopped.
  struct Removed {
    std::filesystem::path dir;
    ~Removed() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } removed{scratch};
  Servers servers;
  if (o.servers >= 3) {
    servers.cluster = std::make_unique<test::NatsCluster>(scratch / "cluster", o.servers);
    servers.urls = servers.cluster->Urls();
    for (int i = 0; i < servers.cluster->Size(); ++i) {
      servers.pids.push_back(servers.cluster->Server(i).Pid());
    }
  } else {
    servers.single = std::make_unique<test::NatsServer>(scratch / "store");
    servers.urls = servers.single->Url();
    servers.pids.push_back(servers.single->Pid());
  }
  // With a single server there is no comma, and the whole text is taken.
  const std::string firstUrl = servers.urls.substr(0, servers.urls.find(','));
  std::printf("servers: %d (%s), stations: %d at %d contacts an hour each, score every %lld s\n",
              o.servers, servers.urls.c_str(), o.stations, o.ratePerHour,
              static_cast<long long>(kScoreIntervalMicros / 1'000'000));

  std::vector<std::unique_ptr<Station>> stations;
  for (int i = 0; i < o.stations; ++i) {
    auto s = std::make_unique<Station>();
    // The calls must differ, since the bucket and the score subject are both built from them:
    // S51000, S51001 and so on.
    s->call = "S5" + std::to_string(1000 + i);
    s->bucket = core::StationBucket(s->call);
    stations.push_back(std::move(s));
  }
  const auto joinStart = Steady::now();
  const std::filesystem::path home = MakeScratchDir("netload-station");
  const Removed removedHome{home};
  FixtureOptions fixture;
  // At the defaults the quiet run completes 20 contacts. The phases start rounds for 59 and 19
  // seconds, ten rounds taking at least half a second, so they add at most 118 and 38: 676 in all,
  // below the 999 of a full log.
  fixture.contacts = 500;  // room for the contacts completed while the keys are timed
  std::filesystem::create_directories(home);
  WriteFixture(home, fixture);
  // The measured station's bucket comes first and so is the one MakeBuckets retries while a
  // cluster settles.
  std::vector<std::string> buckets = {core::StationBucket(kOwnCall)};
  for (auto& s : stations) buckets.push_back(s->bucket);
  // Three copies of each bucket, even when the cluster has more than three servers.
  if (!MakeBuckets(servers.urls, buckets, o.servers >= 3 ? 3 : 1)) {
    std::fprintf(stderr, "kalderon_netload: the buckets could not be made\n");
    return 1;
  }
  const double made = std::chrono::duration<double>(Steady::now() - joinStart).count();
  // The stations spread over the cluster's servers, each talking to one of them.
  std::vector<std::string> each;
  for (std::size_t at = 0; at <= servers.urls.size();) {
    const std::size_t comma = std::min(servers.urls.find(',', at), servers.urls.size());
    each.push_back(servers.urls.substr(at, comma - at));
    at = comma + 1;
  }
  for (int i = 0; i < o.stations; ++i) {
    Station& s = *stations[static_cast<std::size_t>(i)];
    const std::string& url = each[static_cast<std::size_t>(i) % each.size()];
    s.link = std::make_unique<platform::NatsStationLink>(url, "1", "load " + s.call);
    // Set before Join, so that the first news already raises the flag. The callback does no more
    // than that; the collector does the work on its own thread.
    s.link->TellChanges([&s] { s.news = true; });
    s.link->Join(s.bucket);
    s.results = std::make_unique<platform::NatsResultsLink>(url);
  }
  // Waiting only after every link has been told to join lets the stations catch up side by side.
  for (auto& s : stations) {
    if (!s->link->WaitCaughtUp(60'000)) {
      std::fprintf(stderr, "kalderon_netload: a station did not reach its bucket\n");
      return 1;
    }
  }
  const double joined = std::chrono::duration<double>(Steady::now() - joinStart).count();
  std::printf("buckets made in %.1f s; all %d stations linked %.1f s after the start\n", made,
              o.stations, joined);

  // The measured station: the whole logger on a full log, its own link and results link.
  platform::NatsStationLink ownLink(firstUrl, "1", "measured");
  // Both links are declared before the session and outlive it, since the app holds plain pointers
  // to them.
  platform::NatsResultsLink ownResults(firstUrl);
  auto session = std::make_unique<Session>(home, [&](App& app) {
    app.net.link = &ownLink;
    app.net.station = "1";
    app.results = {&ownResults, kResultsSubject};
  });
  {
    const auto paused = session->Paused();
    control::NetTick(session->app());
  }
  // The same keys without load, as the figure to hold the later ones against.
  KeyTimes quiet;
  TimeKeys(*session, o.keys, quiet);
  std::printf(
      "measured station before the load: call character median %.1f us, completing a "
      "contact median %.1f us\n",
      SpreadOf(quiet.callMicros).median, SpreadOf(quiet.completeMicros).median);

  Gathered gathered;
  Sponsor sponsor(firstUrl, stations, gathered);
  std::atomic<bool> stop{false};
  // One collector serves both phases, so contacts still on their way when the first ends are
  // counted too.
  std::thread collector([&] {
    while (!stop) {
      Collect(stations, gathered);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  // Contest rate: each station's contacts evenly spaced, the stations evenly spread over the
  // spacing; each one's score every two minutes, spread the same way.
  {
    // At 180 contacts an hour the spacing is 20 seconds. With 500 stations the first puts lie 40
    // ms apart, station 250 starting at 10 seconds, and the first scores 240 ms apart; a 60 second
    // phase thus reaches the first score of half the stations.
    const int64_t spacing = 3'600'000'000LL / o.ratePerHour;
    const int64_t start = NowMicros();
    const int64_t end = start + static_cast<int64_t>(o.seconds) * 1'000'000;
    std::vector<int64_t> nextPut(stations.size()), nextScore(stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i) {
      nextPut[i] = start + spacing * static_cast<int64_t>(i) / o.stations;
      nextScore[i] = start + kScoreIntervalMicros * static_cast<int64_t>(i) / o.stations;
    }
    const auto before = ServerUse(servers);
    KeyTimes keys;
    std::thread load([&] {
      for (int64_t now = NowMicros(); now < end; now = NowMicros()) {
        for (std::size_t i = 0; i < stations.size(); ++i) {
          Station& s = *stations[i];
          if (now >= nextPut[i]) {
            Put(s, static_cast<int>(i));
            // The next time is counted from the planned one, not from now, so a late pass does not
            // lower the rate: the station catches up by one contact a pass.
            nextPut[i] += spacing;
          }
          if (now >= nextScore[i]) {
            {
              // The stamp is made under the lock, which is released before the offer because the
              // sponsor's callback needs the same mutex.
              std::lock_guard lock(s.mutex);
              s.scoreOfferedAt = NowMicros();
            }
            // next is one past the last slot used, so next - 1 contacts have been put. Only this
            // thread changes it during the phase, so it is read without the lock.
            s.results->Offer(std::string(kResultsSubject) + "." + s.call, ScoreFor(s, s.next - 1));
            nextScore[i] += kScoreIntervalMicros;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    while (NowMicros() < end - 1'000'000) TimeKeys(*session, 10, keys);
    // The key rounds stop being started a second before the end, so that the last batch finishes
    // near the end of the load.
    load.join();
    const auto after = ServerUse(servers);
    std::lock_guard lock(gathered.mutex);
    PrintPhase("contest rate", static_cast<double>(NowMicros() - start) / 1e6, gathered, 0, 0,
               before, after, keys);
  }

  // Flood: every station keeps a few contacts waiting, as fast as its link puts them.
  {
    // The last contacts of the rate seen first.
    const int64_t settle = NowMicros() + 10'000'000;
    auto allSeen = [&] {
      for (auto& st : stations) {
        std::lock_guard lock(st->mutex);
        if (!st->putAt.empty()) return false;
      }
      return true;
    };
    // Waits at most 10 seconds. Contacts left in putAt would take up places among the flood's
    // waiting ones and bring their old delays into its figures.
    while (!allSeen() && NowMicros() < settle)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::size_t contactsBefore = 0;
    {
      std::lock_guard lock(gathered.mutex);
      gathered.contactMs.clear();
      gathered.scoreMs.clear();
      contactsBefore = gathered.contactsSeen;
    }
    // The flood limits itself: a new contact goes out only when the watcher has shown an earlier
    // one. With 500 stations up to 2000 are on their way at once, and the rate found is what the
    // whole round trip sustains.
    constexpr std::size_t kWaiting = 4;
    const int64_t start = NowMicros();
    const int64_t end = start + static_cast<int64_t>(o.floodSeconds) * 1'000'000;
    const auto before = ServerUse(servers);
    KeyTimes keys;
    std::thread load([&] {
      while (NowMicros() < end) {
        for (std::size_t i = 0; i < stations.size(); ++i) {
          Station& s = *stations[i];
          std::size_t waiting = 0;
          {
            std::lock_guard lock(s.mutex);
            // Only the size is read under the lock; Put takes the same mutex, which cannot be
            // locked twice by one thread.
            waiting = s.putAt.size();
          }
          for (; waiting < kWaiting; ++waiting) Put(s, static_cast<int>(i));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    while (NowMicros() < end - 1'000'000) TimeKeys(*session, 10, keys);
    load.join();
    const auto after = ServerUse(servers);
    const double seconds = static_cast<double>(NowMicros() - start) / 1e6;
    std::lock_guard lock(gathered.mutex);
    // The flood offers no scores, so the present count is passed as the starting one and the rate
    // prints as zero.
    PrintPhase("flood", seconds, gathered, contactsBefore, gathered.scoresSeen, before, after,
               keys);
  }
  stop = true;
  collector.join();
  // Counted from the start of the process, so it includes the measured logger and the set-up as
  // well as the load.
  const ProcessUse self = UseOf(getpid());
  std::printf("load generator (this process): cpu %.1f s in all, rss %ld KiB\n", self.cpuSeconds,
              self.rssKiB);
  // The link may still wake the session's terminal, so its callback is taken away before the
  // session goes.
  ownLink.TellChanges({});
  session.reset();
  // Each callback sets its station's news flag, a member declared after the link and so destroyed
  // before it; the callback has to go first.
  for (auto& s : stations) s->link->TellChanges({});
  return 0;
}

}  // namespace
}  // namespace kal::bench

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure shows as it is measured
  kal::bench::Options o;
  // Arguments are read in pairs: an unknown name is passed over with its value, and a last name
  // without a value is ignored. Text that is not a number reads as 0 and is raised to 1.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (arg == "--stations") o.stations = std::max(1, value);
    if (arg == "--rate") o.ratePerHour = std::max(1, value);
    if (arg == "--seconds") o.seconds = std::max(1, value);
    if (arg == "--flood-seconds") o.floodSeconds = std::max(1, value);
    // A cluster needs at least three servers, so 2 falls back to one, while 5 is kept as 5.
    if (arg == "--servers") o.servers = value >= 3 ? value : 1;
    if (arg == "--keys") o.keys = std::max(1, value);
  }
  std::ifstream load("/proc/loadavg");
  std::string average;
  std::getline(load, average);
  std::printf("machine: %ld processors, load average at the start %s\n",
              sysconf(_SC_NPROCESSORS_ONLN), average.c_str());
  try {
    return kal::bench::Run(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kalderon_netload: %s\n", e.what());
    return 1;
  }
}
