#include "explorer/thumb_engine.h"

#include <stdexcept>

namespace kelvra {

struct TThumbEngine::TPool {};

int ThumbWorkerCount(int multiCoreThreads) {
  if (multiCoreThreads <= 0) return 0;
  return multiCoreThreads >= 7 ? 8 : multiCoreThreads + 1;
}

TThumbEngine::TThumbEngine(IThumbHost& host, TThumbCache& cache)
    : host_(host), cache_(cache), alive_(std::make_shared<bool>(true)) {}
TThumbEngine::~TThumbEngine() = default;
void TThumbEngine::Start(TListing&, const TThumbOptions&) { throw std::logic_error("not built yet"); }
void TThumbEngine::Stop() { running_ = false; }
bool TThumbEngine::Running() const { return running_; }
TThumbStep TThumbEngine::Step() { return TThumbStep::Done; }

}  // namespace kelvra
