/*
 * Checks and builds the packed DIBs that clipboard pictures travel as, and keeps the process-wide
 * clipboard pointer. ReadPackedDibLayout validates the header fields and confirms that the colour
 * table and every row fit in the buffer. NewPackedDib builds a zeroed DIB with the same stride and
 * offset arithmetic, so its output passes that check. Clipboard() returns the installed object or
 * a static TMemoryClipboard; SetClipboard and TClipboardScope swap one atomic pointer, which
 * nothing here deletes, so an installed clipboard must outlive its use.
 */
#include "platform/clipboard.h"

#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/le_bytes.h"

namespace kelvra {

namespace {

// The pixel store's own limit.
constexpr uint64_t kMaxPictureBytes = uint64_t{1} << 31;

std::atomic<IClipboard*> g_clipboard{nullptr};

bool KnownDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

// Rows are padded to whole 32-bit words. For example, width 3 at 24 bits is 72 bits, (72 + 31) /
// 32 = 3 words, so 12 bytes. Width 10 at 1 bit is (10 + 31) / 32 = 1 word, so 4 bytes.
uint64_t StrideOf(int32_t width, int bits) { return (static_cast<uint64_t>(width) * bits + 31) / 32 * 4; }

}  // namespace

std::optional<TPackedDibLayout> ReadPackedDibLayout(const std::vector<uint8_t>& dib) {
  if (dib.size() < kDibInfoHeaderSize) return std::nullopt;
  const std::span<const uint8_t> b(dib);
  TPackedDibLayout l;
  l.Width = GetI32(b, 4);
  l.Height = GetI32(b, 8);
  l.Bits = GetU16(b, 14);
  const uint32_t colorsUsed = GetU32(b, 32);
  // The header-size field must be 40, the planes field must be 1 and the compression field must be
  // 0, which means uncompressed.
  if (GetU32(b, 0) != kDibInfoHeaderSize || GetU16(b, 12) != 1 || GetU32(b, 16) != 0 || !KnownDepth(l.Bits) ||
      l.Width <= 0 || l.Height <= 0)
    return std::nullopt;
  // At 1, 4 and 8 bits the used count may not exceed 2, 16 or 256 entries, and 0 selects the whole
  // table. At 24 bits the field is taken as given, unchecked.
  const uint32_t fullTable = l.Bits == 24 ? 0 : 1u << l.Bits;
  if (l.Bits != 24 && colorsUsed > fullTable) return std::nullopt;
  l.Colors = colorsUsed != 0 ? colorsUsed : fullTable;
  const uint64_t stride = StrideOf(l.Width, l.Bits);
  const uint64_t pixels = stride * static_cast<uint64_t>(l.Height);
  const uint64_t pixelOffset = kDibInfoHeaderSize + uint64_t{4} * l.Colors;
  // All sums are 64-bit, so a huge width times height cannot wrap before the 2 GiB check. Bytes
  // after the last row are allowed.
  if (pixels > kMaxPictureBytes || pixelOffset + pixels > dib.size()) return std::nullopt;
  l.Stride = static_cast<size_t>(stride);
  l.PixelOffset = static_cast<size_t>(pixelOffset);
  return l;
}

std::vector<uint8_t> NewPackedDib(int32_t width, int32_t height, int bits, uint32_t colors) {
  if (width <= 0 || height <= 0 || !KnownDepth(bits) || colors > (bits == 24 ? 256u : 1u << bits))
    throw std::invalid_argument("Bad packed DIB shape " + std::to_string(width) + "x" + std::to_string(height) +
                                " at " + std::to_string(bits) + " bits");
  const uint64_t pixels = StrideOf(width, bits) * static_cast<uint64_t>(height);
  if (pixels > kMaxPictureBytes) throw std::length_error("A picture of that size needs more than 2 GiB");
  // The vector is zero-filled, which leaves the compression and resolution fields at 0 as
  // ReadPackedDibLayout requires.
  std::vector<uint8_t> dib(kDibInfoHeaderSize + size_t{4} * colors + static_cast<size_t>(pixels), 0);
  const std::span<uint8_t> b(dib);
  PutU32(b, 0, kDibInfoHeaderSize);
  PutI32(b, 4, width);
  PutI32(b, 8, height);
  PutU16(b, 12, 1);
  PutU16(b, 14, static_cast<uint16_t>(bits));
  PutU32(b, 20, static_cast<uint32_t>(pixels));
  PutU32(b, 32, colors);
  return dib;
}

// The fallback is built on first use and is shared by every caller that finds no clipboard
// installed.
IClipboard& Clipboard() {
  static TMemoryClipboard fallback;
  IClipboard* current = g_clipboard.load();
  return current != nullptr ? *current : fallback;
}

void SetClipboard(IClipboard* clipboard) { g_clipboard.store(clipboard); }

// exchange returns the clipboard that was current, so nested scopes restore in reverse order.
TClipboardScope::TClipboardScope(IClipboard& clipboard) : previous_(g_clipboard.exchange(&clipboard)) {}

TClipboardScope::~TClipboardScope() { g_clipboard.store(previous_); }

bool TMemoryClipboard::SetPicture(std::vector<uint8_t> packedDib) {
  // The contents are cleared before the check, so a refused picture leaves the clipboard empty, as
  // IClipboard::SetPicture promises.
  picture_.reset();
  if (failing_ || !ReadPackedDibLayout(packedDib)) return false;
  picture_ = std::move(packedDib);
  return true;
}

std::optional<std::vector<uint8_t>> TMemoryClipboard::GetPicture() const { return picture_; }

}  // namespace kelvra
