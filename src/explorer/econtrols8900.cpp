/*
 * A settings record of explorer options stored as a fixed kSize-byte block at fixed offsets.
 * Defaults builds a fresh record and Serialize writes one. Deserialize reads a block of exactly
 * kSize bytes, or yields nothing. CheckAfterRead then repairs the loaded values against limits and
 * defaults, so it belongs after Deserialize.
 */
#include "explorer/econtrols8900.h"

#include <algorithm>

#include "platform/le_bytes.h"
#include "platform/window_bounds.h"

namespace kelvra {

namespace {

constexpr size_t kFontNameAt = 104;
constexpr size_t kFontNameMax = 32;

}  // namespace

TEControls8900 TEControls8900::Defaults(int screenWidth, int treeWidth, int listFontSize) {
  TEControls8900 r;
  // Button text is off only for a screen width of exactly 800.
  r.ButtonText = screenWidth != 800;
  r.TreeWidth = treeWidth;
  r.ListFont = listFontSize;
  return r;
}

void TEControls8900::CheckAfterRead(int listFontSize) {
  if (TreeWidth < 96) TreeWidth = 96;
  ThumbStep = std::clamp(ThumbStep, 1, 8);
  // Networks is cleared on every read, whatever the block held.
  Networks = false;
  // Valid values are 0..127 with low 6 bits at most 24. Example: 70 (low bits 6) is kept, but 89
  // (low bits 25) falls back to listFontSize.
  if (ListFont < 0 || ListFont > 127 || (ListFont & 0x3F) > 24) ListFont = listFontSize;
  if (ListFontName.empty()) ListFontName = kDefaultFontName;
}

std::array<uint8_t, TEControls8900::kSize> TEControls8900::Serialize() const {
  // Bytes that no Put call writes stay zero.
  std::array<uint8_t, kSize> out{};
  std::span<uint8_t> b(out);
  PutBounds(b, 0, ExplorerBounds);
  PutBounds(b, 16, ArchiveBounds);
  PutBool(b, 32, ToolBar);
  PutBool(b, 33, StatusBar);
  PutBool(b, 34, ButtonText);
  PutBool(b, 35, EmbeddedThumbs);
  PutBool(b, 36, SmartRefresh);
  PutBool(b, 37, FolderTree);
  PutI32(b, 40, TreeWidth);
  PutI32(b, 44, ListStyle);
  PutI32(b, 48, ThumbStep);
  // Only the low 7 bits are stored and read back.
  PutI32(b, 52, UseViewer & 0x7F);
  PutI32(b, 56, LargeThumbs);
  PutI32(b, 64, ClickStyle);
  PutBool(b, 69, ConfirmDeletions);
  PutBool(b, 70, Networks);
  PutBool(b, 80, ToolTips);
  PutI32(b, 88, ListFont);
  // Names longer than 32 bytes are cut; the length byte sits at 104 and the text follows from 105.
  const size_t len = std::min(ListFontName.size(), kFontNameMax);
  PutU8(b, kFontNameAt, static_cast<uint8_t>(len));
  std::copy_n(ListFontName.begin(), len, out.begin() + kFontNameAt + 1);
  return out;
}

std::optional<TEControls8900> TEControls8900::Deserialize(std::span<const uint8_t> b) {
  // Any block that is not exactly kSize bytes is refused.
  if (b.size() != kSize) return std::nullopt;
  TEControls8900 r;
  r.ExplorerBounds = GetBounds(b, 0);
  r.ArchiveBounds = GetBounds(b, 16);
  r.ToolBar = GetBool(b, 32);
  r.StatusBar = GetBool(b, 33);
  r.ButtonText = GetBool(b, 34);
  r.EmbeddedThumbs = GetBool(b, 35);
  r.SmartRefresh = GetBool(b, 36);
  r.FolderTree = GetBool(b, 37);
  r.TreeWidth = GetI32(b, 40);
  r.ListStyle = GetI32(b, 44);
  r.ThumbStep = GetI32(b, 48);
  r.UseViewer = GetI32(b, 52) & 0x7F;
  r.LargeThumbs = GetI32(b, 56);
  r.ClickStyle = GetI32(b, 64);
  r.ConfirmDeletions = GetBool(b, 69);
  r.Networks = GetBool(b, 70);
  r.ToolTips = GetBool(b, 80);
  r.ListFont = GetI32(b, 88);
  // A length byte above 32 is limited to 32, so reading never runs past byte 136.
  const size_t len = std::min<size_t>(GetU8(b, kFontNameAt), kFontNameMax);
  r.ListFontName.assign(reinterpret_cast<const char*>(b.data()) + kFontNameAt + 1, len);
  return r;
}

}  // namespace kelvra
