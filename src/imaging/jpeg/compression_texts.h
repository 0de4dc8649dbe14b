// The texts and numbers of the "Advanced JPEG Compression" dialog that do not need a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra {

inline constexpr std::string_view kCompressionFirstTip =
    "1) Apply a pre-processing filter and check (or uncheck) advanced options (e.g., Subsample).\n"
    "2) Adjust JPEG Compression Setting to desired level. Click Test button to preview.\n"
    "3) Click SaveAs button to write the file.";

inline constexpr int kCompressionHelpContext = 115;
inline constexpr int kDialogSettingMin = 1;
inline constexpr int kDialogSettingMax = 500;

// "###,###,###,### bytes": digits in groups of three.
std::string FormatByteCount(uint64_t bytes);
// "N div M.d to 1", d the tenths; nothing when m is 0.
std::optional<std::string> CompressionRatioText(uint64_t original, uint64_t compressed);
// The tip after a test: original and compressed sizes and the ratio; nothing when compressed is 0.
std::optional<std::string> CompressionTipText(uint64_t original, uint64_t compressed);

// What an edit box holds after Enter: a number clamped to lo..hi, or current when the
// text is not a number.
int EditBoxValue(std::string_view text, int current, int lo, int hi);

// Client width of the dialog for a screen width: 1184 from 1280 up, 928 above 800,
// else 760; and how much wider each preview box and the tip panel become.
struct TCompressionLayout {
  int Width = 760;
  int PreviewExtra = 0;
  int TipExtra = 0;
};
TCompressionLayout CompressionLayout(int screenWidth);

}  // namespace kelvra
