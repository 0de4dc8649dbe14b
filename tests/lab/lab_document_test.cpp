// The Lab run over the picture document: the same host the window and kelvra-cli use.
#include "viewer/lab_document_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "enhance/auto_levels.h"
#include "enhance/gamma_search.h"
#include "imaging/codecs/codec_registry.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "support/coded_bitmap.h"
#include "support/temp_home.h"
#include "viewer/picture_save.h"
#include "viewer/viewer_menus.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

using test::FillCoded;

class RecordingTrash : public ITrash {
 public:
  bool MoveToTrash(const fs::path& item, std::string&) override {
    moved.push_back(item.string());
    fs::remove(item);
    return true;
  }
  std::vector<std::string> moved;
};

// Each test gets its own directory and a scripted dialog queue installed for its lifetime. It also
// gets a picture document and a Lab host bound to that document.
class LabDocument : public ::testing::Test {
 protected:
  // Picture readers must be registered before any Open. The host's trash is pointed at this
  // fixture's recorder.
  void SetUp() override {
    InitPictureReaders();
    host.Trash = &trash;
  }
  // Writes a w by h coded bitmap as BMP and returns its path. Reopening that file restarts from
  // identical pixels.
  fs::path Write(const std::string& name, int w, int h) {
    TBitmap b;
    FillCoded(b, w, h);
    SavePictureFile(dir / name, b, "BMP");
    return dir / name;
  }
  void Open(const fs::path& file) { ASSERT_TRUE(doc.Open(file.string(), {}).ok()); }
  // The document stays in script scope for the whole run. The tests show that such runs add
  // nothing to the recorded commands.
  TLabRunReport Run(std::vector<std::string> lines) {
    auto script = doc.ScriptScope(true);
    return RunLabScript(host, std::move(lines));
  }

  const fs::path dir = test::MakeTestDir("lab-document");
  TScriptedDialogs dialogs;
  // Declared after dialogs, so the queue exists when the scope installs it and outlives it on
  // destruction.
  TDialogsScope dialogsScope{dialogs};
  TPictureDocument doc;
  RecordingTrash trash;
  // Declared after doc and trash, so the host binds constructed objects.
  TDocumentLabHost host{doc, {}};
};

// Walks only the keyword rows of the operation table. Each keyword must be unique, with 177 in
// all. PROMPT must precede CROP_EX, and ROTATE_FINE must be the last keyword row.
TEST(LabCommandTable, EveryKeywordOnceInOrderEachRowLiveControlOrWaiting) {
  std::set<std::string> keywords;
  size_t prompt = 0, crop = 0, rotate = 0, lines = 0;
  for (const TOperationDef& d : OperationTable()) {
    if (d.LabKeyword == nullptr) continue;
    SCOPED_TRACE(d.LabKeyword);
    EXPECT_TRUE(keywords.insert(d.LabKeyword).second);
    // Positions count keyword rows only, since rows without a keyword were skipped.
    const size_t at = lines++;
    if (std::string(d.LabKeyword) == "PROMPT") prompt = at;
    if (std::string(d.LabKeyword) == "CROP_EX") crop = at;
    if (std::string(d.LabKeyword) == "ROTATE_FINE") rotate = at;
    // A control command has no function here; a live row has no control command.
    if (d.Control != TLabControl::None) {
      EXPECT_FALSE(d.Live());
    }
  }
  EXPECT_EQ(keywords.size(), 177u);
  EXPECT_LT(prompt, crop);
  EXPECT_EQ(rotate, lines - 1);
  // Rows listed here exist as keywords but are not Live; the next list must be Live.
  for (const char* k : {"TEXTMARK_BOTTOMLEFT", "SWAP", "TEXTMARK_TOPLEFT"})
    EXPECT_FALSE(FindOperationByKeyword(k)->Live()) << k;
  for (const char* k : {"CROP_EX", "GRAYSCALE", "QUANTIZE256", "TRUECOLOR", "RESIZE%%", "DELACE"})
    EXPECT_TRUE(FindOperationByKeyword(k)->Live()) << k;
}

// Each case is checked against a 40 by 30 picture. nullopt means refused; otherwise the result is
// the clamped arguments. For example, BRIGHTNESS with 300 in the second slot is refused, while
// CONTRAST_CURVE clamps 300 and -300 to 255 and -255. CROP packs each corner as x + 65536*y: 10,5
// to 30,25 fits, but a right edge of 41 exceeds 40 and is refused.
TEST(LabCommandTable, ArgumentRulesClampOrRefuse) {
  struct Case {
    const char* keyword;
    TOperationArgs args;
    std::optional<TOperationArgs> checked;
  } cases[] = {
      {"BRIGHTNESS", {10, 300, 0}, std::nullopt},
      {"BRIGHTNESS", {10, -255, 255}, TOperationArgs{10, -255, 255, 0}},
      {"CONTRAST_CURVE", {300, -300, 5}, TOperationArgs{255, -255, 5, 0}},
      {"GAMMA", {120, 0, 0}, std::nullopt},
      {"BACK_FILL", {300, 0, 0}, std::nullopt},
      {"BACK_FILL", {300, 0, 5000}, TOperationArgs{255, 1, 999, 0}},
      {"BRIGHTNESS_HIGH", {-300, 2, -7}, TOperationArgs{-255, 2, -7, 0}},
      {"DESPECKLE", {20}, TOperationArgs{9, 0, 0, 0}},
      {"UNSPOT", {200}, std::nullopt},
      {"INTERLACE", {5, 2}, std::nullopt},
      {"INTERLACE", {5, 1}, TOperationArgs{5, 1, 0, 0}},
      {"AUTO_FLASH", {5}, TOperationArgs{5, 0, 0, 0}},
      {"CROP", {10 + 65536 * 5, 30 + 65536 * 25}, TOperationArgs{10 + 65536 * 5, 30 + 65536 * 25, 0, 0}},
      {"CROP", {10 + 65536 * 5, 41 + 65536 * 25}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.args[0]));
    // CheckedArguments takes the picture size, 40 and 30, against which crop corners are judged.
    const TOperationCall call{FindOperationByKeyword(c.keyword), c.args};
    EXPECT_EQ(call.CheckedArguments(40, 30), c.checked);
  }
}

// Commands applied directly are recorded as script lines, and replaying them on the reopened file
// must give the same pixels. Rotate takes hundredths of a degree (9000 records ROTATE=90). The
// rectangle 3,4,20,25 records as CROP_EX with origin 3,4 and size 17,21.
TEST_F(LabDocument, ScriptLinesGiveTheSamePixelsAsTheCommands) {
  const fs::path file = Write("pic.bmp", 40, 30);
  Open(file);
  ASSERT_TRUE(doc.Rotate(9000, false));
  ASSERT_TRUE(doc.Crop({3, 4, 20, 25}));
  ASSERT_TRUE(doc.Flip(true));
  const std::vector<std::string> recorded = doc.RecordedCommands();
  EXPECT_EQ(recorded, (std::vector<std::string>{"ROTATE=90", "CROP_EX=3,4,17,21", "FLIP_VERTICAL"}));
  const PixelStore byCommands = doc.Bitmap().Store();

  // Reopening restores the original pixels before the replay.
  Open(file);
  const auto r = Run({recorded.begin(), recorded.end()});
  EXPECT_EQ(r.End, TLabEnd::Finished);
  EXPECT_EQ(doc.Bitmap().Store().Data, byCommands.Data);
  EXPECT_EQ(doc.Bitmap().Width(), 17);
  EXPECT_EQ(doc.RecordedCommands(), recorded);  // the script recorded nothing
  EXPECT_TRUE(doc.Modified());

  // The packed CROP of the same rectangle.
  Open(file);
  // Packed corners 3,4 and 20,25 give the same 17 by 21 result as CROP_EX.
  Run({"CROP=" + std::to_string(3 + 65536 * 4) + "," + std::to_string(20 + 65536 * 25)});
  EXPECT_EQ(doc.Bitmap().Width(), 17);
  EXPECT_EQ(doc.Bitmap().Height(), 21);
}

TEST_F(LabDocument, AKeywordWithoutItsOperationIsRefusedInWords) {
  Open(Write("pic.bmp", 8, 8));
  const auto r = Run({"ROTATE=90", "SWAP", "FLIP_VERTICAL"});
  EXPECT_EQ(r.End, TLabEnd::Failed);
  EXPECT_EQ(r.Error, "SWAP: not available yet");
  EXPECT_EQ(r.Line, 2u);
  EXPECT_EQ(doc.StatusText(), "Aborting.");
  EXPECT_FALSE(doc.Apply(TOperationCall{FindOperationByKeyword("TEXTMARK_TOPRIGHT"), {}}, "Text mark"));
  EXPECT_EQ(doc.LastError(), "TEXTMARK_TOPRIGHT: not available yet");
}

// PerformLabScript returns nothing for an empty editor. Otherwise one Undo restores the picture
// from before all three lines. With NoBackup toggled, no undo copy is left.
TEST_F(LabDocument, PerformKeepsTheUndoCopyTakenBeforeTheRun) {
  Open(Write("pic.bmp", 12, 10));
  const PixelStore before = doc.Bitmap().Store();
  TLabEditor editor;
  EXPECT_FALSE(PerformLabScript(doc, editor, host).has_value());  // empty script: nothing
  editor.SetText("ROTATE=90\nFLIP_HORIZONTAL\nROTATE=45");
  const auto r = PerformLabScript(doc, editor, host);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->End, TLabEnd::Finished);
  EXPECT_FALSE(doc.ScriptRunning());
  ASSERT_TRUE(doc.UndoAvailable());
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Bitmap().Store().Data, before.Data);

  editor.ToggleNoBackup();
  PerformLabScript(doc, editor, host);
  EXPECT_FALSE(doc.UndoAvailable());
}

// Before the editor opens, commands collect in the document's list. ActivateLabEditor moves them
// into the editor and empties the list. Each later command goes straight to the editor, and
// LineAppended fires once, for the new line only.
TEST_F(LabDocument, TheRecorderFillsTheHiddenListUntilTheEditorOpens) {
  Open(Write("pic.bmp", 12, 10));
  doc.Flip(false);
  TLabEditor editor;
  int appended = 0;
  editor.LineAppended = [&](const std::string&) { ++appended; };
  ActivateLabEditor(doc, editor);
  EXPECT_EQ(editor.Lines(), std::vector<std::string>{"FLIP_HORIZONTAL"});
  EXPECT_TRUE(doc.RecordedCommands().empty());
  doc.Rotate(27000, false);
  EXPECT_EQ(editor.Lines(), (std::vector<std::string>{"FLIP_HORIZONTAL", "ROTATE=270"}));
  EXPECT_EQ(appended, 1);
  EXPECT_TRUE(doc.RecordedCommands().empty());
  // The script run through the document records nothing into the editor either.
  PerformLabScript(doc, editor, host);
  EXPECT_EQ(editor.Lines().size(), 2u);
  // With comments on, the JPEG comment carries an encoder line followed by the editor's lines.
  editor.ToggleComments();
  EXPECT_EQ(DocumentJpegComment(doc).value_or(""),
            "Encoder: Kelvra 8.9 (https://www.kelvra.org/)\n\nLab Commands:\n\nFLIP_HORIZONTAL\nROTATE=270\n");
}

// save=_Flipped writes Pic_Flipped.bmp beside the picture, with the suffix after the stem; the
// lowercase keyword works too. The plain SAVE targets the open file itself, so without leave to
// overwrite the run fails there.
TEST_F(LabDocument, SaveWritesBesideThePictureUnderItsNameAndSuffix) {
  const fs::path file = Write("Pic.bmp", 12, 10);
  Open(file);
  auto r = Run({"FLIP_VERTICAL", "save=_Flipped", "SAVE"});
  // The plain SAVE would replace the picture: refused without leave to overwrite.
  EXPECT_EQ(r.End, TLabEnd::Failed);
  EXPECT_EQ(r.Error, "SAVE: " + file.string() + " exists (--overwrite replaces it)");
  EXPECT_TRUE(fs::exists(dir / "Pic_Flipped.bmp"));

  // In the window, the first save of a run asks; later saves take that answer.
  host.AskOverwrite = true;
  dialogs.QueueMsgBoxResult(mrYes);
  r = Run({"SAVE=_Flipped", "ROTATE=90", "SAVE=_Flipped"});
  EXPECT_EQ(r.End, TLabEnd::Finished);
  ASSERT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).size(), 1u);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox)[0].caption, "Overwrite existing file");
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox)[0].text, "Pic_Flipped.bmp exists.");
  EXPECT_FALSE(doc.Modified());
  TPictureDocument saved;
  ASSERT_TRUE(saved.Open((dir / "Pic_Flipped.bmp").string(), {}).ok());
  EXPECT_EQ(saved.Bitmap().Store().Data, doc.Bitmap().Store().Data);

  // SaveExtension replaces the picture's own extension in the saved name.
  host.SaveExtension = ".png";
  EXPECT_EQ(Run({"SAVE=_p"}).End, TLabEnd::Finished);
  EXPECT_TRUE(fs::exists(dir / "Pic_p.png"));
}

// A script's SAVE goes through the one save: into JPEG with the editor's comment option on,
// the file carries the script as its comment; the picture keeps its own name.
TEST_F(LabDocument, SaveAsJpegCarriesTheScriptAsItsComment) {
  const fs::path file = Write("Pic.bmp", 16, 12);
  Open(file);
  TLabEditor editor;
  // The editor must be active with comments on for the JPEG to carry the lines. After saving, the
  // document still names the original file.
  ActivateLabEditor(doc, editor);
  editor.SetText("FLIP_VERTICAL\nSAVE=_c");
  editor.ToggleComments();
  host.SaveExtension = ".jpg";
  ASSERT_EQ(Run(editor.Lines()).End, TLabEnd::Finished);
  EXPECT_EQ(doc.CurrentFile(), file.string());
  const std::vector<uint8_t> jpeg = ReadWholeFile(dir / "Pic_c.jpg");
  const std::string text(jpeg.begin(), jpeg.end());
  EXPECT_NE(text.find("Lab Commands:\n\nFLIP_VERTICAL\nSAVE=_c\n"), std::string::npos);
}

// The script-only correction rows run the corrections they name, with their arguments.
TEST_F(LabDocument, CorrectionRowsRunTheirCorrections) {
  // Each case applies the expected correction to a copy of the freshly opened bitmap with a fresh
  // state, with Param1..3 set from the line's arguments. The result is then compared with the
  // script's.
  const struct {
    const char* line;
    std::function<void(TBitmap&, TCorrectionState&)> expected;
  } cases[] = {
      {"NORMALIZE", [](TBitmap& b, TCorrectionState& s) { NormalizeToHighest(b, s); }},
      {"REFERENCE=1", [](TBitmap& b, TCorrectionState& s) { DoReference(b, s, true); }},
      {"REFERENCE", [](TBitmap& b, TCorrectionState& s) { DoReference(b, s, false); }},
      {"CONFORM_GAMMA=170", [](TBitmap& b, TCorrectionState& s) { s.Param1 = 170; DoConformGamma(b, s); }},
      {"CONFORM_GAMMA_RGB=90,120,160",
       [](TBitmap& b, TCorrectionState& s) {
         s.Param1 = 90, s.Param2 = 120, s.Param3 = 160;
         DoConformGammaRGB(b, s);
       }},
  };
  const fs::path file = Write("Pic.bmp", 40, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Open(file);
    TBitmap expected;
    expected.Assign(doc.Bitmap());
    TCorrectionState state;
    c.expected(expected, state);
    ASSERT_EQ(Run({c.line}).End, TLabEnd::Finished);
    EXPECT_EQ(doc.Bitmap().Store().Data, expected.Store().Data);
  }
}

// CLEARBUFFERS (and the start of every run) empties the duplicate picture, never the
// undo copy.
TEST_F(LabDocument, ClearBuffersEmptiesTheDuplicateNotTheUndoCopy) {
  // The flip creates the undo copy that must survive. park fills the duplicate bitmap so its
  // emptying can be seen, both after CLEARBUFFERS and after a run holding only REFRESH.
  Open(Write("Pic.bmp", 12, 10));
  ASSERT_TRUE(doc.Apply(MakeCall("FlipVertical"), "Flip"));
  const auto park = [this] { test::FillCoded(doc.Corrections.DuplicateBitmap, 6, 5); };
  park();
  ASSERT_EQ(Run({"CLEARBUFFERS"}).End, TLabEnd::Finished);
  EXPECT_TRUE(doc.Corrections.DuplicateBitmap.Empty());
  EXPECT_TRUE(doc.UndoAvailable());
  park();
  ASSERT_EQ(Run({"REFRESH"}).End, TLabEnd::Finished);
  EXPECT_TRUE(doc.Corrections.DuplicateBitmap.Empty());
}

// LOADFILE=*_b.bmp loads the 7-wide picture but keeps a as the current file, unmodified. RELOAD
// therefore brings back the 12-wide original.
TEST_F(LabDocument, LoadFileKeepsTheNameAndDeleteUsesTheTrash) {
  const fs::path a = Write("a.jpeg.bmp", 12, 10);
  const fs::path b = Write("a.jpeg_b.bmp", 7, 5);
  Open(a);
  EXPECT_EQ(Run({"LOADFILE=*_b.bmp"}).End, TLabEnd::Finished);
  EXPECT_EQ(doc.PictureWidth(), 7);
  EXPECT_EQ(doc.CurrentFile(), a.string());
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(Run({"RELOAD"}).End, TLabEnd::Finished);
  EXPECT_EQ(doc.PictureWidth(), 12);
  // DELETE trashes only the current file, and b stays. NEXT fails without a bookmark list.
  EXPECT_EQ(Run({"DELETE"}).End, TLabEnd::Finished);
  EXPECT_EQ(trash.moved, std::vector<std::string>{a.string()});
  EXPECT_TRUE(fs::exists(b));
  const auto r = Run({"NEXT"});
  EXPECT_EQ(r.Error, "NEXT: there is no bookmark list to step through");
}

// No dialog at gamma 100 without resizing. Answering No still gives Go, and YesToAll gives
// DisableFirst. That answer is remembered, so the last call gives Go without asking, leaving two
// dialogs.
TEST_F(LabDocument, ViewSettingsQuestion) {
  bool yesToAll = false;
  EXPECT_EQ(AskAboutViewSettings(100, false, yesToAll), TScriptViewAnswer::Go);
  EXPECT_TRUE(dialogs.Records().empty());
  dialogs.QueueMsgBoxResult(mrNo);
  EXPECT_EQ(AskAboutViewSettings(150, false, yesToAll), TScriptViewAnswer::Go);
  EXPECT_EQ(dialogs.Records().back().text,
            "You have screen gamma enabled, which is cumulative;\nit will affect batch image processing results.\nDisable?");
  dialogs.QueueMsgBoxResult(mrYesToAll);
  EXPECT_EQ(AskAboutViewSettings(100, true, yesToAll), TScriptViewAnswer::DisableFirst);
  EXPECT_EQ(dialogs.Records().back().text,
            "You have an automatic resizing feature enabled;\nit will affect batch image processing results.\nDisable?");
  EXPECT_EQ(AskAboutViewSettings(150, true, yesToAll), TScriptViewAnswer::Go);
  EXPECT_EQ(dialogs.Records().size(), 2u);
}

}  // namespace
}  // namespace kelvra
