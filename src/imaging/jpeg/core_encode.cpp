/*
 * Runs one JPEG encode on a worker thread and writes its result for the batch conversion. A Setup
 * variant stores the settings, the destination and either the encoder's own picture or a pointer
 * to the caller's. Start spawns the thread, which sets its nice value, runs Execute and raises
 * done_ under mutex_; WaitFor waits on that signal and joins. CompleteBatchEncode then checks free
 * space against the result and saves it. EncodeBatchFile ties these together, calling the caller's
 * message pump every 10 ms while it waits.
 */
#include "imaging/jpeg/core_encode.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>

#include "imaging/jpeg/jpeg_comment.h"
#include "imaging/jpeg/jpeg_image.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"

namespace kelvra {

// Joining here keeps the thread from outliving the members its lambda reads through this.
TCoreEncode::~TCoreEncode() {
  if (thread_.joinable()) thread_.join();
}

void TCoreEncode::SetDestination(const TJpegSettings& record, std::filesystem::path destFolder,
                                 const std::string& destName, std::optional<std::string> comment) {
  record_ = record;
  // destPath_ is built before destFolder is moved from, since the move leaves the parameter
  // unspecified.
  destPath_ = destFolder / destName;
  destFolder_ = std::move(destFolder);
  comment_ = std::move(comment);
}

void TCoreEncode::Setup(const TJpegSettings& record, const TBitmap& picture, std::filesystem::path destFolder,
                        const std::string& destName, std::optional<std::string> comment) {
  SetDestination(record, std::move(destFolder), destName, std::move(comment));
  picture_.Assign(picture);
  borrowed_ = nullptr;
}

void TCoreEncode::Setup(const TJpegSettings& record, TBitmap&& picture, std::filesystem::path destFolder,
                        const std::string& destName, std::optional<std::string> comment) {
  SetDestination(record, std::move(destFolder), destName, std::move(comment));
  picture_ = std::move(picture);
  borrowed_ = nullptr;
}

void TCoreEncode::SetupBorrowed(const TJpegSettings& record, const TBitmap& picture, std::filesystem::path destFolder,
                                const std::string& destName, std::optional<std::string> comment) {
  SetDestination(record, std::move(destFolder), destName, std::move(comment));
  // Drops any picture kept by an earlier Setup, so Execute encodes only the borrowed one.
  picture_ = TBitmap();
  borrowed_ = &picture;
}

int EncodeThreadNice(int priorityBoxIndex) {
  // Index 0 and anything outside 1..4 give 19, the lowest priority; 1 gives 10; 2 to 4 stay at the
  // normal 0.
  switch (priorityBoxIndex) {
    case 1: return 10;
    case 2:
    case 3:
    case 4: return 0;
    default: return 19;
  }
}

void TCoreEncode::Start() {
  done_ = false;
  thread_ = std::thread([this] {
    // On Linux each thread has its own nice value, so passing the id from gettid changes only the
    // encoder thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), EncodeThreadNice(priority_));
    Execute();
    {
      // done_ is set under the lock so that a WaitFor between its predicate check and its sleep
      // cannot miss the notify.
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    doneSignal_.notify_all();
  });
}

bool TCoreEncode::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate covers spurious wakeups and returns at once when the thread has already
  // finished.
  if (!doneSignal_.wait_for(lock, timeout, [this] { return done_; })) return false;
  // The lock is released before join; join then only waits for the lambda's last step, the notify.
  lock.unlock();
  if (thread_.joinable()) thread_.join();
  return true;
}

void TCoreEncode::Execute() {
  succeeded_ = false;
  encoded_.clear();
  spliced_.clear();
  try {
    TJpegEncodeOptions o;
    o.Setting = ClampCompressionSetting(record_.CompressionSetting);
    o.Subsample = record_.Subsample;
    // Smoothing applies only with the jsfStandard filter; any other filter encodes with strength
    // 0.
    o.Smoothing = record_.SmoothingFilter == jsfStandard ? record_.FilterStrength : 0;
    o.Progressive = record_.Progressive;
    // The owned picture is moved into the encoder, so picture_ is spent after this call.
    encoded_ = borrowed_ ? EncodeJpegBitmap(*borrowed_, o) : EncodeJpegBitmap(std::move(picture_), o);
    if (comment_) {
      auto spliced = SpliceJpegComment(encoded_, *comment_);
      // A failed splice becomes an exception, so it ends in error_ like an encoder failure and
      // succeeded_ stays false.
      if (!spliced) throw std::runtime_error("JPEG stream without a first segment");
      spliced_ = std::move(*spliced);
    }
    succeeded_ = true;
  } catch (const std::exception& e) {
    error_ = e.what();
  }
}

// For example, a 100000-byte result needs 132768 bytes.
uint64_t TCoreEncode::NeededSpace() const { return Result().size() + kEncodeSpareBytes; }

void TCoreEncode::Save() const { WriteFileAtomically(destPath_, Result()); }

int64_t FreeDiskSpace(const std::filesystem::path& folder) {
  std::error_code ec;
  const auto info = std::filesystem::space(folder, ec);
  // An unreadable folder reports 0, which CompleteBatchEncode treats as unknown and writes anyway.
  if (ec) return 0;
  // Any amount above 2^32 bytes is reported as 1073741823; smaller amounts are returned exactly.
  if (info.available > (uint64_t{1} << 32)) return 1073741823;
  return static_cast<int64_t>(info.available);
}

TBatchEncodeOutcome CompleteBatchEncode(const TCoreEncode& encoder,
                                        const std::function<int64_t(const std::filesystem::path&)>& freeSpace) {
  if (!encoder.Succeeded()) return {TBatchEncodeResult::Failed, encoder.ErrorText()};
  const uint64_t needed = encoder.NeededSpace();
  const int64_t free = freeSpace(encoder.DestFolder());
  // A free value of 0 means unknown, so the check is skipped; needed 132768 against free 100000
  // gives "Req.: 129 Kb" and "Free: 97 Kb", both truncated.
  if (free > 0 && static_cast<uint64_t>(free) < needed) {
    const std::string text = "Insufficient disk space.\nReq.: " + std::to_string(needed / 1024) +
                             " Kb\nFree: " + std::to_string(free / 1024) + " Kb\n\nBatch cancelled.";
    ShowMsgBox("", "", text, mtWarning, mbOK, kAutomaticDefault, 0);
    return {TBatchEncodeResult::InsufficientSpace, text};
  }
  try {
    // A write failure becomes a Failed outcome carrying the exception text instead of leaving this
    // function.
    encoder.Save();
  } catch (const std::exception& e) {
    return {TBatchEncodeResult::Failed, e.what()};
  }
  return {TBatchEncodeResult::Written, {}};
}

namespace {

TBatchEncodeOutcome RunBatchEncode(TCoreEncode& encoder, int priorityBoxIndex,
                                   const std::function<void()>& processMessages) {
  encoder.SetPriority(priorityBoxIndex);
  encoder.Start();
  // Each 10 ms timeout runs the caller's pump; without one the loop only waits.
  while (!encoder.WaitFor(std::chrono::milliseconds(10))) {
    if (processMessages) processMessages();
  }
  return CompleteBatchEncode(encoder);
}

}  // namespace

TBatchEncodeOutcome EncodeBatchFile(const TJpegSettings& record, const TBitmap& picture,
                                    const std::filesystem::path& destFolder, const std::string& destName,
                                    std::optional<std::string> comment, int priorityBoxIndex,
                                    const std::function<void()>& processMessages) {
  TCoreEncode encoder;
  // While a pump runs, other code may change the caller's picture during the encode, so it is
  // copied; without one it is read in place.
  if (processMessages)
    encoder.Setup(record, picture, destFolder, destName, std::move(comment));
  else
    encoder.SetupBorrowed(record, picture, destFolder, destName, std::move(comment));
  return RunBatchEncode(encoder, priorityBoxIndex, processMessages);
}

TBatchEncodeOutcome EncodeBatchFile(const TJpegSettings& record, TBitmap&& picture,
                                    const std::filesystem::path& destFolder, const std::string& destName,
                                    std::optional<std::string> comment, int priorityBoxIndex,
                                    const std::function<void()>& processMessages) {
  TCoreEncode encoder;
  encoder.Setup(record, std::move(picture), destFolder, destName, std::move(comment));
  return RunBatchEncode(encoder, priorityBoxIndex, processMessages);
}

}  // namespace kelvra
