/*
 * Holds the list dialog's entries together with a selection vector of the same length, which Keep
 * and every reset keep in step. The constructor copies the caller's list and sets the buttons by
 * mode. Activate then filters and preselects, and Delete, Clear and Sort all edit the working
 * copy. Accept writes the result back. File-system questions go through the probe functions, so
 * SystemListProbes or a test's own set decides what counts as present.
 */
#include "viewer/list_dialog.h"

#include "viewer/picture_loader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/dialogs.h"
#include "platform/volume_kind.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

// Room the caller's list gets when the edited list replaces it.
constexpr size_t kListRoom = 131072;

// Compares byte by byte after ASCII lower-casing, and a shorter string that is a prefix sorts
// first. Example: "abc" against "ABD" gives -1, and "ab" against "abc" gives -1.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

TListProbes SystemListProbes() {
  // The copies of the probe share this, and it is built on the first fixed-disk question, so lists
  // that never ask that question never read the mount table.
  auto volumes = std::make_shared<std::unique_ptr<TVolumeKinds>>();
  TListProbes p;
  p.FileExists = [](const std::string& path) {
    std::error_code ec;
    // The error_code overloads keep failures from throwing: a failed probe reads as absent, and a
    // folder is not a file.
    return !path.empty() && fs::exists(path, ec) && !fs::is_directory(path, ec);
  };
  p.FolderExists = [](const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
  };
  p.IsFixedDisk = [volumes](const std::string& path) {
    if (!*volumes) *volumes = std::make_unique<TVolumeKinds>();
    return (*volumes)->IsFixedDisk(path);
  };
  return p;
}

bool IsListEligiblePicture(const std::string& path) {
  return IsPictureExtension(UpperExtension(path));
}

TListDialogModel::TListDialogModel(int mode, const std::vector<std::string>& list, const std::vector<int>* flags,
                                   std::string current, TListProbes probes)
    : mode_(mode), items_(list), selected_(list.size(), 0), current_(std::move(current)), probes_(std::move(probes)) {
  if (flags != nullptr) flags_ = *flags;
  // Mode 1 hides Clear, and modes 3..400 show it disabled, because ClearClick acts only in modes 0
  // and 2.
  if (mode_ == 1) buttons_.ClearVisible = false;
  if (mode_ >= 3 && mode_ <= 400) buttons_.ClearEnabled = false;
}

std::string TListDialogModel::CheckingStatus() const {
  // Only modes 2 to 400 have a checking text; every other mode returns empty.
  if (mode_ < 2 || mode_ > 400) return {};
  return "  Checking " + std::to_string(items_.size()) + " files ...";
}

void TListDialogModel::Activate() {
  if (mode_ == 0) {
    // Flags past the item count, or items past the flags, are ignored; only a flag of exactly 1
    // selects.
    for (size_t i = 0; i < items_.size() && i < flags_.size(); ++i) selected_[i] = flags_[i] == 1;
  } else if (mode_ == 1) {
    label_ = kListLabelEffect;
  } else if (mode_ >= 200 && mode_ <= 400) {
    std::fill(selected_.begin(), selected_.end(), 1);
  } else if (mode_ >= 2 && mode_ < 200) {
    std::vector<char> keep(items_.size(), 0);
    // An entry survives only with a picture extension and an existing file, and every survivor
    // starts selected.
    for (size_t i = items_.size(); i-- > 0;) keep[i] = IsListEligiblePicture(items_[i]) && probes_.FileExists(items_[i]);
    Keep(keep);
    std::fill(selected_.begin(), selected_.end(), 1);
    // When nothing survives, OK and Clear are disabled and the label says why.
    if (items_.empty()) {
      label_ = kListLabelNoneEligible;
      buttons_.ClearEnabled = false;
      buttons_.OkEnabled = false;
    }
  } else if (mode_ > 400) {
    label_ = kListLabelEdit;
    buttons_.ClearCaption = "&Sort all";
    SelectCurrent();
  }
  ShowCount();
}

void TListDialogModel::ClearClick() {
  if (mode_ == 0 || mode_ == 2) {
    std::fill(selected_.begin(), selected_.end(), 0);
    // Clear leaves the first row selected rather than none.
    if (!selected_.empty()) selected_[0] = 1;
  } else if (mode_ > 400) {
    SortAll();
  }
}

void TListDialogModel::DeleteSelected() {
  if (mode_ == 0 || mode_ == 1) return;
  std::vector<char> keep(selected_.size());
  // Selected rows are dropped, and the current entry is reselected if it survived.
  for (size_t i = 0; i < keep.size(); ++i) keep[i] = !selected_[i];
  Keep(keep);
  SelectCurrent();
  ShowCount();
}

void TListDialogModel::SortAll() {
  if (items_.size() < 2) return;
  // Case decides first; exact text breaks ties so that equal entries end up side by side.
  std::sort(items_.begin(), items_.end(), [](const std::string& a, const std::string& b) {
    // Case-insensitive order comes first and exact byte order second, so entries differing only in
    // case sit together and exact copies become neighbours for unique.
    const int c = CompareNoCase(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  // unique drops only exact repeats; entries differing in case both stay.
  items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
  selected_.assign(items_.size(), 0);

  // Below 410 entries are tested as folders; from 410 up they are tested as files.
  const bool folders = mode_ < 410;
  bool foundMissing = false;
  bool removeRemote = false;
  std::vector<char> keep(items_.size(), 1);
  // The walk runs from the last entry back, so the remote question can only come up for entries
  // before a missing one in list order. Once the user answers Yes, each later entry not on a fixed
  // disk is dropped without testing it.
  for (size_t i = items_.size(); i-- > 0;) {
    const std::string& entry = items_[i];
    if (foundMissing && !probes_.IsFixedDisk(entry)) {
      if (!removeRemote)
        removeRemote = ShowMsgBox({}, {}, kListRemovableQuestion, mtConfirmation, mbYes | mbNo,
                                  ButtonIndex(mbYes), 0) == mrYes;
      if (removeRemote) {
        keep[i] = 0;
        continue;
      }
    }
    // A missing entry is dropped and arms the remote check for the entries still to come.
    if (!(folders ? probes_.FolderExists(entry) : probes_.FileExists(entry))) {
      keep[i] = 0;
      foundMissing = true;
    }
  }
  Keep(keep);
  SelectCurrent();
  ShowCount();
}

void TListDialogModel::SetSelection(const std::vector<TRowRange>& ranges) {
  // Ranges are inclusive, and rows past the end are ignored.
  std::fill(selected_.begin(), selected_.end(), 0);
  for (const auto& [first, last] : ranges)
    for (size_t i = first; i <= last && i < selected_.size(); ++i) selected_[i] = 1;
  if (!MultiSelect() && SelectedCount() > 1) {
    const std::vector<TRowRange> runs = SelectedRanges();
    // Example: in mode 1 the range (2,4) selects rows 2 to 4, then only row 4 is kept.
    SelectOnly(runs.back().second);
  }
  // The per-item status replaces the count only when exactly one row is selected; otherwise the
  // previous status text stays.
  if (SelectedCount() == 1) {
    const size_t row = SelectedRanges().front().first;
    status_ = "  Selected item " + std::to_string(row + 1) + " of " + std::to_string(items_.size());
  }
}

std::vector<TRowRange> TListDialogModel::SelectedRanges() const {
  std::vector<TRowRange> out;
  for (size_t i = 0; i < selected_.size(); ++i) {
    if (!selected_[i]) continue;
    // Adjacent rows extend the current run: selections 1, 2, 3 and 7 give (1,3) and (7,7).
    if (!out.empty() && out.back().second + 1 == i)
      out.back().second = i;
    else
      out.emplace_back(i, i);
  }
  return out;
}

size_t TListDialogModel::SelectedCount() const {
  return static_cast<size_t>(std::count(selected_.begin(), selected_.end(), 1));
}

int TListDialogModel::Accept(std::vector<std::string>& list, std::vector<int>* flags) const {
  if (mode_ == 0) {
    if (flags != nullptr) {
      // The caller's flags grow to the item count but are never shrunk.
      if (flags->size() < items_.size()) flags->resize(items_.size());
      for (size_t i = 0; i < items_.size(); ++i) (*flags)[i] = selected_[i] ? 1 : 0;
    }
    return 0;
  }
  const std::vector<TRowRange> runs = SelectedRanges();
  // Single choice returns the first selected row, or -1 when nothing is selected.
  if (mode_ == 1) return runs.empty() ? -1 : static_cast<int>(runs.front().first);
  if (mode_ <= 400) {
    std::vector<std::string> chosen;
    chosen.reserve(SelectedCount());
    for (size_t i = 0; i < items_.size(); ++i)
      if (selected_[i]) chosen.push_back(items_[i]);
    list = std::move(chosen);
    return 0;
  }
  list.clear();
  // Above 400 the whole edited list replaces the caller's, with at least kListRoom reserved. The
  // first selected row is returned, or 0 when none is selected.
  list.reserve(std::max(items_.size(), kListRoom));
  list.insert(list.end(), items_.begin(), items_.end());
  return runs.empty() ? 0 : static_cast<int>(runs.front().first);
}

void TListDialogModel::SelectCurrent() {
  std::fill(selected_.begin(), selected_.end(), 0);
  focusRow_ = -1;
  if (current_.empty()) return;
  // Paths compare exactly: two files may differ only in case.
  const auto it = std::find(items_.begin(), items_.end(), current_);
  // focusRow_ stays -1 when there is no current entry or it is no longer in the list.
  if (it == items_.end()) return;
  focusRow_ = it - items_.begin();
  selected_[static_cast<size_t>(focusRow_)] = 1;
}

void TListDialogModel::SelectOnly(size_t row) {
  std::fill(selected_.begin(), selected_.end(), 0);
  if (row < selected_.size()) selected_[row] = 1;
}

void TListDialogModel::ShowCount() { status_ = "  " + std::to_string(items_.size()) + " item(s)"; }

void TListDialogModel::Keep(const std::vector<char>& keep) {
  size_t kept = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    // Compacts in place and keeps the order; keep must have an entry for each item.
    if (!keep[i]) continue;
    if (kept != i) items_[kept] = std::move(items_[i]);
    ++kept;
  }
  items_.resize(kept);
  selected_.assign(kept, 0);
}

}  // namespace kelvra
