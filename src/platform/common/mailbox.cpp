/*
 * Sets the stop and finish flags that the header's waits test, each under the mutex, so a waiter
 * cannot test its flag, miss the notify and sleep on.
 */
#include "platform/common/mailbox.h"

#include <utility>

namespace kal::platform {

void Mailbox::TellMainWith(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  // A wake handed in after Stop is dropped, so Stop's clearing of it holds.
  if (!stopping_) wakeMain_ = std::move(wake);
}

void Mailbox::Stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  wakeMain_ = nullptr;
  WakeAll();
}

bool Mailbox::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void Mailbox::Finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  toWaiters_.notify_all();
}

bool Mailbox::WaitFinished(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return toWaiters_.wait_for(lock, timeout, [this] { return finished_; });
}

void Mailbox::WakeAll() {
  toWorker_.notify_all();
  toWaiters_.notify_all();
}

}  // namespace kal::platform
