// The settings store that stands in for the registry: keys holding named values of three
// types, kept in one text file in the style of a registry export:
//
//   [Software\Quintara\KELVRA]
//   "VControls8900"=hex:01,00,ff
//   "ExploreDir"="/home/ann/Pictures"
//   "Count"=dword:0000002a
//
// Strings are UTF-8 with \\, \", \n and \r escaped. The file is read once when the store
// opens; every change re-reads it (so values written by another instance survive),
// applies the change and replaces the file atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvra {

using TSettingValue = std::variant<std::vector<uint8_t>, std::string, uint32_t>;
// key -> value name -> value
using TSettingsData = std::map<std::string, std::map<std::string, TSettingValue, std::less<>>, std::less<>>;

// The file is outside input: lines that do not parse are skipped.
TSettingsData ParseSettingsText(std::string_view text);
std::string FormatSettingsText(const TSettingsData& data);

class TSettingsStore {
 public:
  // Reads the file when it exists; a missing or unreadable file gives an empty store.
  explicit TSettingsStore(std::filesystem::path file);

  // $KELVRA_HOME/settings.reg, else $XDG_CONFIG_HOME/kelvra/settings.reg.
  static std::filesystem::path DefaultFile();
  const std::filesystem::path& File() const { return file_; }

  // Reading a value of another type gives nothing. A binary value comes back with its
  // stored length, so a caller can treat a short record as missing.
  std::optional<std::vector<uint8_t>> ReadBinary(std::string_view key, std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view key, std::string_view name) const;
  std::optional<uint32_t> ReadInteger(std::string_view key, std::string_view name) const;
  bool ValueExists(std::string_view key, std::string_view name) const;

  // Each write is persisted before it returns. Throws EFileWriteError (platform/atomic_file.h)
  // when the file cannot be written; the store and the file then keep their old contents.
  // A key or name with a line break throws std::invalid_argument.
  void WriteBinary(std::string_view key, std::string_view name, std::span<const uint8_t> bytes);
  void WriteString(std::string_view key, std::string_view name, std::string_view text);
  void WriteInteger(std::string_view key, std::string_view name, uint32_t value);
  void DeleteValue(std::string_view key, std::string_view name);

 private:
  const TSettingValue* Find(std::string_view key, std::string_view name) const;
  void Change(std::string_view key, std::string_view name, std::optional<TSettingValue> value);

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  TSettingsData data_;
};

// The process-wide store on DefaultFile(), opened at first use.
TSettingsStore& Settings();

}  // namespace kelvra
