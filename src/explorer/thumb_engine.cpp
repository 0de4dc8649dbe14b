/*
 * Makes the thumbnails of a listing in display order, sending JPEGs to a pool of worker threads
 * and making everything else on the owner thread. Start counts the records, decides whether the
 * workers are worth using and creates or reuses the pool. The owner then calls Step repeatedly,
 * and each call tops up the worker queue, makes at most one thumbnail itself and reports Waiting
 * while worker jobs remain outstanding. A worker reads a cache trailer or decodes and saves a
 * JPEG, then posts a TResult through the host, and ApplyResult updates the record and the counts.
 * A generation number, raised by Stop, tags jobs and results so that those of an earlier run are
 * dropped, and the alive_ token keeps posted callbacks from reaching a destroyed engine.
 */
#include "explorer/thumb_engine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "explorer/thumb_maker.h"
#include "platform/atomic_file.h"

namespace fs = std::filesystem;

namespace kelvra {

namespace {
// ThreadMark value for records the workers handed back. ForWorkers excludes them, and MakeOnOwner
// then decodes without the embedded thumbnail.
constexpr int16_t kDeclinedMark = 8;
// Records whose JpegMark has this value are the candidates for the workers.
constexpr int16_t kJpegMark = 128;
}  // namespace

struct TThumbEngine::TJob {
  uint64_t Generation = 0;
  // An index into listing Records, not a display position.
  size_t Record = 0;
  std::string Source;
  fs::path CachePath;
  bool Embedded = true;
};

struct TThumbEngine::TResult {
  uint64_t Generation = 0;
  size_t Record = 0;
  TJpegThumbResult Decode;
  bool FromCache = false;
  bool CacheFailed = false;  // the cache file found holds a failed thumbnail
  bool Saved = false;
  uint16_t CacheWidth = 0, CacheHeight = 0;
};

// The worker threads: each takes jobs from one queue, keeps its own decoder state
// and bitmaps, and posts each result to the owner thread.
struct TThumbEngine::TPool {
  std::mutex Mutex;
  std::condition_variable Wake;
  std::deque<TJob> Queue;
  bool Quit = false;
  // Atomic because workers compare job generations against it without taking Mutex.
  std::atomic<uint64_t> Generation{0};
  std::vector<std::thread> Threads;
  IThumbHost* Host = nullptr;
  std::function<void(TResult)> Deliver;

  void Run() {
    // Each thread reuses its own bitmaps from job to job, so no bitmap is shared between threads.
    TBitmap decoded, thumb;
    for (;;) {
      TJob job;
      {
        std::unique_lock lock(Mutex);
        Wake.wait(lock, [&] { return Quit || !Queue.empty(); });
        // Quit is tested before the queue, so End can join the threads even if jobs were left.
        if (Quit) return;
        job = std::move(Queue.front());
        Queue.pop_front();
      }
      // A job from an ended run is dropped without a result. Stop has already set the owner's
      // inFlight_ to 0, so no result is awaited.
      if (job.Generation != Generation.load()) continue;
      TResult r;
      r.Generation = job.Generation;
      r.Record = job.Record;
      // The owner waits for every job it handed out: each one ends in a result.
      try {
        // Make returns false only when the run ended while the source was being read.
        if (!Make(job, r, decoded, thumb)) continue;
      } catch (...) {
        r = TResult();
        r.Generation = job.Generation;
        r.Record = job.Record;
        r.Decode.Error = kJpegErrRetryJfif;  // not 666: the owner thread tries it again
      }
      Deliver(std::move(r));
    }
  }

  // False when the job belongs to a run that has ended.
  bool Make(const TJob& job, TResult& r, TBitmap& decoded, TBitmap& thumb) {
    TFileRecord found;
    // A valid cache file at the job's path wins, and only its trailer is read.
    if (ReadThumbTrailer(job.CachePath, found)) {
      r.FromCache = true;
      r.CacheFailed = found.State == rsThumbFailed;
      r.CacheWidth = found.PicWidth, r.CacheHeight = found.PicHeight;
    } else {
      try {
        const std::vector<uint8_t> bytes = ReadWholeFile(job.Source, kThumbMaxJpegBytes);
        // Checked again because reading a whole photograph can take long, which lets a stopped run
        // skip the decode.
        if (job.Generation != Generation.load()) return false;
        r.Decode = DecodeJpegThumb(bytes, job.Embedded, true, decoded);
      } catch (...) {
        // A read or decoder exception counts as a header error, which ApplyResult marks as failed.
        r.Decode = {};
        r.Decode.Error = kJpegErrHeader;
      }
      if (r.Decode.Ok && RenderThumb(decoded, thumb)) {
        // Worker thumbnails carry only the picture's size in their trailer.
        TFileRecord trailer{};
        trailer.State = 0;
        trailer.PicWidth = static_cast<uint16_t>(r.Decode.Width);
        trailer.PicHeight = static_cast<uint16_t>(r.Decode.Height);
        trailer.PicBits = 24;
        // A failed save still leaves Decode.Ok set. ApplyResult then shows the picture but counts
        // it as failed.
        r.Saved = SaveThumbFile(trailer, thumb, job.CachePath);
      } else if (r.Decode.Ok) {
        // A decode that cannot be rendered is reported as a header error, so it is not sent back
        // to the owner.
        r.Decode.Ok = false;
        r.Decode.Error = kJpegErrHeader;
      }
      // The full-size decoded picture is not kept until the next job.
      decoded = TBitmap();
    }
    return true;
  }

  void Begin(int count) {
    // The threads capture this. The pool lives in a shared_ptr, so its address does not change
    // while they run.
    for (int i = 0; i < count; ++i) Threads.emplace_back([this] { Run(); });
  }
  void End() {
    {
      std::lock_guard lock(Mutex);
      Quit = true;
      // Quit and the cleared queue are set under the lock before notify_all, so no waiting thread
      // can miss them.
      Queue.clear();
    }
    Wake.notify_all();
    for (auto& t : Threads) t.join();
    Threads.clear();
  }
};

int ThumbWorkerCount(int multiCoreThreads) {
  if (multiCoreThreads <= 0) return 0;
  // For example, 4 gives 5 workers, 10 gives 8, and 0 or less gives none.
  return std::min(multiCoreThreads, 7) + 1;
}

TThumbEngine::TThumbEngine(IThumbHost& host, TThumbCache& cache)
    : host_(host), cache_(cache), alive_(std::make_shared<bool>(true)) {}

TThumbEngine::~TThumbEngine() {
  // Stop raises the generation first, so results already posted are dropped. End then joins every
  // worker.
  Stop();
  if (pool_) pool_->End();
}

void TThumbEngine::Start(TListing& listing, const TThumbOptions& options) {
  Stop();
  listing_ = &listing;
  options_ = options;
  running_ = true;
  position_ = nextCandidate_ = 0;
  inFlight_ = 0;
  // Indexed by record index. A 1 means the record went to the workers, so the display-order loop
  // in Step skips it.
  sent_.assign(listing.Records.size(), 0);
  declined_.clear();
  failed_.clear();
  counts_ = {};
  size_t pendingJpegs = 0;
  for (size_t p = 0; p < listing.Count(); ++p) {
    const TFileRecord& r = listing.At(p);
    if (r.State == rsFolder || r.State == rsDrive) continue;
    ++counts_.Files;
    if (r.State == rsThumbPresent) ++counts_.FromCache;
    // Uses the same test as ForWorkers.
    if (r.State == rsFile && r.JpegMark == kJpegMark && r.ThreadMark != kDeclinedMark) ++pendingJpegs;
  }
  // Too few JPEG files to fill the workers once: the owner thread does them all.
  const int workers = ThumbWorkerCount(options.MultiCoreThreads);
  // For example, with 5 workers and 3 pending JPEGs, the owner thread makes all of them.
  useWorkers_ = workers > 0 && pendingJpegs >= static_cast<size_t>(workers);
  // A pool whose thread count still matches is kept across runs. Otherwise it is ended and
  // rebuilt.
  if (useWorkers_ && (!pool_ || static_cast<int>(pool_->Threads.size()) != workers)) {
    if (pool_) pool_->End();
    pool_ = std::make_shared<TPool>();
    pool_->Host = &host_;
    std::weak_ptr<bool> alive = alive_;
    IThumbHost* host = &host_;
    // Deliver runs on a worker thread and only hands a closure to the host. ApplyResult runs
    // wherever the host runs posted closures, and only while alive_ exists.
    pool_->Deliver = [this, alive, host](TResult r) {
      host->Post([this, alive, r = std::move(r)] {
        if (alive.lock()) ApplyResult(r);
      });
    };
    pool_->Begin(workers);
  }
  // A newly made pool starts at generation 0, so it must be given the current run's generation
  // before its jobs can be accepted.
  if (pool_) pool_->Generation.store(generation_);
}

void TThumbEngine::Stop() {
  // Jobs already queued or running, and results already posted, carry the old number and are
  // ignored.
  ++generation_;
  if (pool_) {
    pool_->Generation.store(generation_);
    std::lock_guard lock(pool_->Mutex);
    pool_->Queue.clear();
  }
  running_ = false;
  // No outstanding result will be counted, so Step cannot wait on jobs that were dropped.
  inFlight_ = 0;
}

bool TThumbEngine::Running() const { return running_; }

bool TThumbEngine::ForWorkers(const TFileRecord& r) {
  return r.State == rsFile && r.JpegMark == kJpegMark && r.ThreadMark != kDeclinedMark;
}

void TThumbEngine::FeedWorkers() {
  if (!useWorkers_ || !pool_) return;
  // At most two jobs per thread are outstanding. For example, 5 threads allow 10.
  const size_t limit = pool_->Threads.size() * 2;
  if (inFlight_ >= limit) return;
  const TListing& l = *listing_;
  std::vector<TJob> jobs;
  while (inFlight_ + jobs.size() < limit && nextCandidate_ < l.Count()) {
    // nextCandidate_ walks display order separately from position_, so the workers can run ahead
    // of the owner's loop.
    const size_t index = l.DisplayOrder[nextCandidate_++];
    const TFileRecord& r = l.Records[index];
    if (!ForWorkers(r) || sent_[index]) continue;
    sent_[index] = 1;
    TJob job;
    job.Generation = generation_;
    job.Record = index;
    job.Source = l.GetItemPath(r);
    job.CachePath = cache_.GetItemThumbPath(r);
    job.Embedded = options_.EmbeddedThumbs;
    jobs.push_back(std::move(job));
  }
  if (jobs.empty()) return;
  inFlight_ += jobs.size();
  {
    std::lock_guard lock(pool_->Mutex);
    for (auto& j : jobs) pool_->Queue.push_back(std::move(j));
  }
  pool_->Wake.notify_all();
}

TThumbStep TThumbEngine::Step() {
  if (!running_ || !listing_) return TThumbStep::Done;
  FeedWorkers();
  // Records handed back by the workers come first, one per call. Their sent_ entry is still 1, so
  // this is the only way they get made.
  if (!declined_.empty()) {
    const size_t index = declined_.front();
    declined_.erase(declined_.begin());
    MakeOnOwner(index);
    return TThumbStep::Worked;
  }
  const TListing& l = *listing_;
  while (position_ < l.Count()) {
    const size_t index = l.DisplayOrder[position_++];
    // A JPEG the workers will take is never decoded here: that would hold up the window
    // for as long as a full photograph takes to decode.
    if (sent_[index] || l.Records[index].State != rsFile || (useWorkers_ && ForWorkers(l.Records[index]))) continue;
    MakeOnOwner(index);
    return TThumbStep::Worked;
  }
  // Done is returned only after every job handed out has delivered a result or the run was
  // stopped.
  if (inFlight_ > 0) return TThumbStep::Waiting;
  running_ = false;
  return TThumbStep::Done;
}

void TThumbEngine::ApplyResult(const TResult& result) {
  // A result of an earlier run (another folder, a refresh, a stop) is dropped.
  if (result.Generation != generation_ || !running_ || !listing_ || result.Record >= listing_->Records.size())
    return;
  // Result counting is guarded so inFlight_ never wraps below zero.
  if (inFlight_ > 0) --inFlight_;
  TFileRecord& r = listing_->Records[result.Record];
  if (result.FromCache) {
    // A cache file holding a failed thumbnail still shows as present, but it is counted and listed
    // as failed.
    r.State = rsThumbPresent;
    r.PicWidth = result.CacheWidth, r.PicHeight = result.CacheHeight, r.PicBits = 24;
    if (result.CacheFailed) {
      ++counts_.Failed;
      failed_.push_back(result.Record);
    } else {
      ++counts_.FromCache;
    }
  } else if (result.Decode.Ok) {
    r.State = rsThumbPresent;
    r.PicWidth = static_cast<uint16_t>(result.Decode.Width);
    r.PicHeight = static_cast<uint16_t>(result.Decode.Height);
    r.PicBits = 24;
    if (result.Saved) {
      ++counts_.Made;
    } else {
      ++counts_.Failed;
      failed_.push_back(result.Record);
    }
  } else if (result.Decode.Error == kJpegErrHeader) {
    r.State = rsThumbFailed;
    ++counts_.Failed;
    failed_.push_back(result.Record);
  } else {
    // Declined (grey) or another decoder error: the owner thread makes it.
    r.ThreadMark = kDeclinedMark;
    declined_.push_back(result.Record);
  }
  host_.RecordChanged(result.Record);
}

bool TThumbEngine::MakeOnOwner(size_t index) {
  TListing& l = *listing_;
  TFileRecord& r = l.Records[index];
  // False only when the record is no longer pending. Step reports Worked either way.
  if (r.State != rsFile) return false;
  const std::string ext = TypeExtension(r.FileName());
  const std::string source = l.GetItemPath(r);
  auto fail = [&] {
    r.State = rsThumbFailed;
    ++counts_.Failed;
    failed_.push_back(index);
  };
  try {
    const fs::path lookup = cache_.GetItemThumbPath(r);
    TFileRecord found;
    if (ReadThumbTrailer(lookup, found)) {
      r.State = rsThumbPresent;
      // A shared extension icon file's trailer holds the sizes of whichever file wrote it, so
      // those are copied only for records with their own thumbnail.
      if (HasOwnThumb(r)) r.PicWidth = found.PicWidth, r.PicHeight = found.PicHeight, r.PicBits = 24;
      if (found.State == rsThumbFailed) {
        ++counts_.Failed;
        failed_.push_back(index);
      } else {
        ++counts_.FromCache;
      }
      host_.RecordChanged(index);
      return true;
    }
    const fs::path target = cache_.ThumbPathFor(r);
    bool failedThumb = false;
    if (r.JpegMark == kJpegMark) {
      const TJpegThumbResult j =
          MakeJpegThumb(source, options_.EmbeddedThumbs && r.ThreadMark != kDeclinedMark, work_);
      // A header error saves nothing, so no cache file is written for it.
      if (!j.Ok && j.Error == kJpegErrHeader) {
        fail();
        host_.RecordChanged(index);
        return true;
      }
      // An undecodable JPEG keeps the warning picture as its thumbnail; the trailer
      // says it failed so that a later run still reports it.
      failedThumb = !j.Ok;
      r.PicWidth = static_cast<uint16_t>(j.Width), r.PicHeight = static_cast<uint16_t>(j.Height);
      if (r.TypeText.Empty()) r.TypeText.Assign(DimensionText(ext, j.Width, j.Height, j.Bits));
    } else {
      const TPictureThumbResult p = MakePictureThumb(source, ext, work_);
      switch (p.Kind) {
        case TPictureThumb::Made:
          r.PicWidth = static_cast<uint16_t>(p.Width), r.PicHeight = static_cast<uint16_t>(p.Height);
          if (r.TypeText.Empty()) r.TypeText.Assign(DimensionText(ext, p.Width, p.Height, p.Bits));
          break;
        case TPictureThumb::TooLarge:
          r.State = rsTooLarge;
          // Clamped to 65535 to fit the 16-bit size fields. Nothing is saved, so the next run
          // tries the file again.
          r.PicWidth = static_cast<uint16_t>(std::min(p.Width, 65535));
          r.PicHeight = static_cast<uint16_t>(std::min(p.Height, 65535));
          ++counts_.TooLarge;
          host_.RecordChanged(index);
          return true;
        case TPictureThumb::Failed:
          fail();
          host_.RecordChanged(index);
          return true;
        case TPictureThumb::NotAPicture: {
          TBitmap icon;
          // Falls back to the generic icon when the host has none.
          if (!host_.FileIcon(source, ext, icon)) GenericFileIcon(icon);
          MakeIconThumb(icon, work_);
          if (r.TypeText.Empty()) r.TypeText.Assign(ext);
          break;
        }
      }
    }
    r.PicBits = 24;
    r.State = rsThumbPresent;
    // The trailer is a copy of the record, with the failed state only on disk. The save goes to
    // ThumbPathFor, not to a CacheName file found earlier.
    TFileRecord trailer = r;
    if (failedThumb) trailer.State = rsThumbFailed;
    const bool saved = SaveThumbFile(trailer, work_, target);
    if (failedThumb || !saved) {
      ++counts_.Failed;
      failed_.push_back(index);
    } else {
      ++counts_.Made;
    }
  } catch (...) {
    fail();
    // The folder cache may have been deleted under us.
    std::error_code ec;
    fs::create_directories(cache_.FolderCache(), ec);
  }
  host_.RecordChanged(index);
  return true;
}

}  // namespace kelvra
