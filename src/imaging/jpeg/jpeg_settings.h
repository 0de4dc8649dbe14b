// The JPEG settings record "JPGwiz1": the user's JPEG choices for the whole process,
// 16 bytes, little-endian, kept byte-exact in the settings store.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kelvra {

enum TJpegSmoothingFilter : int32_t { jsfStandard = 0, jsfParametric = 1, jsfClean = 2 };

// Compression setting defaults: Save As and the compression dialog, batch conversion.
inline constexpr int32_t kJpegSettingDefault = 40;
inline constexpr int32_t kJpegSettingBatchDefault = 48;

// The compression setting reaching the encoder: 1 (best) .. 255 (smallest).
int32_t ClampCompressionSetting(int32_t setting);

struct TJpegSettings {
  static constexpr size_t kSize = 16;

  bool Progressive = false;
  bool Subsample = false;
  uint8_t Reserved1 = 1;  // always written as 1
  uint8_t Reserved2 = 1;
  int32_t SmoothingFilter = jsfStandard;
  int32_t FilterStrength = 0;      // 0..255
  int32_t CompressionSetting = -1; // -1: not loaded yet

  bool Loaded() const { return CompressionSetting != -1; }

  std::array<uint8_t, kSize> Serialize() const;
  // Nothing unless exactly kSize bytes; out-of-range fields are brought into range.
  static std::optional<TJpegSettings> Deserialize(std::span<const uint8_t> bytes);

  friend bool operator==(const TJpegSettings&, const TJpegSettings&) = default;
};

// The process-wide record, not loaded at start.
TJpegSettings& JpegWizard();
// Loads the record from "JPGwiz1" on first use; a missing value gives the defaults with
// defaultSetting (kJpegSettingDefault, or kJpegSettingBatchDefault for batch conversion).
TJpegSettings& InitializeJpegWizard(int32_t defaultSetting = kJpegSettingDefault);
// Writes the record back to "JPGwiz1" when it was loaded (at the main window's close).
void SaveJpegWizard();

}  // namespace kelvra
