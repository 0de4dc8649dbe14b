#include "imaging/codecs/gif_graphic.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/byte_order.h"
#include "imaging/codecs/gif_lzw.h"
#include "imaging/codecs/reader_stream.h"
#include "imaging/corvane_error.h"

namespace kelvra {

namespace {

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImageDescriptor = 0x2C;
constexpr uint8_t kTrailer = 0x3B;

struct TGifFrame {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

bool IsGifSignature(const uint8_t* b) {
  return std::toupper(b[0]) == 'G' && std::toupper(b[1]) == 'I' && std::toupper(b[2]) == 'F';
}

void SkipSubBlocks(TStream& s) {
  for (uint8_t len = ReadU8(s); len != 0; len = ReadU8(s)) SkipBytes(s, len);
}

// Passes over extensions (and any stray byte) up to an image descriptor or the trailer,
// and returns which of the two was met.
uint8_t SkipExtensions(TStream& s) {
  for (;;) {
    const uint8_t b = ReadU8(s);
    if (b == kImageDescriptor || b == kTrailer) return b;
    if (b != kExtension) continue;
    switch (ReadU8(s)) {
      case 0x01:  // plain text: a header block, then sub-blocks
        SkipBytes(s, ReadU8(s));
        SkipSubBlocks(s);
        break;
      case 0xF9:  // graphic control: one block and its terminator
        SkipBytes(s, ReadU8(s) + 1u);
        break;
      case 0xFE:
      case 0xFF: SkipSubBlocks(s); break;
      default: break;
    }
  }
}

// A colour table of 2^(sizeField + 1) red, green, blue entries.
std::vector<TRGBQuad> ReadColorTable(TStream& s, int sizeField) {
  const size_t count = size_t{2} << (sizeField & 7);
  std::vector<uint8_t> rgb(3 * count);
  s.ReadExact(rgb.data(), rgb.size());
  std::vector<TRGBQuad> entries(count);
  for (size_t i = 0; i < count; ++i) entries[i] = TRGBQuad{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
  return entries;
}

// The decoded row that lands on each picture row of an interlaced image: passes take
// rows 0, 8, 16, ..., then 4, 12, ..., then 2, 6, ..., then 1, 3, 5, ...
std::vector<int32_t> InterlacedRows(int32_t height) {
  std::vector<int32_t> rows;
  rows.reserve(static_cast<size_t>(height));
  constexpr int32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int32_t y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

// An image's rectangle on the screen; a side of 0 takes the screen's (early writers).
TGifFrame FrameOf(const uint8_t* descriptor, uint16_t screenWidth, uint16_t screenHeight) {
  const uint16_t w = GetLE16(descriptor + 4), h = GetLE16(descriptor + 6);
  return {GetLE16(descriptor), GetLE16(descriptor + 2), w ? w : screenWidth, h ? h : screenHeight};
}

size_t NearestEntry(const std::vector<TRGBQuad>& palette, const TRGBQuad& colour) {
  size_t best = 0;
  int bestDistance = 1 << 30;
  for (size_t i = 0; i < palette.size(); ++i) {
    const TRGBQuad& q = palette[i];
    const int distance =
        std::abs(q.Red - colour.Red) + std::abs(q.Green - colour.Green) + std::abs(q.Blue - colour.Blue);
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

}  // namespace

bool TGIFGraphic::IsValidStream(TStream& stream) {
  uint8_t b[3];
  return PeekBytes(stream, b, sizeof b, 23) && IsGifSignature(b);
}

bool TGIFGraphic::ReadImageInfo(TStream& stream, int) {
  ClearImageInfo();
  try {
    uint8_t sig[6];
    stream.ReadExact(sig, 6);
    if (!IsGifSignature(sig) || !std::isdigit(sig[3]) || !std::isdigit(sig[4])) return false;
    const uint16_t screenWidth = ReadLE16(stream), screenHeight = ReadLE16(stream);
    uint8_t screen[3];
    stream.ReadExact(screen, 3);
    int bits = 8;
    if (screen[0] & 0x80) {
      bits = (screen[0] & 7) + 1;
      SkipBytes(stream, 3u << bits);
    }
    TGifFrame frame;
    bool interlaced = false, local = false;
    if (SkipExtensions(stream) == kImageDescriptor) {
      uint8_t d[9];
      stream.ReadExact(d, 9);
      frame = FrameOf(d, screenWidth, screenHeight);
      interlaced = (d[8] & 0x40) != 0;
      local = (d[8] & 0x80) != 0;
      if (local) bits = (d[8] & 7) + 1;
    }
    TGraphicXInfo& info = MutableInfo();
    info.Version = static_cast<uint32_t>((sig[3] - '0') * 10 + (sig[4] - '0'));
    info.ColorKind = 1;
    info.SamplesPerPixel = 1;
    info.BitsPerSample = static_cast<uint8_t>(bits);
    info.BitsPerPixel = static_cast<uint8_t>(bits);
    info.Compression = 4;
    // The picture is the logical screen; a screen side of 0 reaches the first image's far edge.
    info.Width = screenWidth ? screenWidth : frame.left + frame.width;
    info.Height = screenHeight ? screenHeight : frame.top + frame.height;
    info.Interlaced = interlaced;
    info.LocalPalette = local;
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

void TGIFGraphic::LoadFromStream(TStream& stream) {
  try {
    Load(stream);
  } catch (const EStreamError& e) {
    throw EStreamError(std::string(e.what()) + "\nThe GIF file ends before its first picture does");
  }
}

void TGIFGraphic::Load(TStream& stream) {
  ResetBitmap(*this, pf8bit);
  const uint64_t start = stream.Position();
  imageStart_ = start;
  TStreamBinding binding(stream_, stream);
  if (!ReadImageInfo(stream, 0)) throw EInvalidGraphic(std::string(kInvalidImageFormat));
  stream.SetPosition(start + 6);

  uint8_t screen[7];
  stream.ReadExact(screen, 7);
  std::vector<TRGBQuad> global;
  if (screen[4] & 0x80) {
    global = ReadColorTable(stream, screen[4] & 7);
    SetPalette(global);
  }
  if (SkipExtensions(stream) != kImageDescriptor) return;
  uint8_t d[9];
  stream.ReadExact(d, 9);
  if (d[8] & 0x80) SetPalette(ReadColorTable(stream, d[8] & 7));
  if (HeaderOnly) return;

  // Sides come from 16-bit fields, so the pixel store's own cap is the only one needed.
  const auto width = static_cast<int32_t>(Info().Width), height = static_cast<int32_t>(Info().Height);
  SetSize(width, height);
  if (Empty()) return;
  const TGifFrame frame = FrameOf(d, GetLE16(screen), GetLE16(screen + 2));
  if (frame.left > 0 || frame.top > 0 || frame.left + frame.width < width || frame.top + frame.height < height)
    FillUncovered(global, screen[5]);

  const uint8_t minCodeSize = ReadU8(stream);
  if (minCodeSize > 11) throw EInvalidGraphic(std::string(kInvalidImageFormat));
  std::vector<uint8_t> data;
  for (uint8_t len = ReadU8(stream); len != 0; len = ReadU8(stream)) {
    const size_t at = data.size();
    data.resize(at + len);
    stream.ReadExact(data.data() + at, len);
  }
  if (frame.width == 0 || frame.height == 0) return;

  // The rows of a non-interlaced image that fall below the screen are not decoded.
  const bool interlaced = Info().Interlaced != 0;
  const int32_t rows = interlaced ? frame.height : std::clamp(height - frame.top, 0, frame.height);
  const auto w = static_cast<size_t>(frame.width);
  if (w * static_cast<uint64_t>(rows) > kMaxPixelBytes)
    throw EPictureTooLarge("Picture too large: " + std::to_string(frame.width) + " x " +
                           std::to_string(frame.height) + " pixels at 8 bits needs more than 2 GiB");
  std::vector<uint8_t> pixels(w * static_cast<size_t>(rows));
  DecodeGifLzw(data, minCodeSize, pixels);
  const std::vector<int32_t> order = interlaced ? InterlacedRows(frame.height) : std::vector<int32_t>{};
  // The part of the image that lies on the screen.
  const int32_t visible = std::min(frame.width, width - frame.left);
  if (visible <= 0) return;
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t y = frame.top + (interlaced ? order[static_cast<size_t>(i)] : i);
    if (y < height)
      std::memcpy(ScanLine(y) + frame.left, pixels.data() + static_cast<size_t>(i) * w, static_cast<size_t>(visible));
  }
}

// Screen pixels no image covers take the background colour of the screen descriptor
// (black without a global table), as an entry of the palette in use.
void TGIFGraphic::FillUncovered(const std::vector<TRGBQuad>& global, uint8_t backgroundIndex) {
  const TRGBQuad colour = backgroundIndex < global.size() ? global[backgroundIndex] : TRGBQuad{0, 0, 0, 0};
  std::vector<TRGBQuad> palette = Palette();
  const auto same = [&](const TRGBQuad& q) {
    return q.Blue == colour.Blue && q.Green == colour.Green && q.Red == colour.Red;
  };
  size_t index = std::find_if(palette.begin(), palette.end(), same) - palette.begin();
  if (index == palette.size()) {
    if (palette.size() < 256) {
      palette.push_back(colour);
      SetPalette(palette);
    } else {
      index = NearestEntry(palette, colour);
    }
  }
  const auto value = static_cast<uint8_t>(index);
  for (int32_t y = 0; y < Height(); ++y) std::memset(ScanLine(y), value, static_cast<size_t>(Width()));
}

}  // namespace kelvra
