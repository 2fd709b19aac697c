#include "control/idle_work.h"

#include "control/app.h"
#include "control/message_sounds.h"
#include "platform/files/file_lock.h"

namespace kal::control {
namespace {

// How often the lock file is looked at while the program waits (about three times a second).
constexpr int64_t kLockCheckMicros = 300'000;

// A deleted lock file is made again at once, before a second program can start.
void KeepLockWhenDue(App& app) {
  const int64_t now = app.clock.MonotonicMicros();
  if (now < app.nextLockCheckMicros) return;
  app.nextLockCheckMicros = now + kLockCheckMicros;
  platform::KeepLogLockOrFail(app.logLock, app.names.logName);
}

void IdleWork(App& app) {
  KeepLockWhenDue(app);
  if (app.keyerPorts.audio) {
    LookAtMessageFiles(app.keyerPorts.sounds, *app.keyerPorts.audio, app.clock.MonotonicMicros());
  }
}

}  // namespace

void InstallIdleWork(App& app) {
  app.console.idleHandler = [&app] { IdleWork(app); };
}

}  // namespace kal::control
