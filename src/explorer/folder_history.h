// The visited folders: up to 256 paths ending in "/", oldest first, and the position of
// the current one. Kept as "HistoryList.txt", one path a line.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvra {

inline constexpr const char* kHistoryFile = "HistoryList.txt";

class TFolderHistory {
 public:
  static constexpr size_t kMaxEntries = 256;

  const std::vector<std::string>& Entries() const { return entries_; }
  size_t Position() const { return position_; }

  // After a navigation that did not come from Back/Next/Marks: appended unless it equals
  // the last entry; the oldest goes first when the list is full.
  void Visit(const std::string& folder);

  // One step back or forward (wrapping), over entries that no longer exist or equal the
  // current folder, which are deleted. Nothing once fewer than two entries remain.
  std::optional<std::string> Step(bool forward, const std::string& current,
                                  const std::function<bool(const std::string&)>& exists);

  // The entry chosen in the list of visited folders becomes the position.
  void SetPosition(size_t index);
  void Clear();

  // Missing or unreadable file: empty. Lines longer than a path can be are dropped.
  void Load(const std::filesystem::path& file);
  // Writes beside the file and renames; throws on failure.
  void Save(const std::filesystem::path& file) const;

 private:
  std::vector<std::string> entries_;
  size_t position_ = 0;
};

}  // namespace kelvra
