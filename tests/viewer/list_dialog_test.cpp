/*
 * These tests drive TListDialogModel, whose integer mode decides how a list is shown and handed
 * back. After construction, Activate fills Items from the given list, using file probes to drop
 * missing or ineligible pictures in the modes that check. It then sets the first selection from
 * flags or from the current entry, and sets the label, buttons, multi-select and status text.
 * Tests then call SetSelection, then Accept, DeleteSelected or ClearClick. TFakeDisk stands in for
 * the disk through the probes. ShowListDialog is checked through scripted dialogs, which record
 * what it was given.
 */
#include "viewer/list_dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace kelvra {
namespace {

using Strings = std::vector<std::string>;
using Rows = std::vector<size_t>;

// A made-up file system: the files and folders that exist, and the folders that are on a
// network or removable volume.
struct TFakeDisk {
  // Lookups are exact string matches, so "/d/F" and "/d/f" are different entries.
  std::set<std::string> files, folders;
  // A path starting with any of these prefixes counts as not on a fixed disk.
  std::vector<std::string> remotePrefixes;

  // The lambdas capture this, so the probes are used only while the TFakeDisk that made them is
  // alive.
  TListProbes Probes() const {
    TListProbes p;
    p.FileExists = [this](const std::string& s) { return files.count(s) != 0; };
    p.FolderExists = [this](const std::string& s) { return folders.count(s) != 0; };
    // With prefix "/media/", "/media/usb/b.jpg" gives false and "/z/1.jpg" gives true; an empty
    // prefix list makes every path fixed.
    p.IsFixedDisk = [this](const std::string& s) {
      for (const std::string& r : remotePrefixes)
        if (s.starts_with(r)) return false;
      return true;
    };
    return p;
  }
};

// Row indices come back in ascending order, the form the tables compare against.
Rows SelectedRows(const TListDialogModel& m) {
  Rows out;
  for (size_t i = 0; i < m.Items().size(); ++i)
    if (m.IsSelected(i)) out.push_back(i);
  return out;
}

// Each row becomes a one-row range, so {0, 2} gives (0,0) and (2,2).
std::vector<TRowRange> Ranges(const Rows& rows) {
  std::vector<TRowRange> out;
  for (size_t r : rows) out.emplace_back(r, r);
  return out;
}

// The extension is matched without regard to case and must be a whole extension a reader takes.
// Only the text after the last dot of the last path part counts, so a dot in a folder name or an
// earlier extension does not help.
TEST(ListEligiblePicture, TheExtensionMustBeOneAReaderTakes) {
  const struct {
    const char* path;
    bool eligible;
  } cases[] = {
      {"/p/a.jpg", true},   {"/p/a.JPEG", true},   {"/p/a.PsD", true},   {"/p/a.gif", true},
      {"/p/a.peg", false},  // a piece of ".JPEG" is not one of the extensions
      {"/p/a.jp", false},   // two letters never count
      {"/p/a.", false},     {"/p/a", false},       {"/p/a.txt", false},
      // Every name a reader takes, as the open takes it.
      {"/p/a.jpe", true},   {"/p/a.TIFF", true},   {"/p/a.ico", true},   {"/p/a.jfif", true},
      {"/p.jpg/a", false},  {"/p/a.jpg.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsListEligiblePicture(c.path), c.eligible) << c.path;
}

// Mode 0 shows the list and selects rows whose flag is nonzero. Mode 1 is single choice with Clear
// hidden. Modes 2 and 5 keep only existing eligible pictures and select them all, with Clear
// enabled only in mode 2. Mode 199 finds nothing and disables OK. Modes 200 and 400 keep missing
// entries. Modes 401 and 410 select the entry equal to current, "/F/A" matching nothing.
TEST(ListDialogModel, ActivationFollowsTheMode) {
  TFakeDisk disk;
  disk.files = {"/p/a.jpg", "/p/b.txt", "/p/d.Jpeg", "/p/e.jp"};
  const Strings pictures = {"/p/a.jpg", "/p/b.txt", "/p/c.PNG", "/p/d.Jpeg", "/p/e.jp"};
  const Strings folders = {"/f/a", "/f/b", "/f/B"};
  const std::vector<int> flags = {0, 1, 1};

  const struct {
    int mode;
    Strings list;
    const std::vector<int>* flags;
    std::string current;
    Strings items;
    Rows selected;
    std::string label;
    TListButtons buttons;
    bool multi;
  } cases[] = {
      {0, {"x", "y", "z"}, &flags, "", {"x", "y", "z"}, {1, 2}, kListLabelMultiple, {"Cl&ear", true, true, true}, true},
      {1, {"x", "y"}, nullptr, "", {"x", "y"}, {}, kListLabelEffect, {"Cl&ear", false, true, true}, false},
      {2, pictures, nullptr, "", {"/p/a.jpg", "/p/d.Jpeg"}, {0, 1}, kListLabelMultiple,
       {"Cl&ear", true, true, true}, true},
      {5, pictures, nullptr, "", {"/p/a.jpg", "/p/d.Jpeg"}, {0, 1}, kListLabelMultiple,
       {"Cl&ear", true, false, true}, true},
      {199, {"/p/b.txt", "/p/c.PNG", "/p/e.jp"}, nullptr, "", {}, {}, kListLabelNoneEligible,
       {"Cl&ear", true, false, false}, true},
      {200, {"/gone/1.jpg", "/gone/2.txt"}, nullptr, "", {"/gone/1.jpg", "/gone/2.txt"}, {0, 1}, kListLabelMultiple,
       {"Cl&ear", true, false, true}, true},
      {400, {"/gone/1.jpg"}, nullptr, "", {"/gone/1.jpg"}, {0}, kListLabelMultiple, {"Cl&ear", true, false, true},
       true},
      {401, folders, nullptr, "/f/B", folders, {2}, kListLabelEdit, {"&Sort all", true, true, true}, false},
      {410, folders, nullptr, "/f/b", folders, {1}, kListLabelEdit, {"&Sort all", true, true, true}, false},
      {410, folders, nullptr, "/F/A", folders, {}, kListLabelEdit, {"&Sort all", true, true, true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " current " + c.current);
    TListDialogModel m(c.mode, c.list, c.flags, c.current, disk.Probes());
    m.Activate();
    EXPECT_EQ(m.Items(), c.items);
    EXPECT_EQ(SelectedRows(m), c.selected);
    EXPECT_EQ(m.Label(), c.label);
    EXPECT_EQ(m.Buttons().ClearCaption, c.buttons.ClearCaption);
    EXPECT_EQ(m.Buttons().ClearVisible, c.buttons.ClearVisible);
    EXPECT_EQ(m.Buttons().ClearEnabled, c.buttons.ClearEnabled);
    EXPECT_EQ(m.Buttons().OkEnabled, c.buttons.OkEnabled);
    EXPECT_EQ(m.MultiSelect(), c.multi);
    EXPECT_EQ(m.Status(), "  " + std::to_string(c.items.size()) + " item(s)");
    // The focus row is set only above mode 400 with exactly one selected row; otherwise it is -1.
    EXPECT_EQ(m.FocusRow(), c.selected.size() == 1 && c.mode > 400 ? static_cast<long long>(c.selected[0]) : -1);
  }
}

// notes.txt exists but is not eligible and the two pictures are missing, so nothing is left.
// CheckingStatus already counts the 3 entries before Activate.
TEST(ListDialogModel, Mode5WithoutExistingPicturesHasNothingEligible) {
  TFakeDisk disk;
  disk.files = {"/p/notes.txt"};
  const Strings list = {"/p/gone.jpg", "/p/notes.txt", "/p/gone2.PNG"};
  TListDialogModel m(5, list, nullptr, "", disk.Probes());
  EXPECT_EQ(m.CheckingStatus(), "  Checking 3 files ...");
  m.Activate();
  EXPECT_EQ(m.Label(), "No bookmarked files were eligible for compression.");
  EXPECT_FALSE(m.Buttons().OkEnabled);
  EXPECT_FALSE(m.Buttons().ClearEnabled);
  EXPECT_TRUE(m.Items().empty());
  EXPECT_EQ(m.Status(), "  0 item(s)");
}

// Only modes 2, 199, 200 and 400 report checking, with the count of entries passed in; the others
// give an empty string.
TEST(ListDialogModel, OnlyModesThatCheckFilesSayChecking) {
  const Strings list = {"a", "b", "c"};
  const struct {
    int mode;
    const char* status;
  } cases[] = {{0, ""},
               {1, ""},
               {2, "  Checking 3 files ..."},
               {199, "  Checking 3 files ..."},
               {200, "  Checking 3 files ..."},
               {400, "  Checking 3 files ..."},
               {401, ""},
               {410, ""}};
  for (const auto& c : cases) EXPECT_EQ(TListDialogModel(c.mode, list, nullptr, "", {}).CheckingStatus(), c.status)
      << c.mode;
}

// One selected row reads as a 1-based position, so row 1 of 3 is "item 2 of 3". Several rows, or
// none, fall back to the item count. In mode 410, a choice of rows 0 and 2 keeps only row 2.
TEST(ListDialogModel, StatusNamesTheOneSelectedItem) {
  const Strings list = {"a", "b", "c"};
  const struct {
    int mode;
    Rows chosen;
    std::string status;
    Rows selected;
  } cases[] = {
      {410, {1}, "  Selected item 2 of 3", {1}},
      {1, {2}, "  Selected item 3 of 3", {2}},
      {300, {0, 2}, "  3 item(s)", {0, 2}},  // several: the count stays
      {410, {0, 2}, "  Selected item 3 of 3", {2}},  // single choice keeps the last row
      {410, {}, "  3 item(s)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TFakeDisk disk;
    TListDialogModel m(c.mode, list, nullptr, "", disk.Probes());
    m.Activate();
    m.SetSelection(Ranges(c.chosen));
    EXPECT_EQ(m.Status(), c.status);
    EXPECT_EQ(SelectedRows(m), c.selected);
  }
}

// Mode 0 writes the selection into the flags and leaves the list alone; a two-entry table grows to
// three. Mode 1 returns the chosen row or -1. Modes 2 and 300 replace the list with the chosen
// shown rows. Mode 2 shows only the three existing files, so rows 0 and 2 are a.jpg and c.gif.
// Modes 401 and 410 return the row, and 410 gives 0 with nothing chosen.
TEST(ListDialogModel, OkGivesWhatTheModeReturns) {
  TFakeDisk disk;
  disk.files = {"/p/a.jpg", "/p/b.png", "/p/c.gif"};
  const Strings pics = {"/p/a.jpg", "/p/b.png", "/p/gone.jpg", "/p/c.gif"};
  const Strings abc = {"a", "b", "c"};
  const struct {
    int mode;
    Strings list;
    std::vector<int> flags;
    Rows chosen;
    int result;
    Strings listAfter;
    std::vector<int> flagsAfter;
  } cases[] = {
      {0, abc, {1, 0, 0}, {0, 2}, 0, abc, {1, 0, 1}},
      {0, abc, {1, 1}, {2}, 0, abc, {0, 0, 1}},  // a short flag table grows to the list
      {1, abc, {}, {2}, 2, abc, {}},
      {1, abc, {}, {}, -1, abc, {}},  // nothing chosen
      {2, pics, {}, {0, 2}, 0, {"/p/a.jpg", "/p/c.gif"}, {}},
      {300, abc, {}, {1}, 0, {"b"}, {}},
      {300, abc, {}, {}, 0, {}, {}},
      {401, abc, {}, {1}, 1, abc, {}},
      {410, abc, {}, {2}, 2, abc, {}},
      {410, abc, {}, {}, 0, abc, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<int> flags = c.flags;
    TListDialogModel m(c.mode, c.list, &flags, "", disk.Probes());
    m.Activate();
    m.SetSelection(Ranges(c.chosen));
    Strings list = c.list;
    // Flags go to Accept only in mode 0, and in every other mode they must stay as passed in.
    EXPECT_EQ(m.Accept(list, c.mode == 0 ? &flags : nullptr), c.result);
    EXPECT_EQ(list, c.listAfter);
    EXPECT_EQ(flags, c.mode == 0 ? c.flagsAfter : c.flags);
  }
}

// Above mode 1 the chosen rows are removed and the current entry is selected again where it now
// sits: deleting row 0 moves "c" to row 1. If the current entry itself was deleted, nothing stays
// selected. Modes 0 and 1 keep every row and the selection.
TEST(ListDialogModel, DeleteRemovesTheSelectedEntriesAndSelectsTheCurrentAgain) {
  const Strings list = {"a", "b", "c", "d"};
  const struct {
    int mode;
    std::string current;
    Rows chosen;
    Strings items;
    Rows selected;
  } cases[] = {
      {410, "c", {2}, {"a", "b", "d"}, {}},
      {410, "c", {0}, {"b", "c", "d"}, {1}},
      {401, "", {3}, {"a", "b", "c"}, {}},
      {300, "", {1, 3}, {"a", "c"}, {}},
      {0, "", {1}, list, {1}},  // positions in the caller's list: nothing is deleted
      {1, "", {1}, list, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TFakeDisk disk;
    TListDialogModel m(c.mode, list, nullptr, c.current, disk.Probes());
    m.Activate();
    m.SetSelection(Ranges(c.chosen));
    m.DeleteSelected();
    EXPECT_EQ(m.Items(), c.items);
    EXPECT_EQ(SelectedRows(m), c.selected);
    // Status is compared only above mode 1, the modes that delete.
    if (c.mode > 1) {
      EXPECT_EQ(m.Status(), "  " + std::to_string(c.items.size()) + " item(s)");
    }
  }
}

// After the current entry is deleted, nothing is selected. Accept then returns 0 and writes back
// the two remaining entries.
TEST(ListDialogModel, DeletingTheCurrentEntryThenOkWithNothingSelectedGivesZero) {
  TFakeDisk disk;
  TListDialogModel m(410, {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}, nullptr, "/p/b.jpg", disk.Probes());
  m.Activate();
  ASSERT_EQ(SelectedRows(m), Rows{1});
  m.DeleteSelected();
  EXPECT_EQ(m.SelectedCount(), 0u);
  Strings bookmarks = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
  EXPECT_EQ(m.Accept(bookmarks, nullptr), 0);
  EXPECT_EQ(bookmarks, (Strings{"/p/a.jpg", "/p/c.jpg"}));
}

// ClearClick leaves only row 0 selected in modes 0 and 2, and selects all three rows in modes 3
// and 300.
TEST(ListDialogModel, ClearUnselectsAllAndSelectsTheFirst) {
  TFakeDisk disk;
  disk.files = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
  const std::vector<int> flags = {0, 1, 1};
  const struct {
    int mode;
    Rows selected;
  } cases[] = {{0, {0}}, {2, {0}}, {3, {0, 1, 2}}, {300, {0, 1, 2}}};
  for (const auto& c : cases) {
    TListDialogModel m(c.mode, {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}, &flags, "", disk.Probes());
    m.Activate();
    m.ClearClick();
    EXPECT_EQ(SelectedRows(m), c.selected) << c.mode;
  }
}

// In 401 and 410, ClearClick is Sort all. The remaining entries are sorted by case, uppercase
// first, so "/d/A.jpg" comes before "/d/a.jpg". Exact repeats and missing entries are dropped.
// Mode 410 keeps files and 401 keeps folders, and current is selected again. A one-entry list is
// left as it is.
TEST(ListDialogModel, SortAllSortsDropsRepeatsAndMissingEntries) {
  TFakeDisk disk;
  disk.files = {"/d/a.jpg", "/d/A.jpg", "/d/b.jpg", "/d/f"};
  disk.folders = {"/d/sub", "/d/F"};
  const struct {
    int mode;
    Strings list;
    std::string current;
    Strings items;
    Rows selected;
  } cases[] = {
      // Case decides the order, not which of two names stays: paths differ by case.
      {410, {"/d/b.jpg", "/d/a.jpg", "/d/A.jpg", "/d/b.jpg", "/d/gone.jpg", "/d/a.jpg"}, "/d/b.jpg",
       {"/d/A.jpg", "/d/a.jpg", "/d/b.jpg"}, {2}},
      {410, {"/d/sub", "/d/f", "/d/F"}, "", {"/d/f"}, {}},   // files from 410 up
      {401, {"/d/sub", "/d/f", "/d/F"}, "/d/sub", {"/d/F", "/d/sub"}, {1}},  // folders below
      {410, {"/d/gone.jpg"}, "", {"/d/gone.jpg"}, {}},  // fewer than 2: nothing happens
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TScriptedDialogs dialogs;
    dialogs.SetStrict(true);
    TDialogsScope scope(dialogs);
    TListDialogModel m(c.mode, c.list, nullptr, c.current, disk.Probes());
    m.Activate();
    m.ClearClick();
    EXPECT_EQ(m.Items(), c.items);
    EXPECT_EQ(SelectedRows(m), c.selected);
    EXPECT_EQ(m.Status(), "  " + std::to_string(c.items.size()) + " item(s)");
    // The dialogs are strict and every entry is on a fixed disk, so no message box may be shown.
    EXPECT_TRUE(dialogs.Records().empty());
  }
}

// Walking from the end: /z/1.jpg is missing, so the removable entries before it ask.
TEST(ListDialogModel, SortAllAsksAboutRemovableEntriesOnceOneWasMissing) {
  TFakeDisk disk;
  disk.files = {"/media/usb/a.jpg", "/media/usb/c.jpg", "/z/2.jpg"};
  disk.remotePrefixes = {"/media/"};
  // One Yes drops every removable entry, leaving only /z/2.jpg. Three Noes keep the removable
  // entries that exist and drop the missing b.jpg. No then Yes keeps only c.jpg of the removable
  // ones. /z/2.jpg stays selected in each case.
  const Strings list = {"/z/2.jpg", "/media/usb/c.jpg", "/z/1.jpg", "/media/usb/b.jpg", "/media/usb/a.jpg"};
  const struct {
    std::vector<int> answers;
    Strings items;
  } cases[] = {
      {{mrYes}, {"/z/2.jpg"}},  // one Yes removes every removable entry without a test
      {{mrNo, mrNo, mrNo}, {"/media/usb/a.jpg", "/media/usb/c.jpg", "/z/2.jpg"}},
      {{mrNo, mrYes}, {"/media/usb/c.jpg", "/z/2.jpg"}},
  };
  for (const auto& c : cases) {
    TScriptedDialogs dialogs;
    dialogs.SetStrict(true);
    for (int a : c.answers) dialogs.QueueMsgBoxResult(a);
    TDialogsScope scope(dialogs);
    TListDialogModel m(410, list, nullptr, "/z/2.jpg", disk.Probes());
    m.Activate();
    m.ClearClick();
    EXPECT_EQ(m.Items(), c.items);
    EXPECT_EQ(m.Items()[SelectedRows(m).at(0)], "/z/2.jpg");
    EXPECT_TRUE(dialogs.AllAnswersUsed());
    const auto asked = dialogs.RecordsOf(TDialogKind::MsgBox);
    ASSERT_EQ(asked.size(), c.answers.size());
    for (const TDialogRecord& r : asked) {
      EXPECT_EQ(r.text,
                "A missing file or folder resides on a remote or removable volume.\nWindows may prompt you to "
                "insert media for eash missing entry.\nRemove all entries that reside on remote or removable "
                "media?");
      // Each question is a Yes/No confirmation with Yes as the default button, and there is
      // exactly one per queued answer.
      EXPECT_EQ(r.dlgType, mtConfirmation);
      EXPECT_EQ(r.buttons, mbYes | mbNo);
      EXPECT_EQ(r.defaultButton, ButtonIndex(mbYes));
    }
  }
}

TEST(ListDialogModel, CurrentEntryMatchesExactly) {
  TFakeDisk disk;
  const Strings list = {"/p/Photo.jpg", "/p/photo.jpg"};
  TListDialogModel m(410, list, nullptr, "/p/photo.jpg", disk.Probes());
  m.Activate();
  // Only the entry with identical case is current, so row 1 is selected and "/p/Photo.jpg" is not.
  EXPECT_EQ(SelectedRows(m), Rows{1});
}

// The bookmark view hands its current entry over; tests of callers read it back.
TEST(ListDialogModel, ScriptedDialogsRecordTheCurrentEntry) {
  TScriptedDialogs dialogs;
  // The scripted answer returns 1 and replaces the caller's list with these two entries.
  dialogs.QueueListResult(1, Strings{"/p/a.jpg", "/p/b.jpg"});
  TDialogsScope scope(dialogs);
  Strings list = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
  EXPECT_EQ(ShowListDialog(410, 300, "Bookmarked Files", list, nullptr, "/p/b.jpg"), 1);
  EXPECT_EQ(list, (Strings{"/p/a.jpg", "/p/b.jpg"}));
  const auto records = dialogs.RecordsOf(TDialogKind::List);
  ASSERT_EQ(records.size(), 1u);
  // The record keeps the current entry as value and the list as it was before the answer replaced
  // it.
  EXPECT_EQ(records[0].value, "/p/b.jpg");
  EXPECT_EQ(records[0].items, (Strings{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}));
}

}  // namespace
}  // namespace kelvra
