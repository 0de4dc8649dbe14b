// Tiny GIF, PSD and icon writers for the reader tests: each builds a file field by
// field so a test can put any value, right or hostile, in any place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kelvra::test {

using ByteVec = std::vector<uint8_t>;

// A file of tests/fixtures, e.g. "gif/formula-80x80.gif"; empty when it is missing.
inline ByteVec ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KELVRA_FIXTURES) + "/" + name, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutLE16(ByteVec& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void PutLE32(ByteVec& v, uint32_t x) {
  PutLE16(v, x & 0xFFFF);
  PutLE16(v, x >> 16);
}
inline void PutBE16(ByteVec& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}
inline void PutBE32(ByteVec& v, uint32_t x) {
  PutBE16(v, x >> 16);
  PutBE16(v, x & 0xFFFF);
}

// ---- GIF --------------------------------------------------------------------

// Packs codes least significant bit first at the widths a GIF decoder reads them:
// the width grows when the entry just added is the last of the width, and stays at
// 12 bits once 4096 entries are in the table.
inline ByteVec PackGifCodes(const std::vector<int>& codes, int minCodeSize) {
  const int clear = 1 << minCodeSize;
  int width = minCodeSize + 1, nextFree = clear + 2;
  bool first = true;
  ByteVec out;
  uint32_t bits = 0;
  int count = 0;
  for (int code : codes) {
    bits |= static_cast<uint32_t>(code) << count;
    count += width;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
    if (code == clear) {
      width = minCodeSize + 1, nextFree = clear + 2, first = true;
    } else if (!first && nextFree < 4096) {
      if (nextFree == (1 << width) - 1 && width < 12) ++width;
      ++nextFree;
    } else {
      first = false;
    }
  }
  if (count > 0) out.push_back(static_cast<uint8_t>(bits));
  return out;
}

// Plain LZW codes of pixels, starting with a clear and ending with the end code.
// When the table fills, the encoder clears it, or with deferClear keeps sending codes
// from the full table without a clear.
inline std::vector<int> GifLzwCodes(const ByteVec& pixels, int minCodeSize, bool deferClear = false) {
  const int clear = 1 << minCodeSize;
  std::vector<int> codes{clear};
  std::map<std::pair<int, uint8_t>, int> table;
  int nextFree = clear + 2;
  int w = -1;
  for (uint8_t p : pixels) {
    if (w < 0) {
      w = p;
      continue;
    }
    if (auto it = table.find({w, p}); it != table.end()) {
      w = it->second;
      continue;
    }
    codes.push_back(w);
    if (nextFree < 4096) {
      table[{w, p}] = nextFree++;
    } else if (!deferClear) {
      codes.push_back(clear);
      table.clear();
      nextFree = clear + 2;
    }
    w = p;
  }
  if (w >= 0) codes.push_back(w);
  codes.push_back(clear + 1);
  return codes;
}

// Data sub-blocks of at most 255 bytes and the 0 length that ends them.
inline ByteVec GifSubBlocks(const ByteVec& data) {
  ByteVec out;
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
               data.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  out.push_back(0);
  return out;
}

struct GifRgb {
  uint8_t r, g, b;
};

// A colour table whose entries all differ: entry i is (i, 255 - i, 3 i).
inline std::vector<GifRgb> GifTable(int sizeField) {
  std::vector<GifRgb> t;
  for (int i = 0; i < (2 << sizeField); ++i)
    t.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(3 * i)});
  return t;
}

struct GifFile {
  std::string signature = "GIF89a";
  uint16_t screenWidth = 0, screenHeight = 0;
  int globalSize = -1;  // size field of the global table; -1 for none
  ByteVec extensions;   // written between the global table and the image
  uint8_t background = 0;  // background colour index of the screen descriptor
  bool hasImage = true;
  uint16_t left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int localSize = -1;  // size field of a local table (entries (i, i, i)); -1 for none
  int minCodeSize = 8;
  ByteVec lzw;  // the image data before it is cut into sub-blocks

  ByteVec Build() const {
    ByteVec v(signature.begin(), signature.end());
    PutLE16(v, screenWidth);
    PutLE16(v, screenHeight);
    v.push_back(static_cast<uint8_t>(globalSize >= 0 ? 0x80 | globalSize : 0));
    v.push_back(background);
    v.push_back(0);
    if (globalSize >= 0)
      for (const auto& c : GifTable(globalSize)) v.insert(v.end(), {c.r, c.g, c.b});
    v.insert(v.end(), extensions.begin(), extensions.end());
    if (hasImage) {
      v.push_back(0x2C);
      PutLE16(v, left);
      PutLE16(v, top);
      PutLE16(v, width);
      PutLE16(v, height);
      v.push_back(static_cast<uint8_t>((interlaced ? 0x40 : 0) | (localSize >= 0 ? 0x80 | localSize : 0)));
      if (localSize >= 0)
        for (int i = 0; i < (2 << localSize); ++i) v.insert(v.end(), 3, static_cast<uint8_t>(i));
      v.push_back(static_cast<uint8_t>(minCodeSize));
      const ByteVec blocks = GifSubBlocks(lzw);
      v.insert(v.end(), blocks.begin(), blocks.end());
    }
    v.push_back(0x3B);
    return v;
  }
};

// ---- PSD --------------------------------------------------------------------

// PackBits with runs of 3 or more as repeats and everything else as literals.
inline ByteVec PackBitsEncode(const ByteVec& row) {
  ByteVec out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && row[i + run] == row[i] && run < 128) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t n = 0;
    while (i + n < row.size() && n < 128 &&
           !(i + n + 2 < row.size() && row[i + n] == row[i + n + 1] && row[i + n] == row[i + n + 2]))
      ++n;
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(i),
               row.begin() + static_cast<std::ptrdiff_t>(i + n));
    i += n;
  }
  return out;
}

struct PsdFile {
  uint16_t mode = 3;  // 1 grey, 2 indexed, 3 RGB, 4 CMYK, 9 Lab, ...
  uint16_t depth = 8;
  uint32_t width = 0, height = 0;
  std::vector<ByteVec> channels;  // each height rows of width x depth / 8 bytes
  uint16_t channelCount = 0;      // 0: channels.size()
  ByteVec modeData;
  ByteVec resources = {1, 2, 3};  // skipped by the reader
  bool rle = false;

  ByteVec Build() const {
    ByteVec v = {'8', 'B', 'P', 'S'};
    PutBE16(v, 1);
    v.insert(v.end(), 6, 0);
    PutBE16(v, channelCount ? channelCount : static_cast<uint32_t>(channels.size()));
    PutBE32(v, height);
    PutBE32(v, width);
    PutBE16(v, depth);
    PutBE16(v, mode);
    PutBE32(v, static_cast<uint32_t>(modeData.size()));
    v.insert(v.end(), modeData.begin(), modeData.end());
    PutBE32(v, static_cast<uint32_t>(resources.size()));
    v.insert(v.end(), resources.begin(), resources.end());
    PutBE32(v, 0);  // layer and mask information
    PutBE16(v, rle ? 1 : 0);
    if (!rle) {
      for (const auto& c : channels) v.insert(v.end(), c.begin(), c.end());
      return v;
    }
    const size_t rowBytes = width * depth / 8;
    ByteVec data;
    for (const auto& c : channels)
      for (uint32_t y = 0; y < height; ++y) {
        const ByteVec packed = PackBitsEncode(ByteVec(c.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                                                      c.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes)));
        PutBE16(v, static_cast<uint32_t>(packed.size()));
        data.insert(data.end(), packed.begin(), packed.end());
      }
    v.insert(v.end(), data.begin(), data.end());
    return v;
  }
};

// ---- Icons --------------------------------------------------------------------

struct IconImage {
  int width = 0, height = 0, bits = 24;
  std::vector<GifRgb> colors;  // colour table of 1, 4 and 8 bits (written blue first)
  // Top-down: an index for 1, 4 and 8 bits, 0xRRGGBB for 24, 0xAARRGGBB for 32.
  std::vector<uint32_t> pixels;
  std::vector<bool> transparent;  // AND mask, top-down; empty: all opaque
  uint32_t compression = 0;
};

inline ByteVec BuildIcon(const std::vector<IconImage>& images) {
  ByteVec v;
  PutLE16(v, 0);
  PutLE16(v, 1);
  PutLE16(v, static_cast<uint32_t>(images.size()));
  std::vector<ByteVec> bodies;
  for (const auto& im : images) {
    ByteVec b;
    PutLE32(b, 40);
    PutLE32(b, static_cast<uint32_t>(im.width));
    PutLE32(b, static_cast<uint32_t>(2 * im.height));
    PutLE16(b, 1);
    PutLE16(b, static_cast<uint32_t>(im.bits));
    PutLE32(b, im.compression);
    b.insert(b.end(), 12, 0);
    PutLE32(b, static_cast<uint32_t>(im.colors.size()));
    PutLE32(b, 0);
    for (const auto& c : im.colors) b.insert(b.end(), {c.b, c.g, c.r, 0});
    const size_t stride = ((static_cast<size_t>(im.width) * im.bits + 31) / 32) * 4;
    const size_t maskStride = ((static_cast<size_t>(im.width) + 31) / 32) * 4;
    ByteVec rows(stride * im.height), mask(maskStride * im.height);
    for (int y = 0; y < im.height; ++y) {
      uint8_t* row = rows.data() + (im.height - 1 - y) * stride;
      uint8_t* m = mask.data() + (im.height - 1 - y) * maskStride;
      for (int x = 0; x < im.width; ++x) {
        const uint32_t p = im.pixels[static_cast<size_t>(y * im.width + x)];
        switch (im.bits) {
          case 1: row[x / 8] |= static_cast<uint8_t>((p & 1) << (7 - x % 8)); break;
          case 4: row[x / 2] |= static_cast<uint8_t>((p & 15) << (x % 2 ? 0 : 4)); break;
          case 8: row[x] = static_cast<uint8_t>(p); break;
          default:
            for (int k = 0; k < im.bits / 8; ++k) row[x * im.bits / 8 + k] = static_cast<uint8_t>(p >> (8 * k));
        }
        if (!im.transparent.empty() && im.transparent[static_cast<size_t>(y * im.width + x)])
          m[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    b.insert(b.end(), rows.begin(), rows.end());
    b.insert(b.end(), mask.begin(), mask.end());
    bodies.push_back(std::move(b));
  }
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    v.push_back(static_cast<uint8_t>(images[i].width));
    v.push_back(static_cast<uint8_t>(images[i].height));
    v.push_back(0);
    v.push_back(0);
    PutLE16(v, 1);
    PutLE16(v, static_cast<uint32_t>(images[i].bits));
    PutLE32(v, static_cast<uint32_t>(bodies[i].size()));
    PutLE32(v, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const auto& b : bodies) v.insert(v.end(), b.begin(), b.end());
  return v;
}

}  // namespace kelvra::test
