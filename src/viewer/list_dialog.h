// The list dialog's working list and rules, without a window: which entries it keeps and
// selects per mode, its label, buttons and status, Delete, "&Sort all", and what OK gives
// back to the caller. TListDlg (app/ui) shows it.
//
// Modes: 0 several from flags, 1 one choice, 2..199 existing picture files, 200..400 all
// selected, 401..409 the visited folders, 410 and above the bookmarks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvra {

inline constexpr char kListLabelMultiple[] = "Press CTRL key and click to (un)select multiple items.";
inline constexpr char kListLabelEffect[] = "Click an effect from list, then click Ok.";
inline constexpr char kListLabelNoneEligible[] = "No bookmarked files were eligible for compression.";
inline constexpr char kListLabelEdit[] = "Select item or press DELETE to remove selected item.";
inline constexpr char kListRemovableQuestion[] =
    "A missing file or folder resides on a remote or removable volume.\nWindows may prompt you to insert media "
    "for eash missing entry.\nRemove all entries that reside on remote or removable media?";

// What the list asks of the file system; tests give their own.
struct TListProbes {
  std::function<bool(const std::string&)> FileExists;
  std::function<bool(const std::string&)> FolderExists;
  std::function<bool(const std::string&)> IsFixedDisk;
};
// The real file system; the mount table is read once per probe set.
TListProbes SystemListProbes();

// True when the extension of path names a picture type a reader takes.
bool IsListEligiblePicture(const std::string& path);

struct TListButtons {
  std::string ClearCaption = "Cl&ear";
  bool ClearVisible = true;
  bool ClearEnabled = true;
  bool OkEnabled = true;
};

// First and last row of a run of selected entries.
using TRowRange = std::pair<size_t, size_t>;

class TListDialogModel {
 public:
  // list and flags are copied; current is the caller's current entry (above 400).
  TListDialogModel(int mode, const std::vector<std::string>& list, const std::vector<int>* flags,
                   std::string current, TListProbes probes = SystemListProbes());

  int Mode() const { return mode_; }
  bool MultiSelect() const { return mode_ == 0 || (mode_ >= 2 && mode_ <= 400); }

  // The status shown while Activate checks the files; empty when the mode checks nothing.
  std::string CheckingStatus() const;
  // Filters and selects the working list as the mode asks.
  void Activate();

  // "Cl&ear" (modes 0 and 2) or "&Sort all" (above 400); other modes do nothing.
  void ClearClick();
  // Removes the selected entries, then selects the current entry again. Modes 0 and 1
  // answer with positions in the caller's list, so they keep every entry.
  void DeleteSelected();

  // The user's selection, replacing the previous one (single choice keeps the last row).
  void SetSelection(const std::vector<TRowRange>& ranges);
  std::vector<TRowRange> SelectedRanges() const;
  size_t SelectedCount() const;
  bool IsSelected(size_t row) const { return row < selected_.size() && selected_[row] != 0; }

  // OK: what the mode hands back, and the caller's list and flags changed accordingly.
  int Accept(std::vector<std::string>& list, std::vector<int>* flags) const;

  const std::vector<std::string>& Items() const { return items_; }
  const std::string& Label() const { return label_; }
  const std::string& Status() const { return status_; }
  const TListButtons& Buttons() const { return buttons_; }
  // The row to bring into view after activation, Delete and "&Sort all"; -1 for none.
  long long FocusRow() const { return focusRow_; }

 private:
  void SortAll();
  void SelectCurrent();
  void SelectOnly(size_t row);
  void ShowCount();
  // Keeps the entries whose flag is set, in order; the selection is cleared.
  void Keep(const std::vector<char>& keep);

  int mode_;
  std::vector<std::string> items_;
  std::vector<char> selected_;
  std::vector<int> flags_;
  std::string current_;
  TListProbes probes_;
  std::string label_ = kListLabelMultiple;
  std::string status_;
  TListButtons buttons_;
  long long focusRow_ = -1;
};

}  // namespace kelvra
