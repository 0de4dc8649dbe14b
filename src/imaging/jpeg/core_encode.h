// TCoreEncode: the batch conversion's JPEG encoder thread. One encoding is in flight at
// a time; the main thread keeps its message loop going until the completion has run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/jpeg/jpeg_settings.h"

namespace kelvra {

// Space a result needs beyond its size.
inline constexpr uint64_t kEncodeSpareBytes = 32768;

class TCoreEncode {
 public:
  TCoreEncode() = default;
  ~TCoreEncode();  // waits for the thread
  TCoreEncode(const TCoreEncode&) = delete;
  TCoreEncode& operator=(const TCoreEncode&) = delete;

  // Copies the record and the (already pre-filtered) picture; the thread reads only these.
  // A comment, when given, is spliced in after a successful encode.
  void Setup(const TJpegSettings& record, const TBitmap& picture, std::filesystem::path destFolder,
             const std::string& destName, std::optional<std::string> comment = std::nullopt);
  // Takes the picture instead of copying it; the encoder spends it.
  void Setup(const TJpegSettings& record, TBitmap&& picture, std::filesystem::path destFolder,
             const std::string& destName, std::optional<std::string> comment = std::nullopt);
  // Reads the caller's picture in place: it must stay alive and unchanged until the
  // thread is done (a caller that waits without running anything else).
  void SetupBorrowed(const TJpegSettings& record, const TBitmap& picture, std::filesystem::path destFolder,
                     const std::string& destName, std::optional<std::string> comment = std::nullopt);
  // The options dialog's PriorityBox index: 0..4 lowest .. highest, anything else lowest.
  void SetPriority(int priorityBoxIndex) { priority_ = priorityBoxIndex; }
  // Starts the thread.
  void Start();
  // True once Execute has finished (then Complete may run on the calling thread).
  bool WaitFor(std::chrono::milliseconds timeout);

  // The encoding itself (on the thread).
  void Execute();

  bool Succeeded() const { return succeeded_; }
  const std::string& ErrorText() const { return error_; }
  // The size of the result plus kEncodeSpareBytes.
  uint64_t NeededSpace() const;
  const std::filesystem::path& DestFolder() const { return destFolder_; }
  const std::filesystem::path& DestPath() const { return destPath_; }
  // The bytes Save writes: the spliced stream when there is one, else the plain one.
  const std::vector<uint8_t>& Result() const { return spliced_.empty() ? encoded_ : spliced_; }
  // Writes the result beside the destination and renames it over; EFileWriteError on failure.
  void Save() const;

 private:
  void SetDestination(const TJpegSettings& record, std::filesystem::path destFolder, const std::string& destName,
                      std::optional<std::string> comment);

  TJpegSettings record_;
  TBitmap picture_;                    // the encoder's own picture, spent by the encode
  const TBitmap* borrowed_ = nullptr;  // or the caller's, read in place
  std::filesystem::path destFolder_, destPath_;
  std::optional<std::string> comment_;
  int priority_ = 0;
  std::vector<uint8_t> encoded_, spliced_;
  bool succeeded_ = false;
  std::string error_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable doneSignal_;
  bool done_ = false;
};

// Nice value of a thread for the PriorityBox index (raising priority needs privileges,
// so higher and highest run as normal).
int EncodeThreadNice(int priorityBoxIndex);

// Free bytes on the folder's file system; above 4 GiB counts as 1073741823; 0 when unknown.
int64_t FreeDiskSpace(const std::filesystem::path& folder);

enum class TBatchEncodeResult { Written, Failed, InsufficientSpace };

struct TBatchEncodeOutcome {
  TBatchEncodeResult Result = TBatchEncodeResult::Failed;
  std::string Message;  // the failure or warning text
};

// The batch completion routine (main thread): writes the result when the destination
// has room, else warns "Insufficient disk space..." and the batch stops. A failed encode
// or write leaves the destination as it was and is reported.
TBatchEncodeOutcome CompleteBatchEncode(const TCoreEncode& encoder,
                                        const std::function<int64_t(const std::filesystem::path&)>& freeSpace =
                                            FreeDiskSpace);

// One file of a batch: starts the thread, calls processMessages until it finished, then
// runs the completion routine.
// Without processMessages nothing can change the picture meanwhile, so it is read in
// place; with it, the encoder works on a copy.
TBatchEncodeOutcome EncodeBatchFile(const TJpegSettings& record, const TBitmap& picture,
                                    const std::filesystem::path& destFolder, const std::string& destName,
                                    std::optional<std::string> comment, int priorityBoxIndex,
                                    const std::function<void()>& processMessages = {});
// The same for a picture not needed afterwards: the encoder takes and spends it.
TBatchEncodeOutcome EncodeBatchFile(const TJpegSettings& record, TBitmap&& picture,
                                    const std::filesystem::path& destFolder, const std::string& destName,
                                    std::optional<std::string> comment, int priorityBoxIndex,
                                    const std::function<void()>& processMessages = {});

}  // namespace kelvra
