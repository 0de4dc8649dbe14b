// The "JPEG Text" window's commands on real files: reading, adding a comment, the two
// strips, the ".bak" copy and its question, and every message they give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exif_test_files.h"
#include "imaging/jpeg/jpeg_text_commands.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using test::Comment;
using test::Join;
using test::kEoi;
using test::kSoi;
using test::TBytes;

// Runs the JPEG Text commands on real files in a per-test folder, with file choice, dates, picture
// description and message boxes all scripted. SetUp wires the command object's callbacks to the
// fixture: ChooseFile records the title it was asked with and returns chosen_, and ShortDate and
// DescribeChosen return fixed text so labels compare exactly. The scripted dialogs answer queued
// questions and record every message box. Each test sets chosen_, calls Show, AddText or Strip,
// and checks the return value, the bytes on disk, the .bak copy and the list of messages.
struct TMessage {
  std::string text;
  int type;
  uint32_t buttons;
  // Defaulted equality compares text, type and buttons, so whole lists of messages can be compared
  // with one EXPECT_EQ.
  friend bool operator==(const TMessage&, const TMessage&) = default;
  friend std::ostream& operator<<(std::ostream& os, const TMessage& m) {
    return os << "{" << m.text << ", " << m.type << ", " << m.buttons << "}";
  }
};

class JpegTextCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder named after the test, so .bak files from one test never meet
    // another.
    dir_ = test::MakeTestDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An empty chosen_ acts as a cancelled file choice, which the commands report as Cancelled.
    commands_.ChooseFile = [this](TJpegTextCommand command) {
      titles_.push_back(ChooseJpegFileTitle(command));
      return chosen_;
    };
    // Fixed date and description text make the Label string fully predictable.
    commands_.ShortDate = [](fs::file_time_type) { return std::string("14/12/2026 11:00"); };
    commands_.DescribeChosen = [](const std::string&) { return std::string("8 x 8 (24 bpp)"); };
  }
  std::vector<TMessage> Messages() const {
    std::vector<TMessage> out;
    // Only message boxes are collected; other dialog kinds in the recorder are ignored.
    for (const TDialogRecord& r : dialogs_.RecordsOf(TDialogKind::MsgBox)) out.push_back({r.text, r.dlgType, r.buttons});
    return out;
  }
  fs::path Put(const std::string& name, const TBytes& bytes) {
    WriteFileAtomically(dir_ / name, bytes);
    return dir_ / name;
  }

  fs::path dir_;
  TScriptedDialogs dialogs_;
  // Declared after dialogs_, so it is constructed after the recorder it installs and destroyed
  // before it.
  TDialogsScope scope_{dialogs_};
  TJpegTextCommands commands_;
  std::string chosen_;
  std::vector<std::string> titles_;
};

// A JFIF file with one comment "old" before the picture data; later tests check new comments
// against this layout.
const TBytes kJfifFile = Join({kSoi, test::Jfif(), Comment("old"), test::PictureBody(), kEoi});

TEST_F(JpegTextCommands, ShowReadsTheFileAndFillsTheLabel) {
  const fs::path file = Put("Holiday.JPG", kJfifFile);
  chosen_ = file.string();
  EXPECT_EQ(commands_.Show(), TJpegTextEnd::Done);
  EXPECT_EQ(titles_, std::vector<std::string>{"Select file to read EXIF info and JPEG comments."});
  // The comment's text comes back with CR LF after it.
  EXPECT_EQ(commands_.Text.MemoText(), "old\r\n");
  std::string lower = file.string();
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The caption is the chosen path in lower case; the test lower-cases byte by byte to build the
  // expected value.
  EXPECT_EQ(commands_.Caption, lower);
  EXPECT_EQ(commands_.JpegTextFile, file.string());
  // The label's lines are separated by "\n\r", and the size is the file's byte count.
  EXPECT_EQ(commands_.Label, "Size: " + std::to_string(kJfifFile.size()) +
                                 " bytes\n\rDate: 14/12/2026 11:00\n\rView: 8 x 8 (24 bpp)\n\r");
  // A given file takes the caller's view text and asks nothing.
  titles_.clear();
  // Given a path and view text, Show asks for no file, and the caller's text replaces the
  // DescribeChosen result.
  EXPECT_EQ(commands_.Show(file.string(), "640 x 480"), TJpegTextEnd::Done);
  EXPECT_TRUE(titles_.empty());
  EXPECT_NE(commands_.Label.find("\n\rView: 640 x 480\n\r"), std::string::npos);
  EXPECT_TRUE(Messages().empty());
  // Cancelled in the dialog: nothing changes.
  chosen_.clear();
  // A cancelled choice returns Cancelled and leaves the previously read text in place.
  EXPECT_EQ(commands_.Show(), TJpegTextEnd::Cancelled);
  EXPECT_EQ(commands_.Text.MemoText(), "old\r\n");
}

TEST_F(JpegTextCommands, ShowOfABadFileSaysBadMarkers) {
  const fs::path bad = Put("bad.jpg", Join({kSoi, Comment("x"), TBytes{0xFF, 0xFE, 0x01, 0x00}, TBytes(10, 'y')}));
  // A comment whose length runs past the end, and a file that does not exist, both end as
  // BadMarkers with the same error message.
  EXPECT_EQ(commands_.Show(bad.string()), TJpegTextEnd::BadMarkers);
  EXPECT_EQ(commands_.Show((dir_ / "missing.jpg").string()), TJpegTextEnd::BadMarkers);
  const TMessage badMarkers{"File has bad JPEG markers.", mtError, mbAbort};
  EXPECT_EQ(Messages(), (std::vector<TMessage>{badMarkers, badMarkers}));
  // After a failed read nothing counts as found.
  EXPECT_FALSE(commands_.Text.Found());
}

TEST_F(JpegTextCommands, AddTextWritesTheCommentAndKeepsABackup) {
  const fs::path file = Put("a.jpg", kJfifFile);
  chosen_ = file.string();
  // The window's "\n" line breaks become CR LF, with one added after the last line.
  EXPECT_EQ(commands_.AddText("first line\nsecond"), TJpegTextEnd::Done);
  EXPECT_EQ(titles_, std::vector<std::string>{
                         "Select file to insert JPEG comments. (Original will be copied to *.bak.)"});
  // The new comment goes right after the JFIF header, ahead of the existing comment.
  EXPECT_EQ(ReadWholeFile(file), Join({kSoi, test::Jfif(), Comment("first line\r\nsecond\r\n"), Comment("old"),
                                       test::PictureBody(), kEoi}));
  // The backup sits beside the file with the same stem and ".bak" and holds the bytes as they were
  // before the edit.
  EXPECT_EQ(ReadWholeFile(dir_ / "a.bak"), kJfifFile);
  // After an edit the caption is the path as chosen, not lower-cased as Show makes it.
  EXPECT_EQ(commands_.Caption, file.string());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(JpegTextCommands, AnExistingBackupIsReplacedOnlyWhenAllowed) {
  const fs::path file = Put("b.jpg", kJfifFile);
  const TBytes oldBackup = test::Text("the old backup");
  Put("b.bak", oldBackup);
  chosen_ = file.string();
  const TMessage question{(dir_ / "b.bak").string() + " exists.\nOrignal file is copied to *.bak.\nOverwrite *.bak file?",
                          mtWarning, mbYes | mbNo};
  // Answering No to the overwrite question cancels before anything is written: the file and the
  // old backup both keep their bytes.
  dialogs_.QueueMsgBoxResult(mrNo);
  EXPECT_EQ(commands_.AddText("x"), TJpegTextEnd::Cancelled);
  EXPECT_EQ(ReadWholeFile(file), kJfifFile);
  EXPECT_EQ(ReadWholeFile(dir_ / "b.bak"), oldBackup);
  EXPECT_EQ(Messages(), std::vector<TMessage>{question});

  dialogs_.ClearRecords();
  dialogs_.QueueMsgBoxResult(mrYes);
  // Answering Yes replaces the old backup with the current file. The count 7 is the comment "old":
  // two marker bytes, two length bytes and three text bytes.
  EXPECT_EQ(commands_.Strip(TStripMode::CommentsOnly), TJpegTextEnd::Done);
  EXPECT_EQ(ReadWholeFile(dir_ / "b.bak"), kJfifFile);
  EXPECT_EQ(ReadWholeFile(file), Join({kSoi, test::Jfif(), test::PictureBody(), kEoi}));
  EXPECT_EQ(Messages(), (std::vector<TMessage>{question, {"Comments removed:7 bytes", mtInformation, mbOK}}));
}

TEST_F(JpegTextCommands, ABakFileIsNotItsOwnBackup) {
  const fs::path file = Put("c.bak", kJfifFile);
  chosen_ = file.string();
  // The backup of "c.bak" would be the file itself, so the command refuses without asking and
  // leaves the file as it was.
  EXPECT_EQ(commands_.AddText("x"), TJpegTextEnd::Cancelled);
  EXPECT_EQ(ReadWholeFile(file), kJfifFile);
  EXPECT_EQ(Messages(), (std::vector<TMessage>{{"Could not create backup.  Aborting.", mtError, mbAbort}}));
}

TEST_F(JpegTextCommands, TooLargeACommentIsRefusedBeforeAnyFileIsChosen) {
  const std::string memo(32001, 'x');
  // 31998 characters plus the added CR LF make exactly 32000, which is allowed. The command goes
  // on to the chooser, gets no file, and ends quietly as Cancelled.
  EXPECT_EQ(commands_.AddText(memo.substr(0, 31998)), TJpegTextEnd::Cancelled);  // no file chosen
  EXPECT_TRUE(Messages().empty());
  // 31999 plus CR LF is 32001, one over the limit, so the warning is shown.
  EXPECT_EQ(commands_.AddText(memo.substr(0, 31999)), TJpegTextEnd::Cancelled);  // 31999 + CR LF
  EXPECT_EQ(Messages(), (std::vector<TMessage>{{"Comment too large (maximum 32000 characters).", mtWarning, mbOK}}));
  // Only the first call reached the chooser: the over-long comment is refused before any file is
  // asked for.
  EXPECT_EQ(titles_.size(), 1u);
}

TEST_F(JpegTextCommands, StripAllOnAJunkyJfifFile) {
  const TBytes exif = test::ExifSegment(test::TiffBytes(true, {{0x0112, 3, 1, {1, 0}}}));
  // The file has 20 junk bytes before SOI and the three bytes "xyz" after EOI; the strip removes
  // both.
  const TBytes original = Join({TBytes(20, 0x55), kSoi, test::Jfif(), exif, Comment("c"), test::PictureBody(), kEoi,
                                test::Text("xyz")});
  const fs::path file = Put("d.jpg", original);
  chosen_ = file.string();
  std::vector<bool> busy;
  commands_.Busy = [&](bool on) { busy.push_back(on); };
  EXPECT_EQ(commands_.Strip(TStripMode::AllExtraInfo), TJpegTextEnd::Done);
  EXPECT_EQ(titles_, std::vector<std::string>{
                         "Select file to remove ALL extra info. (Original will be copied to *.bak.)"});
  EXPECT_EQ(ReadWholeFile(file), Join({kSoi, test::PictureBody(), kEoi}));
  EXPECT_EQ(ReadWholeFile(dir_ / "d.bak"), original);
  // The reported count is the JFIF, EXIF and comment segments plus the 3 trailing bytes. The 20
  // leading junk bytes are dropped from the file but are not in the count.
  const size_t removed = test::Jfif().size() + exif.size() + Comment("c").size() + 3;
  EXPECT_EQ(Messages(), (std::vector<TMessage>{
                            {"Extra info removed:" + std::to_string(removed) + " bytes", mtInformation, mbOK}}));
  // Busy is switched on once and off once around the strip.
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST_F(JpegTextCommands, NothingToStripWritesNothing) {
  const TBytes clean = Join({kSoi, test::Jfif(), test::PictureBody(), kEoi});
  const fs::path file = Put("e.jpg", clean);
  chosen_ = file.string();
  // Neither strip finds anything, so each reports "No ... found" and writes neither the file nor a
  // backup.
  EXPECT_EQ(commands_.Strip(TStripMode::CommentsOnly), TJpegTextEnd::Done);
  const fs::path bare = Put("f.jpg", Join({kSoi, test::PictureBody(), kEoi}));
  chosen_ = bare.string();
  EXPECT_EQ(commands_.Strip(TStripMode::AllExtraInfo), TJpegTextEnd::Done);
  EXPECT_EQ(Messages(), (std::vector<TMessage>{{"No Comments found.\nFile unchanged.", mtInformation, mbOK},
                                               {"No extra info found.\nFile unchanged.", mtInformation, mbOK}}));
  EXPECT_FALSE(fs::exists(dir_ / "e.bak"));
  EXPECT_FALSE(fs::exists(dir_ / "f.bak"));
  EXPECT_EQ(ReadWholeFile(file), clean);
}

TEST_F(JpegTextCommands, BadMarkersWriteNothing) {
  // The table segment claims more bytes than follow, so the strip stops with BadMarkers before any
  // backup is made.
  const TBytes broken = Join({kSoi, test::Jfif(), TBytes{0xFF, 0xDB, 0x40, 0x00}, TBytes(30, 1)});
  const fs::path file = Put("g.jpg", broken);
  chosen_ = file.string();
  EXPECT_EQ(commands_.Strip(TStripMode::CommentsOnly), TJpegTextEnd::BadMarkers);
  EXPECT_EQ(ReadWholeFile(file), broken);
  EXPECT_FALSE(fs::exists(dir_ / "g.bak"));
  const fs::path noSoi = Put("h.jpg", test::Text("no markers at all"));
  chosen_ = noSoi.string();
  // Text with no JPEG markers fails the same way for AddText, and the file is not touched.
  EXPECT_EQ(commands_.AddText("x"), TJpegTextEnd::BadMarkers);
  EXPECT_EQ(ReadWholeFile(noSoi), test::Text("no markers at all"));
  const TMessage badMarkers{"File has bad JPEG markers.", mtError, mbAbort};
  EXPECT_EQ(Messages(), (std::vector<TMessage>{badMarkers, badMarkers}));
}

TEST_F(JpegTextCommands, ABackupThatCannotBeWrittenLeavesEverything) {
  const fs::path file = Put("i.jpg", kJfifFile);
  // A folder where the backup goes: the copy cannot take its name.
  fs::create_directory(dir_ / "i.bak");
  fs::create_directory(dir_ / "i.bak" / "inside");
  chosen_ = file.string();
  // The folder counts as an existing backup, so the overwrite question comes first; Yes lets the
  // attempt go ahead and fail.
  dialogs_.QueueMsgBoxResult(mrYes);
  EXPECT_EQ(commands_.AddText("x"), TJpegTextEnd::Cancelled);
  EXPECT_EQ(ReadWholeFile(file), kJfifFile);
  EXPECT_TRUE(fs::is_directory(dir_ / "i.bak" / "inside"));
  // The two messages are the overwrite question and then the backup error; the folder and the file
  // are left intact.
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1], (TMessage{"Could not create backup.  Aborting.", mtError, mbAbort}));
}

TEST(CommentFormBounds, RememberedDefaultAndCentred) {
  struct TCase {
    const char* name;
    TWindowBounds saved;
    int width, height;
    TWindowBounds expected;
  } const cases[] = {
      {"remembered", {100, 50, 500, 350}, 1920, 1080, {100, 50, 500, 350}},
      {"never placed: a quarter of a large screen, centred", {0, 0, 0, 0}, 1920, 1080, {720, 405, 1200, 675}},
      {"small screen: 320 x 240", {0, 0, 0, 0}, 1024, 768, {352, 264, 672, 504}},
      {"narrower than 64", {10, 10, 60, 400}, 1920, 1080, {720, 405, 1200, 675}},
      {"wider than the screen", {0, 0, 2000, 300}, 1920, 1080, {720, 405, 1200, 675}},
      {"past the right edge: centred across", {1800, 100, 2200, 400}, 1920, 1080, {760, 100, 1160, 400}},
      {"past the bottom: centred down", {100, 900, 500, 1200}, 1920, 1080, {100, 390, 500, 690}},
      {"negative corner raised to 0", {-50, -20, 350, 280}, 1920, 1080, {0, 0, 400, 300}},
  };
  // Bounds are left, top, right, bottom. Unplaced or unusable bounds give a quarter of each screen
  // side, centred: 1920×1080 gives 480×270 at (1920−480)/2 = 720 and (1080−270)/2 = 405. On
  // 1024×768 a quarter would be 256×192, but the size is raised to 320×240 at (352, 264). A window
  // 400 wide past the right edge is centred across at 760, and one 300 high past the bottom is
  // centred down at 390. A negative corner is moved to 0 with the size kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CommentFormBounds(c.saved, c.width, c.height), c.expected);
  }
}

}  // namespace
}  // namespace kelvra
