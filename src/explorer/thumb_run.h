// Running the thumbnail engine without a window: a host whose posted tasks wait in a
// queue that the owner thread empties, and a whole-listing run to its end (kelvra-cli).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "explorer/thumb_engine.h"

namespace kelvra {

class TThumbQueueHost : public IThumbHost {
 public:
  void Post(std::function<void()> task) override;
  // Runs the queued tasks on the calling thread; with wait, first waits up to timeout
  // for one to arrive. Returns how many ran.
  size_t RunPending(bool wait, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Waits until at least count tasks are queued (without running them); false on timeout.
  bool WaitQueued(size_t count, std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
};

// Steps the engine until it is done, running the host's tasks as they arrive.
void RunThumbsToEnd(TThumbEngine& engine, TThumbQueueHost& host);

}  // namespace kelvra
