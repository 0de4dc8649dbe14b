// Small JPEG files with EXIF blocks and comments, built byte by byte for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace kelvra::test {

using TBytes = std::vector<uint8_t>;

inline TBytes Text(std::string_view s) { return TBytes(s.begin(), s.end()); }

inline TBytes Join(std::initializer_list<TBytes> parts) {
  TBytes out;
  for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline const TBytes kSoi{0xFF, 0xD8};
inline const TBytes kEoi{0xFF, 0xD9};

// FF code, the big-endian length (payload + 2), the payload.
inline TBytes Segment(uint8_t code, const TBytes& payload) {
  const size_t length = payload.size() + 2;
  return Join({{0xFF, code, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)}, payload});
}

inline TBytes Jfif() { return Segment(0xE0, Join({Text("JFIF"), {0, 1, 1, 0, 0, 1, 0, 1, 0, 0}})); }
inline TBytes Comment(std::string_view text) { return Segment(0xFE, Text(text)); }

// One directory entry. A value of up to 4 bytes sits in the entry's field (padded with
// zeros); a longer one goes after the directories and the field holds its offset. Tag
// 0x8769 with no value points at the EXIF sub-directory. Value bytes are in file order.
struct TTestEntry {
  uint16_t Tag = 0, Type = 0;
  uint32_t Count = 0;
  TBytes Value;
};

// The TIFF structure of an EXIF block: header, first directory, sub-directory, data.
inline TBytes TiffBytes(bool little, const std::vector<TTestEntry>& main, const std::vector<TTestEntry>& exif = {}) {
  TBytes out;
  auto u16 = [&](uint32_t v) {
    little ? out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}) : out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
  };
  auto u32 = [&](uint32_t v) {
    little ? out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)})
           : out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
  };
  const uint32_t ifd0 = 8;
  const uint32_t sub = ifd0 + 2 + 12 * static_cast<uint32_t>(main.size()) + 4;
  uint32_t data = sub + (exif.empty() ? 0 : 2 + 12 * static_cast<uint32_t>(exif.size()) + 4);
  TBytes dataArea;
  out.insert(out.end(), little ? std::initializer_list<uint8_t>{'I', 'I'} : std::initializer_list<uint8_t>{'M', 'M'});
  u16(42);
  u32(ifd0);
  auto directory = [&](const std::vector<TTestEntry>& entries) {
    u16(static_cast<uint32_t>(entries.size()));
    for (const TTestEntry& e : entries) {
      u16(e.Tag);
      u16(e.Type);
      u32(e.Count);
      if (e.Tag == 0x8769 && e.Value.empty()) {
        u32(sub);
      } else if (e.Value.size() <= 4) {
        TBytes field = e.Value;
        field.resize(4, 0);
        out.insert(out.end(), field.begin(), field.end());
      } else {
        u32(data + static_cast<uint32_t>(dataArea.size()));
        dataArea.insert(dataArea.end(), e.Value.begin(), e.Value.end());
      }
    }
    u32(0);
  };
  directory(main);
  if (!exif.empty()) directory(exif);
  out.insert(out.end(), dataArea.begin(), dataArea.end());
  return out;
}

inline TBytes ExifSegment(const TBytes& tiff) { return Segment(0xE1, Join({Text(std::string_view("Exif\0\0", 6)), tiff})); }

// The tables, frame header, scan header and a little compressed data of a JPEG, with a
// stuffed byte and a restart marker inside the data.
inline TBytes PictureBody() {
  return Join({Segment(0xDB, TBytes(65, 1)), Segment(0xC0, {8, 0, 8, 0, 8, 1, 1, 0x11, 0}),
               Segment(0xC4, TBytes(20, 2)), Segment(0xDD, {0, 4}), Segment(0xDA, {1, 1, 0, 0, 63, 0}),
               {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD0, 0x78, 0xFF, 0xFF, 0xD1, 0x9A}});
}

}  // namespace kelvra::test
