// Field reads for the GIF, PSD and icon readers: every short read is the stream's own
// read error, and sizes taken from a file are checked against what the stream holds
// before anything is allocated for them.
#pragma once

#include <cstdint>

#include "imaging/bitmap.h"
#include "imaging/stream.h"

namespace kelvra {

inline uint8_t ReadU8(TStream& s) {
  uint8_t b = 0;
  s.ReadExact(&b, 1);
  return b;
}

inline uint16_t ReadLE16(TStream& s) {
  uint8_t b[2];
  s.ReadExact(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint16_t ReadBE16(TStream& s) {
  uint8_t b[2];
  s.ReadExact(b, 2);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

inline uint32_t ReadBE32(TStream& s) {
  uint8_t b[4];
  s.ReadExact(b, 4);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

inline uint64_t BytesLeft(TStream& s) {
  const uint64_t pos = s.Position(), size = s.Size();
  return pos < size ? size - pos : 0;
}

// The stream's read error when fewer than count bytes remain.
inline void NeedBytes(TStream& s, uint64_t count) {
  if (BytesLeft(s) < count) throw EStreamError("Stream read error");
}

inline void SkipBytes(TStream& s, uint64_t count) { s.Seek(static_cast<int64_t>(count), TSeekOrigin::soCurrent); }

// The first count bytes at the position, which is kept; false when fewer than minLeft
// bytes remain.
inline bool PeekBytes(TStream& s, uint8_t* buffer, size_t count, uint64_t minLeft) {
  const uint64_t pos = s.Position();
  if (BytesLeft(s) < minLeft) return false;
  const size_t got = s.Read(buffer, count);
  s.SetPosition(pos);
  return got == count;
}

// Points a reader's stream field at the stream being read and clears it however the
// read ends (the stream is not owned).
class TStreamBinding {
 public:
  TStreamBinding(TStream*& slot, TStream& stream) : slot_(slot) { slot_ = &stream; }
  ~TStreamBinding() { slot_ = nullptr; }
  TStreamBinding(const TStreamBinding&) = delete;
  TStreamBinding& operator=(const TStreamBinding&) = delete;

 private:
  TStream*& slot_;
};

// Empties a reader's bitmap and gives it format with that depth's default palette, so
// nothing of an earlier picture survives into the next.
inline void ResetBitmap(TBitmap& bitmap, TPixelFormat format) {
  bitmap.SetSize(0, 0);
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetPixelFormat(format);
}

}  // namespace kelvra
