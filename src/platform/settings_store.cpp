/*
 * Keeps settings as a two-level map from key and value name to a byte, text or 32-bit value, and
 * turns that map to and from text in the style of a registry export. The store loads the file once
 * in its constructor. Reads use only the in-memory copy, under the mutex. Each write goes through
 * Change, which re-reads the file, applies the one change, rewrites the file when the result
 * differs, and only then replaces the copy. Settings() gives one store for the whole process.
 */
#include "platform/settings_store.h"

#include <stdexcept>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/folders.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

// Far above anything the program writes; a larger file is not ours.
constexpr uint64_t kMaxSettingsFile = uint64_t{16} << 20;

constexpr char kHex[] = "0123456789abcdef";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Hex digits only, 1 to maxDigits of them.
std::optional<uint32_t> ParseHex(std::string_view s, size_t maxDigits) {
  // At most 8 digits for a dword and 2 for a byte, so the value cannot overflow 32 bits; "2a"
  // gives 42.
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return v;
}

// Only backslash, quote, LF and CR are escaped, which is the set ParseQuoted turns back; every
// other byte, UTF-8 included, is written as it is.
void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  out += '"';
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
// A backslash before any other character stands for itself.
std::optional<std::string> ParseQuoted(std::string_view s, size_t& pos) {
  if (pos >= s.size() || s[pos] != '"') return std::nullopt;
  std::string out;
  for (size_t i = pos + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      pos = i + 1;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == s.size()) return std::nullopt;
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      // An unknown escape such as \t keeps both characters, so it reads back as a backslash
      // followed by t.
      default: out += '\\'; out += s[i];
    }
  }
  return std::nullopt;
}

std::optional<TSettingValue> ParseValue(std::string_view s) {
  if (!s.empty() && s.front() == '"') {
    size_t pos = 0;
    auto text = ParseQuoted(s, pos);
    if (!text || !Trim(s.substr(pos)).empty()) return std::nullopt;
    return TSettingValue(std::move(*text));
  }
  if (s.starts_with("dword:")) {
    // "dword:0000002a" gives 42; more than 8 digits or any non-hex character fails.
    auto v = ParseHex(Trim(s.substr(6)), 8);
    if (!v) return std::nullopt;
    return TSettingValue(*v);
  }
  if (s.starts_with("hex:")) {
    std::vector<uint8_t> bytes;
    std::string_view rest = Trim(s.substr(4));
    if (rest.empty()) return TSettingValue(std::move(bytes));
    bytes.reserve(rest.size() / 3 + 1);
    while (true) {
      const size_t comma = rest.find(',');
      auto b = ParseHex(Trim(rest.substr(0, comma)), 2);
      // An empty piece, as in "01,,02" or after a trailing comma, fails the whole value.
      if (!b) return std::nullopt;
      bytes.push_back(static_cast<uint8_t>(*b));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return TSettingValue(std::move(bytes));
  }
  return std::nullopt;
}

void AppendValue(std::string& out, const TSettingValue& value) {
  // Bytes come out as lower-case pairs joined by commas: {1, 0, 255} gives "hex:01,00,ff".
  if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&value)) {
    out += "hex:";
    for (size_t i = 0; i < bytes->size(); ++i) {
      if (i > 0) out += ',';
      out += kHex[(*bytes)[i] >> 4];
      out += kHex[(*bytes)[i] & 0xF];
    }
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    AppendQuoted(out, *text);
  } else {
    const uint32_t v = std::get<uint32_t>(value);
    out += "dword:";
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
  }
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The file's contents, or nothing when it is missing or cannot be read.
std::optional<TSettingsData> LoadFile(const fs::path& file) {
  std::error_code ec;
  // A missing file and anything that is not a regular file both give nothing, so Change falls back
  // to the in-memory copy.
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  try {
    const std::vector<uint8_t> bytes = ReadWholeFile(file, kMaxSettingsFile);
    return ParseSettingsText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
    // Any exception from reading or parsing gives nothing, as if the file were missing.
    return std::nullopt;
  }
}

}  // namespace

TSettingsData ParseSettingsText(std::string_view text) {
  // A leading UTF-8 byte order mark is dropped so the first line can still be a section line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  TSettingsData data;
  std::string key;  // empty until a section line is seen
  while (!text.empty()) {
    // Worked: the line [K], a CR LF, then the line "a"=dword:1 gives data["K"]["a"] = 1.
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = Trim(text.substr(0, end));
    if (end == std::string_view::npos) {
      text = {};
    } else {
      // CR LF counts as one line end; a lone CR or a lone LF is one line end too.
      text.remove_prefix(end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
    }
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      key = std::string(line.substr(1, line.size() - 2));
      continue;
    }
    // Values before the first section, blank lines and lines not starting with a quote are
    // skipped; an empty bracket pair gives an empty key, so the lines after it are skipped as
    // well.
    if (key.empty() || line.empty() || line.front() != '"') continue;
    size_t pos = 0;
    auto name = ParseQuoted(line, pos);
    if (!name) continue;
    const std::string_view rest = Trim(line.substr(pos));
    if (rest.empty() || rest.front() != '=') continue;
    // A value that does not parse is dropped; a repeated name keeps the last value read.
    if (auto value = ParseValue(Trim(rest.substr(1)))) data[key][std::move(*name)] = std::move(*value);
  }
  return data;
}

std::string FormatSettingsText(const TSettingsData& data) {
  std::string out;
  for (const auto& [key, values] : data) {
    // Keys with no values are not written, so a key appears in the file only while it holds
    // something.
    if (values.empty()) continue;
    // A blank line separates sections; std::map writes keys and names in sorted order, so equal
    // data always gives the same text.
    if (!out.empty()) out += '\n';
    out += '[';
    out += key;
    out += "]\n";
    for (const auto& [name, value] : values) {
      AppendQuoted(out, name);
      out += '=';
      AppendValue(out, value);
      out += '\n';
    }
  }
  return out;
}

TSettingsStore::TSettingsStore(fs::path file) : file_(std::move(file)) {
  if (auto data = LoadFile(file_)) data_ = std::move(*data);
}

fs::path TSettingsStore::DefaultFile() { return ConfigFolder() / "settings.reg"; }

// The caller must hold mutex_; the transparent comparators let string_view arguments look up
// entries without building a std::string.
const TSettingValue* TSettingsStore::Find(std::string_view key, std::string_view name) const {
  const auto k = data_.find(key);
  if (k == data_.end()) return nullptr;
  const auto v = k->second.find(name);
  return v == k->second.end() ? nullptr : &v->second;
}

std::optional<std::vector<uint8_t>> TSettingsStore::ReadBinary(std::string_view key, std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto* v = Find(key, name);
  if (v == nullptr || !std::holds_alternative<std::vector<uint8_t>>(*v)) return std::nullopt;
  return std::get<std::vector<uint8_t>>(*v);
}

std::optional<std::string> TSettingsStore::ReadString(std::string_view key, std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto* v = Find(key, name);
  if (v == nullptr || !std::holds_alternative<std::string>(*v)) return std::nullopt;
  return std::get<std::string>(*v);
}

std::optional<uint32_t> TSettingsStore::ReadInteger(std::string_view key, std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto* v = Find(key, name);
  if (v == nullptr || !std::holds_alternative<uint32_t>(*v)) return std::nullopt;
  return std::get<uint32_t>(*v);
}

bool TSettingsStore::ValueExists(std::string_view key, std::string_view name) const {
  std::lock_guard lock(mutex_);
  return Find(key, name) != nullptr;
}

void TSettingsStore::WriteBinary(std::string_view key, std::string_view name, std::span<const uint8_t> bytes) {
  Change(key, name, TSettingValue(std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

void TSettingsStore::WriteString(std::string_view key, std::string_view name, std::string_view text) {
  Change(key, name, TSettingValue(std::string(text)));
}

void TSettingsStore::WriteInteger(std::string_view key, std::string_view name, uint32_t value) {
  Change(key, name, TSettingValue(value));
}

void TSettingsStore::DeleteValue(std::string_view key, std::string_view name) { Change(key, name, std::nullopt); }

void TSettingsStore::Change(std::string_view key, std::string_view name, std::optional<TSettingValue> value) {
  // Checked before the lock, so a bad argument throws with nothing read or written.
  if (key.empty() || HasLineBreak(key) || HasLineBreak(name))
    throw std::invalid_argument("Bad settings key or value name");
  std::lock_guard lock(mutex_);
  // The file is re-read under the lock so a value written meanwhile by another process is kept;
  // the mutex orders changes within this process only.
  const std::optional<TSettingsData> onDisk = LoadFile(file_);
  // When the file cannot be read, the change is applied to the in-memory copy instead.
  TSettingsData data = onDisk ? *onDisk : data_;
  if (value) {
    data[std::string(key)][std::string(name)] = std::move(*value);
  } else if (auto k = data.find(key); k != data.end()) {
    if (auto v = k->second.find(name); v != k->second.end()) k->second.erase(v);
    // A key whose last value is deleted goes too; deleting a value that is not there changes
    // nothing.
    if (k->second.empty()) data.erase(k);
  }
  // The file is written only when the result differs from it, or when there is no readable file;
  // in that case even deleting a missing value creates the file.
  if (!onDisk || data != *onDisk) {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    WriteFileAtomically(file_, FormatSettingsText(data));
  }
  // Reached only after the write has succeeded, so a write that throws leaves data_ as it was.
  data_ = std::move(data);
}

TSettingsStore& Settings() {
  // A function-local static: built on the first call, with its initialization thread-safe by the
  // language rules, and kept until the process exits.
  static TSettingsStore store(TSettingsStore::DefaultFile());
  return store;
}

}  // namespace kelvra
