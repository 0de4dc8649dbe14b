/*
 * Maps the 16-byte record to fields at fixed offsets and back, clamping every numeric field on the
 * way in. It also keeps one process-wide record that is loaded lazily from "JPGwiz1" and written
 * back only once loaded. CompressionSetting -1 marks "not loaded"; every load path clamps that
 * setting to 1..255, so a loaded record never holds -1.
 */
#include "imaging/jpeg/jpeg_settings.h"

#include "platform/le_bytes.h"
#include "platform/numeric.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"

namespace kelvra {

int32_t ClampCompressionSetting(int32_t setting) { return Clamp(setting, 1, 255); }

std::array<uint8_t, TJpegSettings::kSize> TJpegSettings::Serialize() const {
  // Bytes 0 and 1 hold the flags, bytes 2 and 3 the reserved bytes, and offsets 4, 8 and 12 the
  // three 32-bit fields.
  std::array<uint8_t, kSize> out{};
  std::span<uint8_t> b(out);
  PutBool(b, 0, Progressive);
  PutBool(b, 1, Subsample);
  PutU8(b, 2, Reserved1);
  PutU8(b, 3, Reserved2);
  PutI32(b, 4, SmoothingFilter);
  PutI32(b, 8, FilterStrength);
  PutI32(b, 12, CompressionSetting);
  return out;
}

std::optional<TJpegSettings> TJpegSettings::Deserialize(std::span<const uint8_t> b) {
  // Any other length is treated like a missing value, and the caller falls back to the defaults.
  if (b.size() != kSize) return std::nullopt;
  TJpegSettings r;
  r.Progressive = GetBool(b, 0);
  r.Subsample = GetBool(b, 1);
  r.Reserved1 = GetU8(b, 2);
  r.Reserved2 = GetU8(b, 3);
  // For example, a stored filter value of 7 reads back as 2 (jsfClean).
  r.SmoothingFilter = Clamp(GetI32(b, 4), 0, 2);
  r.FilterStrength = Clamp(GetI32(b, 8), 0, 255);
  r.CompressionSetting = ClampCompressionSetting(GetI32(b, 12));
  return r;
}

TJpegSettings& JpegWizard() {
  static TJpegSettings record;
  return record;
}

TJpegSettings& InitializeJpegWizard(int32_t defaultSetting) {
  TJpegSettings& record = JpegWizard();
  // Later calls return the record as it is and ignore defaultSetting, so the first caller's
  // default is the one kept.
  if (record.Loaded()) return record;
  const auto stored = Settings().ReadBinary(kRegistryKey, regvalue::kJPGwiz1);
  std::optional<TJpegSettings> read;
  if (stored) read = TJpegSettings::Deserialize(*stored);
  if (read) {
    record = *read;
  } else {
    record = TJpegSettings{};
    record.CompressionSetting = ClampCompressionSetting(defaultSetting);
  }
  return record;
}

void SaveJpegWizard() {
  const TJpegSettings& record = JpegWizard();
  // A record that was never loaded is not written, so the stored value is never overwritten with
  // -1.
  if (!record.Loaded()) return;
  const auto bytes = record.Serialize();
  Settings().WriteBinary(kRegistryKey, regvalue::kJPGwiz1, bytes);
}

}  // namespace kelvra
