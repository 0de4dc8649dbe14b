/*
 * Runs the thumbnail engine without a window. Workers call Post from their own threads, and Post
 * puts tasks in a queue guarded by a mutex. The owner thread runs those tasks in RunPending
 * between calls to Step.
 */
#include "explorer/thumb_run.h"

namespace kelvra {

void TThumbQueueHost::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // Notifying after the lock is released means a woken waiter does not block on the mutex straight
  // away.
  arrived_.notify_all();
}

size_t TThumbQueueHost::RunPending(bool wait, std::chrono::milliseconds timeout) {
  std::deque<std::function<void()>> ready;
  {
    std::unique_lock lock(mutex_);
    // The wait ends early once a task arrives. After a timeout, whatever is queued, possibly
    // nothing, is taken.
    if (wait) arrived_.wait_for(lock, timeout, [&] { return !tasks_.empty(); });
    // The swap empties the queue under the lock, and the tasks run outside it, so a task may call
    // Post without deadlocking. Tasks posted meanwhile wait for the next call.
    ready.swap(tasks_);
  }
  for (auto& t : ready) t();
  return ready.size();
}

bool TThumbQueueHost::WaitQueued(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Counts only queued tasks; tasks already taken by RunPending are not counted.
  return arrived_.wait_for(lock, timeout, [&] { return tasks_.size() >= count; });
}

void RunThumbsToEnd(TThumbEngine& engine, TThumbQueueHost& host) {
  for (;;) {
    const TThumbStep s = engine.Step();
    if (s == TThumbStep::Done) break;
    // It blocks only on Waiting, when only worker results are outstanding. After Worked it runs
    // whatever has already arrived and steps again at once.
    host.RunPending(s == TThumbStep::Waiting);
  }
}

}  // namespace kelvra
