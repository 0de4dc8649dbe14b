// Synthetic Photo CD image packs and DCX files built in the tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/byte_order.h"
#include "imaging/codecs/pcx_graphic.h"

namespace kelvra::test {

struct Ycc {
  uint8_t Y = 0, C1 = 156, C2 = 137;
};

// What goes into a synthetic image pack. Each step is filled with four quadrants
// (top-left, top-right, bottom-left, bottom-right in stored, landscape order).
struct PcdLayout {
  Ycc Quadrants[4];
  uint8_t Attributes = 0;  // low two bits: rotation
  uint8_t Version = 1;
  uint8_t Medium = 0;
  std::string ProductType, Scanner, Photofinisher, RightsFile;
  uint8_t CopyrightStatus = 0xFF;
  bool PhotofinisherUnset = false;  // field filled with 0xFF
};

// The layout as the format describes it: 2048-byte sectors, the header in sector 1,
// Base/16, Base/4 and Base at sectors 4, 23 and 96, each as two luma rows followed
// by one half-width row of each chroma component.
inline constexpr size_t kPcdSector = 0x800;
struct PcdStepPlace {
  size_t Sector;
  int W, H;
};
inline constexpr PcdStepPlace kPcdPlaces[3] = {{4, 192, 128}, {23, 384, 256}, {96, 768, 512}};

inline size_t PcdStepEnd(int step) {
  const PcdStepPlace& s = kPcdPlaces[step];
  return s.Sector * kPcdSector + static_cast<size_t>(s.W) * s.H * 3 / 2;
}

inline void PutText(std::vector<uint8_t>& b, size_t at, const std::string& text) {
  std::memcpy(b.data() + at, text.data(), text.size());
}

inline std::vector<uint8_t> MakePcd(const PcdLayout& layout) {
  std::vector<uint8_t> b(PcdStepEnd(2), 0);
  const size_t ipi = kPcdSector;
  PutText(b, ipi, "PCD_IPI");
  b[ipi + 7] = layout.Version;
  b[ipi + 21] = layout.Medium;
  PutText(b, ipi + 22, layout.ProductType);
  PutText(b, ipi + 62, layout.Scanner);
  if (layout.PhotofinisherUnset)
    std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(ipi + 165), 60, 0xFF);
  else
    PutText(b, ipi + 165, layout.Photofinisher);
  b[ipi + 331] = layout.CopyrightStatus;
  PutText(b, ipi + 332, layout.RightsFile);
  b[ipi + 0x602] = layout.Attributes;
  for (const PcdStepPlace& s : kPcdPlaces) {
    uint8_t* p = b.data() + s.Sector * kPcdSector;
    auto quadrant = [&](int x, int y) { return layout.Quadrants[(y >= s.H / 2 ? 2 : 0) + (x >= s.W / 2 ? 1 : 0)]; };
    for (int pair = 0; pair < s.H / 2; ++pair) {
      for (int half = 0; half < 2; ++half)
        for (int x = 0; x < s.W; ++x) *p++ = quadrant(x, 2 * pair + half).Y;
      for (int x = 0; x < s.W; x += 2) *p++ = quadrant(x, 2 * pair).C1;
      for (int x = 0; x < s.W; x += 2) *p++ = quadrant(x, 2 * pair).C2;
    }
  }
  return b;
}

inline std::vector<uint8_t> PcxBytes(const TDibGraphic& picture) {
  TPcxGraphic pcx;
  pcx.Assign(&picture);
  TMemoryStream out;
  pcx.SaveToStream(out);
  return out.TakeBytes();
}

// A DCX file with the usual full table (1024 entries, 4100 bytes) followed by the pages.
// offsets, when given, replaces the table's entries (a 0 is still written after them).
inline std::vector<uint8_t> MakeDcx(const std::vector<std::vector<uint8_t>>& pages,
                                    const std::vector<uint32_t>& offsets = {}) {
  std::vector<uint8_t> b(4 + 4 * 1024, 0);
  PutLE32(b.data(), 987654321);
  std::vector<uint32_t> table;
  for (const auto& page : pages) {
    table.push_back(static_cast<uint32_t>(b.size()));
    b.insert(b.end(), page.begin(), page.end());
  }
  if (!offsets.empty()) table = offsets;
  for (size_t i = 0; i < table.size(); ++i) PutLE32(b.data() + 4 + 4 * i, table[i]);
  return b;
}

}  // namespace kelvra::test
