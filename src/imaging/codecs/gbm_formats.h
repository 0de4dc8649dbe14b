// Internals shared by the codec layer's format files: failures as codes, checked
// reads, and the entry points of each format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/codecs/gbm.h"

namespace kelvra::gbm {

// Thrown inside the layer and turned into the code at its entry points; the reason
// says what is wrong with the file and ends up in GBM::Reason.
struct GbmFail {
  int Code;
  std::string Reason;
};

[[noreturn]] inline void Fail(int code, std::string reason = {}) { throw GbmFail{code, std::move(reason)}; }

inline constexpr const char* kEndsEarly = "the file ends before the picture does";

// Exactly n bytes at the current position or GBM_ERR_READ.
void ReadBytes(TStream& fd, void* buffer, size_t n);
void SeekTo(TStream& fd, uint64_t position);
void WriteBytes(TStream& fd, const void* buffer, size_t n);

// A look-ahead buffer for the run-length decoders; running out of bytes is GBM_ERR_READ.
class ByteSource {
 public:
  explicit ByteSource(TStream& fd) : fd_(fd) {}
  uint8_t Next() {
    if (pos_ == len_) Refill();
    return buffer_[pos_++];
  }

 private:
  void Refill();
  TStream& fd_;
  std::array<uint8_t, 16384> buffer_{};
  size_t pos_ = 0, len_ = 0;
};

// Collects encoded bytes and writes them in large blocks.
class ByteSink {
 public:
  explicit ByteSink(TStream& fd) : fd_(fd) { buffer_.reserve(kBlock); }
  ~ByteSink() = default;
  void Put(uint8_t b) {
    buffer_.push_back(b);
    if (buffer_.size() >= kBlock) Flush();
  }
  void Put(const uint8_t* p, size_t n);
  void Flush();

 private:
  static constexpr size_t kBlock = 65536;
  TStream& fd_;
  std::vector<uint8_t> buffer_;
};

void BmpReadHeader(TStream& fd, GBM& gbm);
uint64_t BmpMinFileSize(const GBM& gbm);
void BmpReadPalette(TStream& fd, GBM& gbm, GBMRGB* rgb);
void BmpReadData(TStream& fd, GBM& gbm, uint8_t* data);
void BmpWrite(TStream& fd, const GBM& gbm, const GBMRGB* rgb, const uint8_t* data);
// The Windows 3.0 layout: 14-byte file header, 40-byte info header, the colour table
// (entries as blue, green, red, 0; none for 24 bits) and the rows as stored.
void BmpWriteLayout(TStream& fd, int w, int h, int bpp, int32_t xPelsPerMeter, int32_t yPelsPerMeter,
                    const std::vector<uint8_t>& colorTable, const uint8_t* data);

void PcxReadHeader(TStream& fd, GBM& gbm);
uint64_t PcxMinFileSize(const GBM& gbm);
void PcxReadPalette(TStream& fd, GBM& gbm, GBMRGB* rgb);
void PcxReadData(TStream& fd, GBM& gbm, uint8_t* data);
void PcxWrite(TStream& fd, const GBM& gbm, const GBMRGB* rgb, const uint8_t* data);

void TgaReadHeader(TStream& fd, GBM& gbm);
uint64_t TgaMinFileSize(const GBM& gbm);
void TgaReadPalette(TStream& fd, GBM& gbm, GBMRGB* rgb);
void TgaReadData(TStream& fd, GBM& gbm, uint8_t* data);
void TgaWrite(TStream& fd, const GBM& gbm, const GBMRGB* rgb, const uint8_t* data);

}  // namespace kelvra::gbm
