// The thumbnail engine: makes the missing thumbnails of a listing, one record per Step
// on the owner thread (the idle handler), with JPEG files decoded by a pool of worker
// threads. Workers read, decode, fit and write the cache file; every record update
// happens on the owner thread, in Step or in a task the host runs there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "explorer/listing.h"
#include "explorer/thumb_cache.h"
#include "imaging/bitmap.h"

namespace kelvra {

// What the engine needs from the program around it.
class IThumbHost {
 public:
  virtual ~IThumbHost() = default;
  // Runs task later on the owner thread (the UI posts a queued event; kelvra-cli keeps
  // a queue). Called from worker threads.
  virtual void Post(std::function<void()> task) = 0;
  // A record's thumbnail or state changed (redraw that item). Owner thread.
  virtual void RecordChanged(size_t recordIndex) { (void)recordIndex; }
  // The icon of a file that is not a picture (24-bit, drawn on white); false when there
  // is none, and the generic file icon is used. Owner thread.
  virtual bool FileIcon(const std::string& path, std::string_view upperExt, TBitmap& icon) {
    (void)path, (void)upperExt, (void)icon;
    return false;
  }
};

struct TThumbOptions {
  bool EmbeddedThumbs = true;
  int MultiCoreThreads = 0;  // 0 no workers; 1..7: that + 1 worker threads
};

// Worker threads for a MultiCoreThreads option index: 0, or index + 1 within 2..8.
int ThumbWorkerCount(int multiCoreThreads);

// What became of each record in the current run.
struct TThumbCounts {
  size_t Files = 0;      // records that are not folders
  size_t Made = 0;       // thumbnails made now (pictures and icons)
  size_t FromCache = 0;  // good cache files found
  size_t Failed = 0;     // State 3, or a JPEG that gave only the warning picture
  size_t TooLarge = 0;   // State 2
};

enum class TThumbStep {
  Worked,   // one record handled; call again
  Waiting,  // only worker results are outstanding: call again after the host ran a posted task
  Done,     // every record handled (or stopped)
};

class TThumbEngine {
 public:
  TThumbEngine(IThumbHost& host, TThumbCache& cache);
  // Stops and joins the workers; tasks still queued at the host do nothing.
  ~TThumbEngine();
  TThumbEngine(const TThumbEngine&) = delete;
  TThumbEngine& operator=(const TThumbEngine&) = delete;

  // Thumbnailing_Resume over a listing whose folder the cache has prepared. The
  // listing must outlive the run or be replaced only after Stop or a new Start; each
  // Start begins a new generation, and results of older ones are dropped.
  void Start(TListing& listing, const TThumbOptions& options);
  // Thumbnailing_Stop: cooperative; queued jobs are dropped, running decodes finish
  // and their results are ignored.
  void Stop();
  bool Running() const;

  // ThumbIdle: one record on the owner thread, after handing pending JPEG files to the
  // workers.
  TThumbStep Step();

  const TThumbCounts& Counts() const { return counts_; }
  uint64_t Generation() const { return generation_; }
  // Record indices whose thumbnail failed in this run (for messages).
  const std::vector<size_t>& FailedRecords() const { return failed_; }

 private:
  struct TPool;
  struct TJob;
  struct TResult;
  void ApplyResult(const TResult& result);
  bool MakeOnOwner(size_t recordIndex);
  void FeedWorkers();
  // A pending JPEG file that no worker has given back.
  static bool ForWorkers(const TFileRecord& r);

  IThumbHost& host_;
  TThumbCache& cache_;
  TListing* listing_ = nullptr;
  TThumbOptions options_;
  uint64_t generation_ = 0;
  bool running_ = false;
  bool useWorkers_ = false;  // enough pending JPEG files for the workers
  size_t position_ = 0;       // next display position for the owner (other than the workers' JPEGs)
  size_t nextCandidate_ = 0;  // next display position to offer the workers
  size_t inFlight_ = 0;
  std::vector<uint8_t> sent_;       // per record: handed to a worker in this run
  std::vector<size_t> declined_;    // records a worker gave back
  std::vector<size_t> failed_;
  TThumbCounts counts_;
  TBitmap work_;
  std::shared_ptr<TPool> pool_;
  std::shared_ptr<bool> alive_;
};

}  // namespace kelvra
