#include "imaging/dib_palette.h"

#include <algorithm>

#include "imaging/byte_order.h"

namespace kelvra {

namespace {

TRGBQuad Rgb(uint8_t r, uint8_t g, uint8_t b) { return TRGBQuad{b, g, r, 0}; }

// The VGA registers hold 6-bit levels; replicating the top bits into the bottom
// ((v << 2) | (v >> 4)) maps 0..63 onto 0..255 and gives exactly the grey ramp
// 0, 20, 32, 44, ... 227, 255 of entries 16-31 (rounding v * 255 / 63 would give 45 and 202).
uint8_t Vga6To8(int v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

const std::array<TRGBQuad, 16> kVga16 = {
    Rgb(0, 0, 0),       Rgb(0, 0, 170),     Rgb(0, 170, 0),    Rgb(0, 170, 170),
    Rgb(170, 0, 0),     Rgb(170, 0, 170),   Rgb(170, 85, 0),   Rgb(170, 170, 170),
    Rgb(85, 85, 85),    Rgb(85, 85, 255),   Rgb(85, 255, 85),  Rgb(85, 255, 255),
    Rgb(255, 85, 85),   Rgb(255, 85, 255),  Rgb(255, 255, 85), Rgb(255, 255, 255)};

const int kVgaGrayRamp6[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The nine blocks of 24 hues of the VGA default palette: high, medium and low
// intensity, each at high, moderate and low saturation. Each row gives the five
// 6-bit levels from the block's minimum to its maximum.
const int kVgaHueLevels6[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// One block: round the colour wheel from blue through magenta, red, yellow, green
// and cyan, moving one component a step at a time.
void AppendHueBlock(const int (&level6)[5], std::vector<TRGBQuad>& out) {
  const int* lv = level6;
  const int lo = lv[0], hi = lv[4];
  auto add = [&](int r, int g, int b) { out.push_back(Rgb(Vga6To8(r), Vga6To8(g), Vga6To8(b))); };
  for (int k = 0; k < 4; ++k) add(lv[k], lo, hi);      // red rises
  for (int k = 0; k < 4; ++k) add(hi, lo, lv[4 - k]);  // blue falls
  for (int k = 0; k < 4; ++k) add(hi, lv[k], lo);      // green rises
  for (int k = 0; k < 4; ++k) add(lv[4 - k], hi, lo);  // red falls
  for (int k = 0; k < 4; ++k) add(lo, hi, lv[k]);      // blue rises
  for (int k = 0; k < 4; ++k) add(lo, lv[4 - k], hi);  // green falls
}

std::array<TPaletteRecord, 5> BuildDefaultPalettes() {
  std::array<TPaletteRecord, 5> p{};

  p[dfBlackWhite].Count = 2;
  p[dfBlackWhite].Entries[1] = Rgb(255, 255, 255);

  p[dfGray16].Count = 16;
  for (int i = 0; i < 16; ++i) {
    const auto v = static_cast<uint8_t>(i * 17);
    p[dfGray16].Entries[i] = Rgb(v, v, v);
  }

  p[dfGray256].Count = 256;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    p[dfGray256].Entries[i] = Rgb(v, v, v);
  }

  p[dfColor16].Count = 16;
  std::copy(kVga16.begin(), kVga16.end(), p[dfColor16].Entries.begin());

  std::vector<TRGBQuad> vga(kVga16.begin(), kVga16.end());
  for (int v : kVgaGrayRamp6) vga.push_back(Rgb(Vga6To8(v), Vga6To8(v), Vga6To8(v)));
  for (const auto& block : kVgaHueLevels6) AppendHueBlock(block, vga);
  vga.resize(256);  // 248-255 black
  p[dfColor256].Count = 256;
  std::copy(vga.begin(), vga.end(), p[dfColor256].Entries.begin());
  return p;
}

}  // namespace

const char* DibFormatName(TDibFormat format) {
  static const char* const kNames[] = {"B/W",        "4bpp gray",  "8bpp gray",
                                       "4bpp color", "8bpp color", "24bpp color"};
  return IsValidDibFormat(format) ? kNames[format] : "";
}

int DibFormatBits(TDibFormat format) {
  static const int kBits[] = {1, 4, 8, 4, 8, 24};
  return IsValidDibFormat(format) ? kBits[format] : 0;
}

TPaletteRecord TPaletteRecord::FromEntries(std::span<const TRGBQuad> entries) {
  TPaletteRecord r;
  const size_t n = std::min(entries.size(), kMaxEntries);
  std::copy_n(entries.begin(), n, r.Entries.begin());
  r.Count = static_cast<uint16_t>(n);
  return r;
}

std::vector<uint8_t> TPaletteRecord::Serialize() const {
  const auto used = Used();
  std::vector<uint8_t> out(4 + 4 * used.size());
  PutLE16(out.data(), Version);
  PutLE16(out.data() + 2, static_cast<uint16_t>(used.size()));
  uint8_t* p = out.data() + 4;
  for (const TRGBQuad& q : used) {
    *p++ = q.Blue;
    *p++ = q.Green;
    *p++ = q.Red;
    *p++ = q.Reserved;
  }
  return out;
}

std::optional<TPaletteRecord> TPaletteRecord::Deserialize(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return std::nullopt;
  TPaletteRecord r;
  r.Version = GetLE16(bytes.data());
  r.Count = GetLE16(bytes.data() + 2);
  if (r.Count > kMaxEntries || bytes.size() - 4 < size_t{4} * r.Count) return std::nullopt;
  const uint8_t* p = bytes.data() + 4;
  for (size_t i = 0; i < r.Count; ++i, p += 4) r.Entries[i] = TRGBQuad{p[0], p[1], p[2], p[3]};
  return r;
}

const TPaletteRecord& DefaultPalette(TDibFormat format) {
  static const std::array<TPaletteRecord, 5> kPalettes = BuildDefaultPalettes();
  static const TPaletteRecord kNone{};
  return IsPaletteFormat(format) ? kPalettes[format] : kNone;
}

}  // namespace kelvra
