#include "platform/radio/hamlib_radio.h"

#include <dlfcn.h>
#include <hamlib/rig.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdarg>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/common/mailbox.h"
#include "platform/radio/radio_port.h"
#include "platform/radio/rigctld_link.h"

#if defined(__SANITIZE_ADDRESS__)
// Hamlib 4.5 keeps a few blocks of each network connection it opens; they are its own, not
// the logger's, and the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libhamlib.so\n";
}
#endif

namespace kal::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kHamlibLibrary = "libhamlib.so.4";
// The Debian package that holds it.
constexpr const char* kHamlibPackage = "libhamlib4";
constexpr milliseconds kPollInterval{500};
constexpr milliseconds kRetryInterval{1000};
constexpr milliseconds kStopWait{1000};
// Failed polls in a row after which the connection is opened again.
constexpr int kFailuresBeforeReopen = 2;
// Every call into the radio waits this long at most for an answer (less where the model's
// own timeout is shorter), with one more try on a serial line and none through rigctld,
// which answers at once or not at all.
constexpr int kOperationTimeoutMs = 1000;
constexpr int kSerialRetries = 1;
// How long start-up waits for the name service to say whether the rigctld host exists.
constexpr int kHostLookupWaitMs = 3000;
// How long one step towards rigctld takes at most before hamlib may open: the connect of a
// new try starts about every second.
constexpr int kProbeStepMs = 1000;
// A radio whose last answer is this old shows NO ANSWER, whatever the poller is doing: a
// model's open that tries long behind a silent port, calls that time out one after another,
// or a call that hamlib does not give up.
constexpr milliseconds kAnswerShownFor{3000};
// Of the time ReleasePttNow is given, what the poller's own connection may take (one call in
// progress and the PTT call), and what is kept for a connection of its own.
constexpr milliseconds kPollerReleaseShare{2 * kOperationTimeoutMs + 200};
constexpr milliseconds kOwnReleaseShare{kOperationTimeoutMs};

// Hamlib reports on stderr, which is the logger's screen: it is kept quiet.
int SwallowDebug(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) {
  return 0;
}

// Hamlib and the many libraries it brings are loaded only when a radio is asked for, so that
// a run without one is the same process as before.
struct HamlibApi {
  decltype(&::rig_set_debug) setDebug;
  decltype(&::rig_set_debug_callback) setDebugCallback;
  decltype(&::rig_load_all_backends) loadAllBackends;
  decltype(&::rig_get_caps) getCaps;
  decltype(&::rig_init) init;
  decltype(&::rig_token_lookup) tokenLookup;
  decltype(&::rig_set_conf) setConf;
  decltype(&::rig_get_conf) getConf;
  decltype(&::rig_open) open;
  decltype(&::rig_close) close;
  decltype(&::rig_cleanup) cleanup;
  decltype(&::rig_set_ptt) setPtt;
  decltype(&::rig_set_freq) setFreq;
  decltype(&::rig_set_mode) setMode;
  decltype(&::rig_set_cache_timeout_ms) setCacheTimeout;
  decltype(&::rig_get_freq) getFreq;
  decltype(&::rig_get_mode) getMode;
  decltype(&::rig_get_ptt) getPtt;
  decltype(&::rig_strrmode) strrmode;
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// The loaded library, quiet and with every backend; nullptr (and why in `problem`) when it
// cannot be loaded.
const HamlibApi* Hamlib(std::string* problem = nullptr) {
  static std::once_flag once;
  static HamlibApi api;
  static std::string loadProblem;
  static bool loaded = false;
  std::call_once(once, [] {
    void* library = dlopen(kHamlibLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      loadProblem = std::string("hamlib cannot be loaded (") + dlerror() +
                    "); install the package " + kHamlibPackage;
      return;
    }
    loaded =
        Bind(library, "rig_set_debug", api.setDebug) &&
        Bind(library, "rig_set_debug_callback", api.setDebugCallback) &&
        Bind(library, "rig_load_all_backends", api.loadAllBackends) &&
        Bind(library, "rig_get_caps", api.getCaps) && Bind(library, "rig_init", api.init) &&
        Bind(library, "rig_token_lookup", api.tokenLookup) &&
        Bind(library, "rig_set_conf", api.setConf) && Bind(library, "rig_get_conf", api.getConf) &&
        Bind(library, "rig_open", api.open) && Bind(library, "rig_close", api.close) &&
        Bind(library, "rig_cleanup", api.cleanup) && Bind(library, "rig_set_ptt", api.setPtt) &&
        Bind(library, "rig_set_freq", api.setFreq) && Bind(library, "rig_set_mode", api.setMode) &&
        Bind(library, "rig_get_freq", api.getFreq) && Bind(library, "rig_get_mode", api.getMode) &&
        Bind(library, "rig_get_ptt", api.getPtt) && Bind(library, "rig_strrmode", api.strrmode) &&
        Bind(library, "rig_set_cache_timeout_ms", api.setCacheTimeout);
    if (!loaded) {
      loadProblem = std::string("hamlib lacks a function: ") + dlerror();
      return;
    }
    // Hamlib switches the numeric locale to "C" and back on every open, from the poller
    // thread; with it already "C" (the logger formats no numbers by locale) it has nothing
    // to switch, and no other thread sees the locale change under it.
    std::setlocale(LC_NUMERIC, "C");
    api.setDebug(RIG_DEBUG_NONE);
    api.setDebugCallback(SwallowDebug, nullptr);
    api.loadAllBackends();
  });
  if (!loaded && problem != nullptr) *problem = loadProblem;
  return loaded ? &api : nullptr;
}

void SetConf(const HamlibApi& api, RIG* rig, const char* name, const std::string& value) {
  token_t token = api.tokenLookup(rig, name);
  if (token != RIG_CONF_END) api.setConf(rig, token, value.c_str());
}

// Sets a whole-number setting to at most `limit`: a model's own smaller value stays.
void LimitConf(const HamlibApi& api, RIG* rig, const char* name, int limit) {
  token_t token = api.tokenLookup(rig, name);
  if (token == RIG_CONF_END) return;
  char value[64] = {};
  int current = limit;
  if (api.getConf(rig, token, value) == RIG_OK) {
    char* end = nullptr;
    long read = std::strtol(value, &end, 10);
    if (end != value && read >= 0) current = static_cast<int>(std::min<long>(read, limit));
  }
  api.setConf(rig, token, std::to_string(current).c_str());
}

bool IsRigctld(const RigSettings& s) {
  return s.model == kRigctldModel;
}

bool IsSerial(const HamlibApi& api, const RigSettings& s) {
  const rig_caps* caps = api.getCaps(static_cast<rig_model_t>(s.model));
  return caps != nullptr && caps->port_type == RIG_PORT_SERIAL && !s.port.empty();
}

RIG* OpenRig(const HamlibApi& api, const RigSettings& s) {
  RIG* rig = api.init(static_cast<rig_model_t>(s.model));
  if (rig == nullptr) return nullptr;
  if (!s.port.empty()) SetConf(api, rig, "rig_pathname", s.port);
  if (s.speed > 0) SetConf(api, rig, "serial_speed", std::to_string(s.speed));
  LimitConf(api, rig, "timeout", kOperationTimeoutMs);
  LimitConf(api, rig, "retry", IsRigctld(s) ? 0 : kSerialRetries);
  if (api.open(rig) != RIG_OK) {
    api.cleanup(rig);
    return nullptr;
  }
  // Each poll asks the radio itself: a reading is what it answered then, never hamlib's
  // memory of what it was last told.
  api.setCacheTimeout(rig, HAMLIB_CACHE_ALL, 0);
  return rig;
}

void CloseRig(const HamlibApi& api, RIG*& rig) {
  if (rig == nullptr) return;
  api.close(rig);
  api.cleanup(rig);
  rig = nullptr;
}

}  // namespace

struct HamlibRadio::Shared {
  explicit Shared(RigSettings s)
      : settings(std::move(s)),
        hamlib(Hamlib()),
        serial(hamlib != nullptr && IsSerial(*hamlib, settings)) {}

  const RigSettings settings;
  const HamlibApi* hamlib;  // nullptr when hamlib cannot be loaded: the radio never answers
  const bool serial;
  Mailbox mail;  // guards everything below
  // Requests in: the latest tune and PTT wanted, and how many of each and of ReleasePttNow
  // were asked for.
  std::optional<int64_t> pendingTune;
  uint64_t tunesRequested = 0;
  std::optional<bool> pendingPtt;
  uint64_t pttRequested = 0;
  uint64_t pttReleaseAsked = 0;
  // Results out.
  RadioReading reading;
  RadioReading readingTold;                                   // as the main thread was last told of
  steady_clock::time_point lastAnswer = steady_clock::now();  // or the start
  uint64_t tunesCarriedOut = 0;  // shown in the reading with the frequency read after them
  uint64_t pttReleaseTried = 0;  // releases asked for that the poller sent, confirmed or not
  uint64_t pttReleaseSent = 0;   // of them, confirmed by the radio
  bool pttMayBeOn = false;       // PTT on was asked for and no PTT off was confirmed since
  bool connected = false;        // the poller holds an open connection

  void Run();
  // One round of the poller: opens the connection when there is none, carries out the
  // requests and reads the radio; how long to rest before the next.
  milliseconds Round(RIG*& rig, std::optional<RigctldProbe>& probe, int& failures);
  // Whether an open is worth trying now: the serial device is there and may be opened,
  // rigctld answers. `fault` says what the port showed when not.
  bool ReadyToOpen(RigctldProbe* probe, RadioFault& fault, bool& waited);
  void CarryOutRequests(RIG* rig, int& failures);
  bool Poll(RIG* rig);
  // PTT off on a connection that is given up or closed, while it may still be keyed: sent on
  // the same connection, it is carried out after any PTT on that waits in it.
  void ReleaseBeforeClosing(RIG* rig);
  // A connection just opened: PTT off unless the keyer wants it on, so that a transmitter left
  // keyed by a run that could not release it (SIGKILL, a power cut) is unkeyed at the start.
  void UnkeyOnOpen(RIG* rig);
  void NoteRelease(uint64_t releases, bool confirmed);
  // PTT confirmed off: the transmitter counts as unkeyed unless a PTT on waits (in the lock).
  void NoteReleased();
  void MarkSilent(RadioFault fault = RadioFault::None);
  void NoteConnected(bool open);
  // Tells the main thread of a reading not yet told of, then rests until the time passed, a
  // request came or the poller is asked to stop.
  void Rest(milliseconds interval);
};

// The results of a round are told to the main thread once, as the poller rests: the updates
// along the way wake only those who wait for them.
constexpr bool kToldAsTheRoundEnds = false;

void HamlibRadio::Shared::Rest(milliseconds interval) {
  mail.Tell([this] {
    if (reading == readingTold) return false;
    readingTold = reading;
    return true;
  });
  if (interval.count() > 0) {
    mail.Await([this] { return pendingTune || pendingPtt; }, steady_clock::now() + interval);
  }
}

void HamlibRadio::Shared::MarkSilent(RadioFault fault) {
  mail.Tell([&] {
    reading.state = RadioState::NoAnswer;
    reading.fault = fault;
    reading.frequencyHz = 0;
    reading.mode.clear();
    // A transmitter is never keyed long after it was asked for.
    if (pendingPtt == true) pendingPtt.reset();
    return kToldAsTheRoundEnds;
  });
}

void HamlibRadio::Shared::NoteConnected(bool open) {
  mail.Tell([&] {
    connected = open;
    return kToldAsTheRoundEnds;
  });
}

void HamlibRadio::Shared::CarryOutRequests(RIG* rig, int& failures) {
  const HamlibApi& api = *hamlib;
  struct Taken {
    std::optional<int64_t> tune;
    uint64_t tunes;
    std::optional<bool> ptt;
    uint64_t pttAsked, releases;
  };
  const Taken taken = mail.Take([this] {
    return Taken{std::exchange(pendingTune, std::nullopt), tunesRequested,
                 std::exchange(pendingPtt, std::nullopt), pttRequested, pttReleaseAsked};
  });
  if (taken.ptt) {
    const bool on = *taken.ptt;
    int rc = api.setPtt(rig, RIG_VFO_CURR, on ? RIG_PTT_ON : RIG_PTT_OFF);
    if (rc != RIG_OK) ++failures;
    mail.Tell([&] {
      reading.pttDone = taken.pttAsked;
      reading.pttRefused = rc != RIG_OK;
      if (rc == RIG_OK) reading.pttOn = reading.pttReportedOn = on;
      return kToldAsTheRoundEnds;
    });
    if (!on) NoteRelease(taken.releases, rc == RIG_OK);
  }
  if (taken.tune) {
    if (api.setFreq(rig, RIG_VFO_CURR, static_cast<freq_t>(*taken.tune)) != RIG_OK) ++failures;
    // Both bands are worked on the lower sideband; the passband stays the radio's.
    api.setMode(rig, RIG_VFO_CURR, RIG_MODE_LSB, RIG_PASSBAND_NOCHANGE);
    mail.Tell([&] {
      tunesCarriedOut = taken.tunes;
      return kToldAsTheRoundEnds;
    });
  }
}

void HamlibRadio::Shared::NoteRelease(uint64_t releases, bool confirmed) {
  mail.Tell([&] {
    pttReleaseTried = std::max(pttReleaseTried, releases);
    if (confirmed) {
      pttReleaseSent = std::max(pttReleaseSent, releases);
      reading.pttOn = false;
      if (!pendingPtt) NoteReleased();
    }
    return kToldAsTheRoundEnds;
  });
}

void HamlibRadio::Shared::NoteReleased() {
  pttMayBeOn = false;
  // The crash handler's release is armed exactly while the transmitter may be keyed.
  ArmCrashPttOff(false);
}

void HamlibRadio::Shared::ReleaseBeforeClosing(RIG* rig) {
  const std::optional<uint64_t> releases = mail.Look([this]() -> std::optional<uint64_t> {
    if (!pttMayBeOn) return std::nullopt;
    return pttReleaseAsked;
  });
  if (releases) {
    NoteRelease(*releases, hamlib->setPtt(rig, RIG_VFO_CURR, RIG_PTT_OFF) == RIG_OK);
  }
}

void HamlibRadio::Shared::UnkeyOnOpen(RIG* rig) {
  if (mail.Look([this] { return pttMayBeOn || pendingPtt == true; })) return;
  ptt_t keyed = RIG_PTT_OFF;
  const bool sent = hamlib->setPtt(rig, RIG_VFO_CURR, RIG_PTT_OFF) == RIG_OK;
  const bool read = hamlib->getPtt(rig, RIG_VFO_CURR, &keyed) == RIG_OK;
  mail.Tell([&] {
    reading.pttOffAtOpen = sent && read && keyed == RIG_PTT_OFF;
    return kToldAsTheRoundEnds;
  });
}

bool HamlibRadio::Shared::ReadyToOpen(RigctldProbe* probe, RadioFault& fault, bool& waited) {
  fault = RadioFault::None;
  waited = false;
  if (probe != nullptr) {
    switch (probe->Step(kProbeStepMs)) {
      case RigctldOutcome::Answered:
        return true;
      case RigctldOutcome::Silent:
        waited = true;
        return false;
      case RigctldOutcome::UnknownHost:
        fault = RadioFault::UnknownHost;
        return false;
      case RigctldOutcome::Refused:
        return false;
    }
  }
  if (serial) fault = SerialPortFault(settings.port);
  return fault == RadioFault::None;
}

bool HamlibRadio::Shared::Poll(RIG* rig) {
  const HamlibApi& api = *hamlib;
  freq_t freq = 0;
  rmode_t mode = RIG_MODE_NONE;
  pbwidth_t width = 0;
  if (api.getFreq(rig, RIG_VFO_CURR, &freq) != RIG_OK) return false;
  if (api.getMode(rig, RIG_VFO_CURR, &mode, &width) != RIG_OK) return false;
  // A radio that cannot tell its PTT counts as not keyed.
  ptt_t ptt = RIG_PTT_OFF;
  const bool keyed = api.getPtt(rig, RIG_VFO_CURR, &ptt) == RIG_OK && ptt != RIG_PTT_OFF;
  mail.Tell([&] {
    reading.pttReportedOn = keyed;
    reading.state = RadioState::Answering;
    reading.fault = RadioFault::None;
    reading.frequencyHz = static_cast<int64_t>(freq);
    // A tune counts as done only with the frequency read after it: a reading that looks
    // fresh never carries the frequency from before.
    reading.tunesDone = tunesCarriedOut;
    reading.mode = mode == RIG_MODE_NONE ? "" : api.strrmode(mode);
    lastAnswer = steady_clock::now();
    return kToldAsTheRoundEnds;
  });
  return true;
}

milliseconds HamlibRadio::Shared::Round(RIG*& rig, std::optional<RigctldProbe>& probe,
                                        int& failures) {
  if (rig == nullptr && hamlib != nullptr) {
    RadioFault fault = RadioFault::None;
    bool waited = false;
    if (ReadyToOpen(probe ? &*probe : nullptr, fault, waited)) rig = OpenRig(*hamlib, settings);
    if (rig == nullptr) {
      MarkSilent(fault);
      // A step that waited for rigctld goes on at once: it has taken its second.
      return waited ? milliseconds(0) : kRetryInterval;
    }
    NoteConnected(true);
    UnkeyOnOpen(rig);
  }
  if (rig == nullptr) {
    MarkSilent();
    return kRetryInterval;
  }
  CarryOutRequests(rig, failures);
  if (Poll(rig)) {
    failures = 0;
  } else if (++failures >= kFailuresBeforeReopen) {
    MarkSilent();
    ReleaseBeforeClosing(rig);
    CloseRig(*hamlib, rig);
    failures = 0;
    NoteConnected(false);
  }
  return rig == nullptr ? kRetryInterval : kPollInterval;
}

void HamlibRadio::Shared::Run() {
  RIG* rig = nullptr;
  int failures = 0;
  // rigctld is asked on a connection of the poller's own before hamlib connects: hamlib's
  // connect has no time limit, and one to a stopped rigctld waits on TCP's back-off.
  std::optional<RigctldProbe> probe;
  if (IsRigctld(settings)) probe.emplace(settings.port);
  while (!mail.Stopping()) Rest(Round(rig, probe, failures));
  if (rig != nullptr) {
    ReleaseBeforeClosing(rig);
    CloseRig(*hamlib, rig);
  }
  NoteConnected(false);
  mail.Finish();
}

std::string RigSettingsProblem(const RigSettings& settings) {
  std::string problem;
  const HamlibApi* api = Hamlib(&problem);
  if (api == nullptr) return problem;
  const rig_caps* caps = api->getCaps(static_cast<rig_model_t>(settings.model));
  if (caps == nullptr) {
    return "hamlib knows no radio model " + std::to_string(settings.model) +
           " (rigctl -l lists them)";
  }
  if (settings.port.empty() && caps->port_type != RIG_PORT_NONE) {
    return std::string("radio model ") + std::to_string(settings.model) + " (" + caps->mfg_name +
           " " + caps->model_name + ") needs --rig-port DEVICE";
  }
  return {};
}

std::string RigPortProblem(const RigSettings& settings) {
  const HamlibApi* api = Hamlib();
  if (api == nullptr) return {};
  if (IsSerial(*api, settings)) return SerialPortProblem(settings.port);
  if (IsRigctld(settings)) return RigctldHostProblem(settings.port, kHostLookupWaitMs);
  return {};
}

HamlibRadio::HamlibRadio(RigSettings settings)
    : shared_(std::make_shared<Shared>(std::move(settings))) {
  if (IsRigctld(shared_->settings)) PrepareCrashPttOff(shared_->settings.port);
  // The thread holds the shared state itself, so that it may outlive this object when the
  // radio hangs in a call at exit.
  std::thread([shared = shared_] { shared->Run(); }).detach();
}

HamlibRadio::~HamlibRadio() {
  shared_->mail.Stop();
  shared_->mail.WaitFinished(kStopWait);
}

RadioReading HamlibRadio::Latest() const {
  const Shared& s = *shared_;
  bool stale = false;
  RadioReading reading = s.mail.Look([&] {
    stale = steady_clock::now() - s.lastAnswer >= kAnswerShownFor;
    return s.reading;
  });
  if (stale) {
    reading.state = RadioState::NoAnswer;
    reading.frequencyHz = 0;
    reading.mode.clear();
    // A device pulled out while hamlib reads from it is seen here: the poller cannot say it.
    if (s.serial) reading.fault = SerialPortFault(s.settings.port);
  }
  return reading;
}

void HamlibRadio::Tune(int64_t frequencyHz) {
  Shared& s = *shared_;
  s.mail.Ask([&] {
    s.pendingTune = frequencyHz;
    ++s.tunesRequested;
  });
}

void HamlibRadio::SetPtt(bool on) {
  Shared& s = *shared_;
  s.mail.Ask([&] {
    s.pendingPtt = on;
    ++s.pttRequested;
    if (on) {
      s.pttMayBeOn = true;
      ArmCrashPttOff(true);
    }
  });
}

bool HamlibRadio::TellChanges(std::function<void()> changed) {
  Shared& s = *shared_;
  s.mail.Ask([&] { s.readingTold = s.reading; });
  s.mail.TellMainWith(std::move(changed));
  return true;
}

uint64_t HamlibRadio::TunesRequested() const {
  const Shared& s = *shared_;
  return s.mail.Look([&] { return s.tunesRequested; });
}

uint64_t HamlibRadio::PttRequested() const {
  const Shared& s = *shared_;
  return s.mail.Look([&] { return s.pttRequested; });
}

bool HamlibRadio::ReleasePttNow(int timeoutMs) {
  Shared& s = *shared_;
  const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
  const std::optional<uint64_t> mine = s.mail.Ask([&]() -> std::optional<uint64_t> {
    if (!s.pttMayBeOn) return std::nullopt;
    s.pendingPtt = false;
    return ++s.pttReleaseAsked;
  });
  if (!mine) return true;
  // The poller's connection first, while it has one: PTT off there follows any PTT on that
  // still waits in it.
  const auto pollerDeadline =
      std::min(deadline - kOwnReleaseShare, steady_clock::now() + kPollerReleaseShare);
  s.mail.WaitUntil([&] { return s.pttReleaseTried >= *mine || !s.connected; }, pollerDeadline);
  if (s.mail.Look([&] { return s.pttReleaseSent >= *mine || !s.pttMayBeOn; })) return true;
  // Then a connection of its own. A serial line is used by one side at a time: only rigctld
  // takes a second connection while the poller may still talk on the first.
  if (!IsRigctld(s.settings)) return false;
  const auto left =
      std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
  const bool confirmed =
      RigctldPttOff(s.settings.port, static_cast<int>(std::max<int64_t>(left, 0)));
  if (confirmed) {
    s.mail.Ask([&] {
      if (s.pendingPtt != true) s.NoteReleased();
    });
  }
  return confirmed;
}

}  // namespace kal::platform
