// The explorer's settings record "EControls8900": 140 bytes, little-endian,
// kept byte-exact in the settings store. Reserved bytes are written as 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/window_bounds.h"

namespace kelvra {

struct TEControls8900 {
  static constexpr size_t kSize = 140;
  static constexpr const char* kDefaultFontName = "MS Sans Serif";

  TWindowBounds ExplorerBounds{};
  TWindowBounds ArchiveBounds{-1, 0, 0, 0};  // Left = -1: never placed
  bool ToolBar = true;
  bool StatusBar = true;
  bool ButtonText = true;
  bool EmbeddedThumbs = true;
  bool SmartRefresh = true;
  bool FolderTree = false;
  int32_t TreeWidth = 0;
  int32_t ListStyle = 3;            // 2 report, 3 large icons, 4 thumbnails, 0 other
  int32_t ThumbStep = 8;            // 1..8
  int32_t UseViewer = 0;
  int32_t LargeThumbs = 0;          // 240 or 0
  int32_t ClickStyle = 1;           // 0 double, 1 single, 2 single underlined
  bool ConfirmDeletions = true;
  bool Networks = false;
  bool ToolTips = true;
  int32_t ListFont = 0;             // bits 0-5 size in points, 0x40 bold
  std::string ListFontName = kDefaultFontName;  // at most 32 characters

  // First-run defaults; the tool bar text is off on an 800-pixel-wide screen.
  static TEControls8900 Defaults(int screenWidth, int treeWidth, int listFontSize);

  // The checks that follow reading; listFontSize is the list's current font size.
  void CheckAfterRead(int listFontSize);

  std::array<uint8_t, kSize> Serialize() const;
  // Nothing unless exactly kSize bytes. The caller applies CheckAfterRead.
  static std::optional<TEControls8900> Deserialize(std::span<const uint8_t> bytes);

  friend bool operator==(const TEControls8900&, const TEControls8900&) = default;
};

}  // namespace kelvra
