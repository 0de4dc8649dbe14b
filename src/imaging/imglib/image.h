// Internals shared by the imglib sources: the picture behind a handle, the
// error type that becomes a status, and small pixel helpers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "imaging/imglib/imglib.h"

namespace kelvra {

// The bytes of an opened source: a read-only file mapping or a copy.
struct ImgSourceBytes {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  std::shared_ptr<const void> Owner;  // keeps Data alive
};

struct ImgImage {
  PixelStore Pixels;  // the current page
  std::string FormatName;
  int32_t PageCount = 1;
  int32_t Page = 1;
  // Kept only for multi-page sources, to decode other pages.
  ImgSourceBytes Source;
  std::shared_ptr<const ImgReader> Reader;
};

namespace imglib {

// A failure with its status code; the API entry points turn it into a status.
class EImgError : public std::runtime_error {
 public:
  EImgError(int code, const std::string& text) : std::runtime_error(text), Code(code) {}
  int Code;
};

void SetStatus(int code, const std::string& text);
void ClearStatus();

// Runs body, catching everything into the thread's status; fallback on failure.
template <typename Result, typename Body>
Result Guard(Result fallback, Body&& body) noexcept {
  ClearStatus();
  try {
    return body();
  } catch (const EImgError& e) {
    SetStatus(e.Code, e.what());
  } catch (const EPictureTooLarge& e) {
    SetStatus(kImgErrTooLarge, e.what());
  } catch (const std::bad_alloc&) {
    SetStatus(kImgErrNoMemory, "Out of memory");
  } catch (const std::exception& e) {
    SetStatus(kImgErrBadData, e.what());
  } catch (...) {
    SetStatus(kImgErrBadData, "Unknown failure");
  }
  return fallback;
}

// The image behind a handle, or an EImgError for an empty one.
const ImgImage& Need(const ImgHandle& h);
ImgImage& Need(ImgHandle& h);

// A new handle holding pixels, keeping the source's format name.
ImgHandle MakeResult(const ImgImage& source, PixelStore pixels);

// Largest side of a picture the operations make (per-column tables stay small).
constexpr int64_t kMaxSide = int64_t{1} << 20;

// PixelStore::Allocate with the side limit and imglib's status codes.
inline void AllocatePixels(PixelStore& p, int64_t width, int64_t height, int bits) {
  if (width <= 0 || height <= 0) throw EImgError(kImgErrArgument, "Picture dimensions must be positive");
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t bytes = stride * static_cast<uint64_t>(height);
  if (width > kMaxSide || height > kMaxSide || bytes > kMaxPixelBytes)
    throw EImgError(kImgErrTooLarge, "Picture too large: " + std::to_string(width) + " x " +
                                         std::to_string(height) + " pixels");
  p.Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height), bits);
}

// Checks a store's fields against each other and pads its palette to 2^bits.
void NormalisePixels(PixelStore& pixels);

bool IsGrayPalette(const std::vector<TRGBQuad>& palette);

// Palette index of pixel x in a 1, 4 or 8-bit row.
inline unsigned IndexAt(const uint8_t* row, int bits, int32_t x) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

inline void SetIndexAt(uint8_t* row, int bits, int32_t x, unsigned index) {
  switch (bits) {
    case 1: {
      const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = index ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
      break;
    }
    case 4:
      if (x & 1)
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0u) | (index & 0x0Fu));
      else
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0Fu) | ((index & 0x0Fu) << 4));
      break;
    default: row[x] = static_cast<uint8_t>(index);
  }
}

// The grey level of the system: (30 R + 60 G + 10 B) div 100.
inline uint8_t GrayOf(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint8_t>((30 * r + 60 * g + 10 * b) / 100);
}

// Expands one row of a palette picture to blue, green, red bytes.
void ExpandRowToBgr(const PixelStore& src, int32_t y, uint8_t* out);

// The whole picture as 24 bits (a copy for palette pictures).
PixelStore ToBgr24(const PixelStore& src);

// Calls body(begin, end) on bands of [0, rows) on up to hardware_concurrency
// threads when the work (rows x cost per row) is large enough to pay for them.
// Bodies must write disjoint rows so the result does not depend on banding.
template <typename Body>
void ParallelRows(int32_t rows, uint64_t costPerRow, Body&& body) {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  const uint64_t total = costPerRow * static_cast<uint64_t>(rows > 0 ? rows : 0);
  constexpr uint64_t kMinWorkPerThread = 1u << 18;
  threads = static_cast<unsigned>(std::min<uint64_t>(threads, std::max<uint64_t>(1, total / kMinWorkPerThread)));
  threads = std::min<unsigned>(threads, static_cast<unsigned>(std::max(rows, 1)));
  if (threads <= 1) {
    body(0, rows);
    return;
  }
  std::vector<std::thread> pool;
  std::exception_ptr failure;
  std::mutex failureLock;
  pool.reserve(threads - 1);
  auto run = [&](int32_t begin, int32_t end) {
    try {
      body(begin, end);
    } catch (...) {
      std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  for (unsigned t = 1; t < threads; ++t) {
    const int32_t begin = static_cast<int32_t>(static_cast<int64_t>(rows) * t / threads);
    const int32_t end = static_cast<int32_t>(static_cast<int64_t>(rows) * (t + 1) / threads);
    pool.emplace_back(run, begin, end);
  }
  run(0, static_cast<int32_t>(rows / threads));
  for (auto& th : pool) th.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace imglib
}  // namespace kelvra
