#include "platform/hamlib_radio.h"

#include <dlfcn.h>
#include <hamlib/rig.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdarg>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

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

constexpr const char* kHamlibLibrary = "libhamlib.so.4";
constexpr milliseconds kPollInterval{500};
constexpr milliseconds kRetryInterval{1000};
constexpr milliseconds kStopWait{1000};
// Failed polls in a row after which the connection is opened again.
constexpr int kFailuresBeforeReopen = 2;
// rigctld answers at once or not at all: a short timeout shows a silent one quickly.
constexpr const char* kNetworkTimeoutMs = "1000";
constexpr const char* kNetworkRetries = "0";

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
  decltype(&::rig_open) open;
  decltype(&::rig_close) close;
  decltype(&::rig_cleanup) cleanup;
  decltype(&::rig_set_ptt) setPtt;
  decltype(&::rig_set_freq) setFreq;
  decltype(&::rig_get_freq) getFreq;
  decltype(&::rig_get_mode) getMode;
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
      loadProblem = std::string("hamlib cannot be loaded: ") + dlerror();
      return;
    }
    loaded =
        Bind(library, "rig_set_debug", api.setDebug) &&
        Bind(library, "rig_set_debug_callback", api.setDebugCallback) &&
        Bind(library, "rig_load_all_backends", api.loadAllBackends) &&
        Bind(library, "rig_get_caps", api.getCaps) && Bind(library, "rig_init", api.init) &&
        Bind(library, "rig_token_lookup", api.tokenLookup) &&
        Bind(library, "rig_set_conf", api.setConf) && Bind(library, "rig_open", api.open) &&
        Bind(library, "rig_close", api.close) && Bind(library, "rig_cleanup", api.cleanup) &&
        Bind(library, "rig_set_ptt", api.setPtt) && Bind(library, "rig_set_freq", api.setFreq) &&
        Bind(library, "rig_get_freq", api.getFreq) && Bind(library, "rig_get_mode", api.getMode) &&
        Bind(library, "rig_strrmode", api.strrmode);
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

RIG* OpenRig(const HamlibApi& api, const RigSettings& s) {
  RIG* rig = api.init(static_cast<rig_model_t>(s.model));
  if (rig == nullptr) return nullptr;
  if (!s.port.empty()) SetConf(api, rig, "rig_pathname", s.port);
  if (s.speed > 0) SetConf(api, rig, "serial_speed", std::to_string(s.speed));
  if (s.model == kRigctldModel) {
    SetConf(api, rig, "timeout", kNetworkTimeoutMs);
    SetConf(api, rig, "retry", kNetworkRetries);
  }
  if (api.open(rig) != RIG_OK) {
    api.cleanup(rig);
    return nullptr;
  }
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
  explicit Shared(RigSettings s) : settings(std::move(s)), hamlib(Hamlib()) {}

  const RigSettings settings;
  const HamlibApi* hamlib;  // nullptr when hamlib cannot be loaded: the radio never answers
  mutable std::mutex mutex;
  std::condition_variable wake;  // requests and stopping
  std::condition_variable pttReleased;
  RadioReading reading;
  RadioReading readingTold;       // as `changed` was last called for
  std::function<void()> changed;  // told of every new reading; empty once stopping
  std::optional<int64_t> pendingTune;
  uint64_t tunesRequested = 0;
  std::optional<bool> pendingPtt;
  uint64_t pttReleaseAsked = 0;  // ReleasePttNow calls
  uint64_t pttReleaseSent = 0;   // of them, carried out
  bool pttMayBeOn = false;       // PTT on was asked for and no PTT off went out since
  bool stopping = false;
  bool stopped = false;

  void Run();
  void CarryOutRequests(RIG* rig, int& failures);
  bool Poll(RIG* rig);
  void MarkSilent();
  // Waits until the time passed, a request came or the poller is asked to stop.
  void Sleep(std::unique_lock<std::mutex>& lock, milliseconds interval);
};

void HamlibRadio::Shared::Sleep(std::unique_lock<std::mutex>& lock, milliseconds interval) {
  // What the last round learnt is told before the poller sleeps.
  if (changed && reading != readingTold) {
    readingTold = reading;
    changed();
  }
  wake.wait_for(lock, interval, [this] { return stopping || pendingTune || pendingPtt; });
}

void HamlibRadio::Shared::MarkSilent() {
  std::lock_guard lock(mutex);
  reading.state = RadioState::NoAnswer;
  reading.frequencyHz = 0;
  reading.mode.clear();
  // A transmitter is never keyed long after it was asked for.
  if (pendingPtt == true) pendingPtt.reset();
}

void HamlibRadio::Shared::CarryOutRequests(RIG* rig, int& failures) {
  const HamlibApi& api = *hamlib;
  std::unique_lock lock(mutex);
  std::optional<int64_t> tune = std::exchange(pendingTune, std::nullopt);
  uint64_t tunes = tunesRequested;
  std::optional<bool> ptt = std::exchange(pendingPtt, std::nullopt);
  uint64_t releases = pttReleaseAsked;
  lock.unlock();

  if (ptt) {
    int rc = api.setPtt(rig, RIG_VFO_CURR, *ptt ? RIG_PTT_ON : RIG_PTT_OFF);
    if (rc != RIG_OK) ++failures;
    if (rc == RIG_OK && !*ptt) {
      lock.lock();
      pttReleaseSent = releases;
      if (!pendingPtt) pttMayBeOn = false;
      lock.unlock();
      pttReleased.notify_all();
    }
  }
  if (tune) {
    if (api.setFreq(rig, RIG_VFO_CURR, static_cast<freq_t>(*tune)) != RIG_OK) ++failures;
    lock.lock();
    reading.tunesDone = tunes;
  }
}

bool HamlibRadio::Shared::Poll(RIG* rig) {
  const HamlibApi& api = *hamlib;
  freq_t freq = 0;
  rmode_t mode = RIG_MODE_NONE;
  pbwidth_t width = 0;
  if (api.getFreq(rig, RIG_VFO_CURR, &freq) != RIG_OK) return false;
  if (api.getMode(rig, RIG_VFO_CURR, &mode, &width) != RIG_OK) return false;
  std::lock_guard lock(mutex);
  reading.state = RadioState::Answering;
  reading.frequencyHz = static_cast<int64_t>(freq);
  reading.mode = mode == RIG_MODE_NONE ? "" : api.strrmode(mode);
  return true;
}

void HamlibRadio::Shared::Run() {
  RIG* rig = nullptr;
  int failures = 0;
  std::unique_lock lock(mutex);
  while (!stopping) {
    lock.unlock();
    if (rig == nullptr && hamlib != nullptr) rig = OpenRig(*hamlib, settings);
    if (rig == nullptr) {
      MarkSilent();
      lock.lock();
      Sleep(lock, kRetryInterval);
      continue;
    }
    CarryOutRequests(rig, failures);
    if (Poll(rig)) {
      failures = 0;
    } else if (++failures >= kFailuresBeforeReopen) {
      MarkSilent();
      CloseRig(*hamlib, rig);
      failures = 0;
    }
    lock.lock();
    Sleep(lock, rig == nullptr ? kRetryInterval : kPollInterval);
  }
  const bool release = pttMayBeOn;
  lock.unlock();
  if (rig != nullptr) {
    if (release) hamlib->setPtt(rig, RIG_VFO_CURR, RIG_PTT_OFF);
    CloseRig(*hamlib, rig);
  }
  lock.lock();
  stopped = true;
  lock.unlock();
  pttReleased.notify_all();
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

HamlibRadio::HamlibRadio(RigSettings settings)
    : shared_(std::make_shared<Shared>(std::move(settings))) {
  // The thread holds the shared state itself, so that it may outlive this object when the
  // radio hangs in a call at exit.
  std::thread([shared = shared_] { shared->Run(); }).detach();
}

HamlibRadio::~HamlibRadio() {
  std::unique_lock lock(shared_->mutex);
  shared_->changed = nullptr;
  shared_->stopping = true;
  shared_->wake.notify_all();
  shared_->pttReleased.wait_for(lock, kStopWait, [this] { return shared_->stopped; });
}

RadioReading HamlibRadio::Latest() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->reading;
}

void HamlibRadio::Tune(int64_t frequencyHz) {
  std::lock_guard lock(shared_->mutex);
  shared_->pendingTune = frequencyHz;
  ++shared_->tunesRequested;
  shared_->wake.notify_all();
}

void HamlibRadio::SetPtt(bool on) {
  std::lock_guard lock(shared_->mutex);
  shared_->pendingPtt = on;
  if (on) shared_->pttMayBeOn = true;
  shared_->wake.notify_all();
}

bool HamlibRadio::TellChanges(std::function<void()> changed) {
  std::lock_guard lock(shared_->mutex);
  shared_->changed = std::move(changed);
  shared_->readingTold = shared_->reading;
  return true;
}

uint64_t HamlibRadio::TunesRequested() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->tunesRequested;
}

bool HamlibRadio::ReleasePttNow(int timeoutMs) {
  std::unique_lock lock(shared_->mutex);
  if (!shared_->pttMayBeOn) return true;
  shared_->pendingPtt = false;
  const uint64_t mine = ++shared_->pttReleaseAsked;
  shared_->wake.notify_all();
  return shared_->pttReleased.wait_for(lock, milliseconds(timeoutMs), [this, mine] {
    return shared_->pttReleaseSent >= mine || shared_->stopped;
  }) && shared_->pttReleaseSent >= mine;
}

}  // namespace kal::platform
