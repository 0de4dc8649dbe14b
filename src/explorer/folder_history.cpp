/*
 * Keeps the visited-folder list and a cursor into it. Visit appends a folder and moves the cursor
 * to the end, and Step walks around the list, deleting entries that are gone or equal the current
 * folder. Load rebuilds the list by passing each file line through Visit, so adjacent duplicates
 * collapse and the 256-entry cap holds. Save writes the entries back one per line.
 */
#include "explorer/folder_history.h"

#include <climits>

#include "platform/atomic_file.h"
#include "platform/text_decode.h"

namespace kelvra {

void TFolderHistory::Visit(const std::string& folder) {
  // Returning to the last folder moves the position without adding a duplicate.
  if (!entries_.empty() && entries_.back() == folder) {
    position_ = entries_.size() - 1;
    return;
  }
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
  entries_.push_back(folder);
  position_ = entries_.size() - 1;
}

std::optional<std::string> TFolderHistory::Step(bool forward, const std::string& current,
                                                const std::function<bool(const std::string&)>& exists) {
  // The position is clamped in case it was left past the end.
  if (!entries_.empty()) position_ = std::min(position_, entries_.size() - 1);
  // Each failed step erases one entry, so the loop always ends. A list of one or zero entries
  // yields nothing.
  while (entries_.size() >= 2) {
    // After a deletion at the end, position_ may equal n: one step back is then n - 1.
    const size_t n = entries_.size();
    // This wraps around: with n = 5, a backward step from 0 lands on 4.
    position_ = forward ? (position_ + 1) % n : (position_ + n - 1) % n;
    const std::string& e = entries_[position_];
    if (e != current && exists(e)) return e;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position_));
    // Forward, the next candidate has moved down into this place.
    if (forward) position_ = position_ == 0 ? entries_.size() - 1 : position_ - 1;
  }
  return std::nullopt;
}

void TFolderHistory::SetPosition(size_t index) {
  if (index < entries_.size()) position_ = index;
}

void TFolderHistory::Clear() {
  entries_.clear();
  position_ = 0;
}

void TFolderHistory::Load(const std::filesystem::path& file) {
  Clear();
  try {
    // The file is capped at 1 MiB. Any exception while reading or decoding leaves the history
    // empty, through the catch.
    const std::vector<uint8_t> bytes = ReadWholeFile(file, 1u << 20);
    for (std::string& line :
         SplitTextLines(DecodeOutsideText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))) {
      if (line.empty() || line.size() > PATH_MAX) continue;
      Visit(line);
    }
  } catch (const std::exception&) {
    Clear();
  }
}

void TFolderHistory::Save(const std::filesystem::path& file) const {
  std::string text;
  // Lines end in CRLF.
  for (const std::string& e : entries_) text += e + "\r\n";
  WriteFileAtomically(file, std::string_view(text));
}

}  // namespace kelvra
