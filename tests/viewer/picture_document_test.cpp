/*
 * Drives TPictureDocument the way the viewer does and checks several results of each action
 * together. Most fixtures open a picture saved as a BMP, edit it through the document's named
 * commands or through Apply with an operation row, then check the pixels, the one-level undo
 * backup, the Modified flag, the recorded Lab commands and the status texts. Message boxes and the
 * clipboard go to recording objects, installed by scope members for the fixture's lifetime.
 * Observers added with Subscribe receive a mask of dc flags for each notification. Further tests
 * cover the operation table, marquee snapping, multi-page TIFFs, reduced JPEG decodes and damaged
 * JPEGs.
 */
#include "viewer/picture_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "imaging/codecs/codec_registry.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/png_tiff/png_tiff_fixtures.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "support/coded_bitmap.h"
#include "support/temp_home.h"
#include "viewer/auto_fix_commands.h"
#include "viewer/selection.h"
#include "viewer/viewer_menus.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

using test::FillCoded;

// Reads the 24-bit pixel at (x, y) with blue in the low byte, green next and red in bits 16-23.
// The result can be compared with Coded or with a 0x00RRGGBB constant.
uint32_t Bgr(const TBitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

// Gives the value Bgr is expected to read at (x, y) of a FillCoded picture: x in the low byte, y
// in the next, and (x + y) mod 256 in the top byte. For example, Coded(10, 5) is 0x0F050A. x and y
// must stay below 256 for their bytes not to overlap; the largest used here is 109.
uint32_t Coded(int x, int y) { return static_cast<uint32_t>(x | (y << 8) | (((x + y) & 0xFF) << 16)); }

class DocumentTest : public ::testing::Test {
 protected:
  // Every test opens a file, so the picture readers are registered before any Open.
  void SetUp() override { InitPictureReaders(); }

  // Writes the bitmap as a BMP file and opens it in the document.
  void OpenBitmap(const TBitmap& b, const std::string& name = "pic.bmp") {
    const fs::path file = dir / name;
    SavePictureFile(file, b, "BMP");
    // An assertion here returns from this helper only; the calling test carries on after a failed
    // open.
    ASSERT_TRUE(doc.Open(file.string(), {}).ok());
  }
  // Opens a w x h FillCoded picture under the default name pic.bmp, which replaces whatever the
  // document held.
  void OpenCoded(int w, int h) {
    TBitmap b;
    FillCoded(b, w, h);
    OpenBitmap(b);
  }

  const fs::path dir = test::MakeTestDir("document");
  // Every message box the document shows is recorded here, so tests can count boxes and read their
  // text and type.
  TScriptedDialogs dialogs;
  // Each scope is declared after the object it installs, so it is built after that object and
  // destroyed before it.
  TDialogsScope dialogsScope{dialogs};
  TMemoryClipboard clipboard;
  TClipboardScope clipboardScope{clipboard};
  // Declared last, so it is destroyed before the scopes that give it its dialogs and clipboard.
  TPictureDocument doc;
};

TEST_F(DocumentTest, TheRoadTakesABackupMarksModifiedRecordsAndTellsObservers) {
  // Crop takes left, top, right, bottom, while the recorded CROP_EX line holds left, top, width,
  // height. So {10, 5, 30, 25} is recorded as 10,5,20,20, and the new pixel (0, 0) is the old (10,
  // 5).
  OpenCoded(40, 30);
  uint32_t told = 0;
  // told ORs the masks of all notifications, so the check below only needs each flag to arrive in
  // some notification.
  doc.Subscribe([&](uint32_t changes) { told |= changes; });
  ASSERT_FALSE(doc.UndoAvailable());
  ASSERT_FALSE(doc.Modified());

  ASSERT_TRUE(doc.Crop({10, 5, 30, 25}));
  EXPECT_TRUE(doc.UndoAvailable());
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.StatusText(), "Ready.");
  EXPECT_EQ(doc.RecordedCommands(), std::vector<std::string>{"CROP_EX=10,5,20,20"});
  EXPECT_EQ(told & (dcPicture | dcUndo | dcSource), dcPicture | dcUndo | dcSource);
  EXPECT_EQ(doc.PictureWidth(), 20);
  EXPECT_EQ(Bgr(doc.Bitmap(), 0, 0), Coded(10, 5));

  // The status says what runs, then "Ready.".
  std::vector<std::string> statuses;
  // This observer is added after the crop, so it sees only the rotation's notifications. Rotate
  // shows one busy text for taking the backup and another for rotating, each followed by Ready.
  doc.Subscribe([&](uint32_t changes) {
    if (changes & dcStatus) statuses.push_back(doc.StatusText() + "|" + doc.BusyText());
  });
  ASSERT_TRUE(doc.Rotate(kRotate90, false));
  EXPECT_EQ(statuses, (std::vector<std::string>{"Busy ...|Creating backup...", "Ready.|", "Busy ...|Rotating...",
                                                "Ready.|"}));
}

TEST_F(DocumentTest, AScriptTakesNoBackupWhenAskedAndRecordsNothing) {
  OpenCoded(8, 8);
  {
    // With true, the script runs edits without a backup: the picture changes and is Modified, but
    // Undo has nothing to restore.
    auto script = doc.ScriptScope(true);
    ASSERT_TRUE(doc.Flip(true));
    EXPECT_FALSE(doc.UndoAvailable());
    EXPECT_TRUE(doc.Modified());
  }
  // Leaving the scope resets both the running flag and the no-backup flag.
  EXPECT_FALSE(doc.ScriptRunning());
  EXPECT_FALSE(doc.NoLabBackup());
  {
    // With false, the script keeps the backup, but neither kind of script records Lab commands;
    // only the later flip outside any script is recorded.
    auto script = doc.ScriptScope(false);
    ASSERT_TRUE(doc.Flip(false));
    EXPECT_TRUE(doc.UndoAvailable());
  }
  EXPECT_TRUE(doc.RecordedCommands().empty());
  ASSERT_TRUE(doc.Flip(false));
  EXPECT_EQ(doc.RecordedCommands(), std::vector<std::string>{"FLIP_HORIZONTAL"});
}

// Stands for an operation that builds a new store from the old one; it fails before returning
// anything.
PixelStore Throws(const PixelStore&, const TOperationArgs&, const TOperationEnv&) {
  throw std::runtime_error("no room");
}
// Stands for an operation that edits the bitmap in place. It writes a byte before failing, so the
// test can tell whether the partial change is rolled back, even when no backup was taken.
void ThrowsHalfWay(TBitmap& b, const TOperationArgs&, const TOperationEnv&) {
  b.ScanLine(0)[0] = 0xEE;  // a first change, then the failure
  throw std::runtime_error("no room");
}

TEST_F(DocumentTest, AThrowingOperationLeavesThePictureAsItWas) {
  // Two rows share a name: one goes through the returning kind, the other through the in-place
  // kind. The cases run each row with a backup and inside a no-backup script, four runs in all.
  const TOperationDef make{"Broken", "BROKEN", TArgRule::None, 0, 0, 0, "", false, "Breaking...", nullptr, Throws};
  const TOperationDef run{"Broken", "BROKEN", TArgRule::None, 0, 0, 0, "", true, nullptr, ThrowsHalfWay, nullptr};
  struct Case {
    const char* name;
    const TOperationDef* def;
    bool script;
  } cases[] = {{"make after backup", &make, false}, {"run after backup", &run, false},
               {"make without backup", &make, true}, {"run without backup", &run, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetSize(6, 4);
    b.ScanLine(1)[2] = 7;
    // Each case reopens a fresh 6 x 4 8-bit picture with one marked byte, so all four cases start
    // from the same bytes.
    OpenBitmap(b);
    const std::vector<uint8_t> before = doc.Bitmap().Store().Data;
    dialogs.ClearRecords();
    bool ok = true;
    // Inside a script no dialog appears. Outside one, a single message box shows the caption, a
    // blank line and the exception text.
    if (c.script) {
      auto script = doc.ScriptScope(true);
      ok = doc.Apply({c.def, {}}, "Broken");
      EXPECT_TRUE(dialogs.Records().empty());
    } else {
      ok = doc.Apply({c.def, {}}, "Broken");
      ASSERT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).size(), 1u);
      EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox)[0].text, "Broken\n\nno room");
    }
    // In every case the apply fails and LastError keeps the exception text. The depth and bytes
    // equal the opened ones, nothing is modified, recorded or left busy, and the status ends at
    // Error.
    EXPECT_FALSE(ok);
    EXPECT_EQ(doc.LastError(), "no room");
    EXPECT_EQ(doc.Bitmap().Store().BitsPerPixel, 8);
    EXPECT_EQ(doc.Bitmap().Store().Data, before);
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.ScriptRunning());
    EXPECT_TRUE(doc.RecordedCommands().empty());
    EXPECT_EQ(doc.StatusText(), "Error.");
    EXPECT_EQ(doc.BusyText(), "");
  }
}

// A picture of the depth with a palette of its own and a pattern of indices.
void PalettePicture(TPixelFormat format, TBitmap& clean) {
  // For depths below 24 bits, each of the 2, 16 or 256 palette entries gets a colour computed from
  // its index; the 24-bit picture has no palette. Each row is then filled across its whole Stride
  // with a byte pattern that shifts from row to row.
  TBitmap b;
  b.SetPixelFormat(format);
  b.SetSize(13, 5);
  const int bits = PixelFormatBits(format);
  if (bits < 24) {
    std::vector<TRGBQuad> palette(1u << bits);
    for (size_t i = 0; i < palette.size(); ++i)
      palette[i] = {static_cast<uint8_t>(i * 3 + 1), static_cast<uint8_t>(250 - i), static_cast<uint8_t>(i * 7), 0};
    b.SetPalette(palette);
  }
  for (int y = 0; y < 5; ++y) {
    uint8_t* row = b.ScanLine(y);
    const size_t bytes = b.Store().Stride;
    for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>((i * 37 + y * 11) & 0xFF);
  }
  // Padding bits past the width stay 0, as every writer leaves them.
  clean.Assign(b);
  clean.SetSize(13, 5);
}

TEST_F(DocumentTest, UndoRestoresDepthPaletteAndPixelsOnce) {
  // Rotating 13 x 5 by 90 degrees gives width 5. One Undo must then restore the depth, palette and
  // bytes as they were after opening, which is after the BMP round trip rather than the in-memory
  // original.
  for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit}) {
    SCOPED_TRACE(PixelFormatBits(format));
    TBitmap original;
    PalettePicture(format, original);
    OpenBitmap(original);
    const PixelStore opened = doc.Bitmap().Store();
    ASSERT_TRUE(doc.Rotate(kRotate90, false));
    ASSERT_EQ(doc.PictureWidth(), 5);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Bitmap().Store().BitsPerPixel, opened.BitsPerPixel);
    EXPECT_EQ(doc.Bitmap().Palette(), opened.Palette);
    EXPECT_EQ(doc.Bitmap().Store().Data, opened.Data);
    // Undo of an unedited picture leaves it unmodified; there is one level only.
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.UndoAvailable());
    EXPECT_FALSE(doc.Undo());
  }
}

TEST_F(DocumentTest, AStepOfACompositeCommandKeepsTheFirstBackup) {
  TBitmap original;
  PalettePicture(pf4bit, original);
  OpenBitmap(original);
  const PixelStore opened = doc.Bitmap().Store();
  ASSERT_TRUE(doc.Flip(true));
  {
    // Under a BusyScope the inner flip is a step of a running command: it is not recorded and
    // keeps the backup taken by the first flip. One Undo therefore goes back past both flips to
    // the opened picture.
    auto busy = doc.BusyScope();
    ASSERT_TRUE(doc.Flip(false));
  }
  EXPECT_EQ(doc.RecordedCommands(), std::vector<std::string>{"FLIP_VERTICAL"});
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Bitmap().Palette(), opened.Palette);
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Data);
}

TEST_F(DocumentTest, LowMemoryRefusesTheEditWithTheDesignsTexts) {
  OpenCoded(100, 100);
  // The document asks this hook before an edit. With 1000 bytes the flip is refused with two
  // boxes: a warning giving the required and actual sizes, then one about the failed backup. The
  // picture and the record stay unchanged, and once 1 << 40 bytes are reported the same flip goes
  // through.
  doc.AvailableMemory = [] { return uint64_t{1000}; };
  EXPECT_FALSE(doc.Flip(true));
  const auto boxes = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text,
            "Free memory is fragmented or running low.\nSelect Tools | Memory to clear and check buffers.\n"
            "\nRequired=28672 Actual=1000");
  EXPECT_EQ(boxes[0].dlgType, mtWarning);
  EXPECT_NE(boxes[1].text.find("Backup failed. Free memory is fragmented"), std::string::npos);
  EXPECT_NE(boxes[1].text.find("It is recommended that you save modifications"), std::string::npos);
  EXPECT_EQ(Bgr(doc.Bitmap(), 0, 0), Coded(0, 0));
  EXPECT_TRUE(doc.RecordedCommands().empty());
  doc.AvailableMemory = [] { return uint64_t{1} << 40; };
  EXPECT_TRUE(doc.Flip(true));
}

TEST_F(DocumentTest, CropExArgumentsMustLieInsideThePicture) {
  OpenCoded(200, 100);
  auto script = doc.ScriptScope(true);
  // Through MakeCall, Crop takes x, y, width, height. 150 + 100 passes the width of 200, and a
  // zero width is refused; both leave the picture as it was.
  EXPECT_FALSE(doc.Apply(MakeCall("Crop", {150, 20, 100, 50}), "Crop"));
  EXPECT_FALSE(doc.Apply(MakeCall("Crop", {10, 20, 0, 50}), "Crop"));
  EXPECT_EQ(doc.PictureWidth(), 200);
  // The accepted call moves (10, 20) to (0, 0) and (109, 69) to (99, 49), and its Lab line repeats
  // its four numbers.
  ASSERT_TRUE(doc.Apply(MakeCall("Crop", {10, 20, 100, 50}), "Crop"));
  EXPECT_EQ(doc.PictureWidth(), 100);
  EXPECT_EQ(doc.PictureHeight(), 50);
  EXPECT_EQ(Bgr(doc.Bitmap(), 0, 0), Coded(10, 20));
  EXPECT_EQ(Bgr(doc.Bitmap(), 99, 49), Coded(109, 69));
  EXPECT_EQ(MakeCall("Crop", {10, 20, 100, 50}).LabLine(), "CROP_EX=10,20,100,50");
}

// A white picture with a pattern inside the given borders.
void Bordered(int w, int h, int left, int top, int right, int bottom, TBitmap& b) {
  // Border pixels become 0xFF in all three bytes, which is white, and the rest keeps the coded
  // pattern. right and bottom count pixels in from the far edges.
  FillCoded(b, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < left || y < top || x >= w - right || y >= h - bottom) std::fill_n(b.ScanLine(y) + 3 * x, 3, 0xFF);
}

TEST_F(DocumentTest, TrimRemovesUniformBordersOnEverySideAlike) {
  struct Case {
    const char* name;
    int left, top, right, bottom;
  } cases[] = {{"ten pixels", 10, 10, 10, 10}, {"one pixel", 1, 1, 1, 1}, {"uneven", 3, 1, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    Bordered(60, 40, c.left, c.top, c.right, c.bottom, b);
    OpenBitmap(b);
    // Trim over the whole 60 x 40 picture drops the white borders. With the uneven case 3, 1, 0, 2
    // the result is 57 x 37, and its first pixel is the old (3, 1).
    ASSERT_TRUE(doc.Trim({0, 0, 60, 40}));
    EXPECT_EQ(doc.PictureWidth(), 60 - c.left - c.right);
    EXPECT_EQ(doc.PictureHeight(), 40 - c.top - c.bottom);
    EXPECT_EQ(Bgr(doc.Bitmap(), 0, 0), Coded(c.left, c.top));
  }
  // A selection of one colour: nothing to trim, nothing changes.
  TBitmap uniform;
  Bordered(60, 40, 10, 10, 10, 10, uniform);
  OpenBitmap(uniform);
  // The selection {0, 0, 60, 8} lies inside the 10-row white top border, so it holds one colour.
  // Trim fails without taking a backup or marking the picture modified.
  EXPECT_FALSE(doc.Trim({0, 0, 60, 8}));
  EXPECT_EQ(doc.PictureWidth(), 60);
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.UndoAvailable());
}

TEST_F(DocumentTest, RightAngleTurnsAndFlipsMovePixelsExactly) {
  // 3 x 2:  a b c / d e f, pixel (x, y) coded.
  struct Case {
    const char* name;
    std::function<bool(TPictureDocument&)> run;
    int w, h;
    // source coordinates of each destination pixel, row by row
    std::vector<std::pair<int, int>> from;
    const char* line;
  } cases[] = {
      {"90 clockwise", [](TPictureDocument& d) { return d.Rotate(kRotate90, false); }, 2, 3,
       {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}}, "ROTATE=90"},
      {"270 clockwise", [](TPictureDocument& d) { return d.Rotate(kRotate270, false); }, 2, 3,
       {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}, "ROTATE=270"},
      {"180", [](TPictureDocument& d) { return d.Rotate(kRotate180, false); }, 3, 2,
       {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}}, "ROTATE=180"},
      {"flip vertical", [](TPictureDocument& d) { return d.Flip(true); }, 3, 2,
       {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}}, "FLIP_VERTICAL"},
      {"flip horizontal", [](TPictureDocument& d) { return d.Flip(false); }, 3, 2,
       {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}}, "FLIP_HORIZONTAL"},
  };
  // Each case opens the same 3 x 2 coded picture, runs one turn or flip, and compares every
  // destination pixel with the source pixel listed for it. For 90 clockwise, the new top-left
  // pixel is the old bottom-left (0, 1), and 3 x 2 becomes 2 x 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenCoded(3, 2);
    // The count is taken after the open, so the check needs exactly one new entry, whatever the
    // open left in the record.
    const size_t recorded = doc.RecordedCommands().size();
    ASSERT_TRUE(c.run(doc));
    ASSERT_EQ(doc.PictureWidth(), c.w);
    ASSERT_EQ(doc.PictureHeight(), c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const auto [sx, sy] = c.from[static_cast<size_t>(y * c.w + x)];
        EXPECT_EQ(Bgr(doc.Bitmap(), x, y), Coded(sx, sy)) << x << "," << y;
      }
    ASSERT_EQ(doc.RecordedCommands().size(), recorded + 1);
    EXPECT_EQ(doc.RecordedCommands().back(), c.line);
  }
}

TEST_F(DocumentTest, FineRotationTurnsOnACanvasFilledWithTheBackground) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(200, 100);
  // Each row is 600 bytes, 3 x 200, all 0x80, so the whole picture is uniform grey.
  for (int y = 0; y < 100; ++y) std::fill_n(b.ScanLine(y), 600, 0x80);
  OpenBitmap(b);
  doc.BackgroundColor = 0x0000FF00;  // green, as 0x00BBGGRR
  // -3000 is 30 degrees counter-clockwise, recorded as 33000.
  ASSERT_TRUE(doc.Rotate(-3000, true));
  EXPECT_EQ(doc.RecordedCommands().back(), "ROTATE_FINE=33000");
  const double a = 30 * std::acos(-1.0) / 180;
  // The canvas is the bounding box of the turned rectangle. At 30 degrees, ceil(200 cos + 100 sin)
  // = ceil(223.2) = 224 wide, and ceil(100 + 86.6) = 187 high. The 1e-6 keeps an exact integer
  // from being rounded up by floating-point error.
  EXPECT_EQ(doc.PictureWidth(), static_cast<int>(std::ceil(200 * std::cos(a) + 100 * std::sin(a) - 1e-6)));
  EXPECT_EQ(doc.PictureHeight(), static_cast<int>(std::ceil(200 * std::sin(a) + 100 * std::cos(a) - 1e-6)));
  // Green sits in the middle byte both in 0x00BBGGRR and in Bgr's order, so the background reads
  // back as 0x00FF00.
  EXPECT_EQ(Bgr(doc.Bitmap(), 0, 0), 0x00FF00u);  // a corner of the canvas
  const int cx = doc.PictureWidth() / 2, cy = doc.PictureHeight() / 2;
  EXPECT_EQ(Bgr(doc.Bitmap(), cx, cy), 0x808080u);
  // Counter-clockwise: the right end of the picture rises, so right of the centre the
  // picture lies above the middle line and the background below it.
  EXPECT_EQ(Bgr(doc.Bitmap(), cx + 80, cy - 40), 0x808080u);
  EXPECT_EQ(Bgr(doc.Bitmap(), cx + 80, cy + 40), 0x00FF00u);
  // A fine angle of 0 cancels.
  EXPECT_FALSE(doc.Rotate(0, true));
}

TEST_F(DocumentTest, CopyAndPasteGoThroughTheClipboard) {
  OpenCoded(30, 20);
  // Copying the region {5, 4, 15, 10} puts a 10 x 6 picture on the clipboard.
  ASSERT_TRUE(doc.CopyRegion({5, 4, 15, 10}));
  ASSERT_TRUE(clipboard.HasPicture());
  // Pasted into a selection: drawn at its corner, cut to its size.
  ASSERT_TRUE(doc.PasteIntoSelection({20, 12, 24, 20}));
  EXPECT_EQ(Bgr(doc.Bitmap(), 20, 12), Coded(5, 4));
  // Pixel (23, 17) gets (8, 9), three right and five down from the copied corner. (24, 12) lies on
  // the selection's exclusive right edge and keeps its own pixel.
  EXPECT_EQ(Bgr(doc.Bitmap(), 23, 17), Coded(8, 9));
  EXPECT_EQ(Bgr(doc.Bitmap(), 24, 12), Coded(24, 12));
  EXPECT_TRUE(doc.UndoAvailable());
  // Pasting a whole picture over a modified one asks first; No changes nothing.
  doc.AskDiscard = [] { return false; };
  EXPECT_FALSE(doc.PasteImage());
  EXPECT_EQ(doc.Source().Path, (dir / "pic.bmp").string());
  doc.AskDiscard = [] { return true; };
  // With consent, PasteImage makes an untitled 10 x 6 picture whose last pixel (9, 5) is the
  // copied (14, 9). Undo still restores the 30-wide picture it replaced.
  ASSERT_TRUE(doc.PasteImage());
  EXPECT_TRUE(doc.Source().IsUntitled());
  EXPECT_EQ(doc.Source().Name(), "Untitled");
  EXPECT_EQ(doc.PictureWidth(), 10);
  EXPECT_EQ(Bgr(doc.Bitmap(), 9, 5), Coded(14, 9));
  // The picture it replaced comes back with Undo.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.PictureWidth(), 30);
}

TEST_F(DocumentTest, AClipboardThatRefusesThePictureSaysSo) {
  OpenCoded(30, 20);
  // With the clipboard set to refuse, CopyImage reports false and shows exactly one error box.
  clipboard.SetFailing(true);
  EXPECT_FALSE(doc.CopyImage());
  const auto boxes = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Image may be too large for clipboard.\nFunction aborted.");
  EXPECT_EQ(boxes[0].dlgType, mtError);
}

TEST_F(DocumentTest, AFailedOpenLeavesTheDocumentAsItWas) {
  OpenCoded(30, 20);
  // After the vertical flip, pixel (0, 0) holds the old (0, 19), which the failed opens must leave
  // in place.
  ASSERT_TRUE(doc.Flip(true));
  const std::string path = doc.CurrentFile();
  const fs::path bad = dir / "bad.bmp";
  std::ofstream(bad, std::ios::binary) << "BM not really";
  const fs::path song = dir / "song.mp3";
  std::ofstream(song, std::ios::binary) << "ID3";
  // A file with a BMP mark but no valid body gives NotFound, as does a missing file, while an MP3
  // gives Media. None of them changes the path, the flag, the backup or the pixels.
  EXPECT_EQ(doc.Open(bad.string(), {}).Status, TOpenStatus::NotFound);
  EXPECT_EQ(doc.Open((dir / "missing.png").string(), {}).Status, TOpenStatus::NotFound);
  EXPECT_EQ(doc.Open(song.string(), {}).Status, TOpenStatus::Media);
  EXPECT_EQ(doc.CurrentFile(), path);
  EXPECT_TRUE(doc.Modified());
  EXPECT_TRUE(doc.UndoAvailable());
  EXPECT_EQ(Bgr(doc.Bitmap(), 0, 0), Coded(0, 19));
  // A successful open replaces all of it.
  TBitmap other;
  FillCoded(other, 8, 8);
  OpenBitmap(other, "other.bmp");
  // A successful open clears Modified and the backup, and keeps the old path as PreviousSource.
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.UndoAvailable());
  EXPECT_EQ(doc.PreviousSource().Path, path);
}

TEST(Snapping, BelowOneHundredPercentKeepsThePoint) {
  // At zoom percentages of 50 and 25 the marquee point comes back unchanged.
  EXPECT_EQ(SnapMarqueePoint({7, 9}, 50, 24), (TViewPoint{7, 9}));
  EXPECT_EQ(SnapMarqueePoint({7, 9}, 25, 24), (TViewPoint{7, 9}));
}


// A coded picture of that size written as a JPEG.
fs::path CodedJpeg(const fs::path& file, int w, int h) {
  TBitmap b;
  FillCoded(b, w, h);
  SaveJpegFile(b, file, false, 40, false);
  // Returns the path so a call can be written inline.
  return file;
}

TEST_F(DocumentTest, AnEditedReducedDecodeIsAPictureOfItsOwnSize) {
  const fs::path file = CodedJpeg(dir / "big.jpg", 800, 600);
  TOpenOptions options;
  options.ScaleJpeg = true;
  options.AreaWidth = 200;
  options.AreaHeight = 150;
  // With ScaleJpeg and a 200 x 150 area, the 800 x 600 JPEG is decoded reduced. Editing makes the
  // reduced decode the picture itself: the flag drops, the factor becomes 1, and the width stays
  // the reduced one instead of the file's 800.
  ASSERT_TRUE(doc.Open(file.string(), options).ok());
  ASSERT_TRUE(doc.ReducedDecode());
  const int32_t shown = doc.PictureWidth();
  ASSERT_LT(shown, 800);
  ASSERT_TRUE(doc.Flip(false));
  EXPECT_FALSE(doc.ReducedDecode());
  EXPECT_EQ(doc.ReductionFactor(), 1);
  EXPECT_EQ(doc.PictureWidth(), shown);
}


TEST(OperationTable, EveryRowIsReachableAndWellFormed) {
  std::set<std::string> names, keywords;
  // Checks that each name is unique and that at most one of Run and Make is set. Rows that are not
  // Live need a Lab keyword and no menu item. A Live row's menu item must be an enabled viewer
  // menu entry or an Auto Fix command. Each keyword is unique, and FindOperationByKeyword returns
  // this very row, compared by address.
  for (const TOperationDef& d : OperationTable()) {
    SCOPED_TRACE(d.Name);
    EXPECT_TRUE(names.insert(d.Name).second);
    EXPECT_FALSE(d.Run != nullptr && d.Make != nullptr);  // at most one way to run
    // A row waiting for its operation is a Lab keyword that no menu item reaches yet.
    if (!d.Live()) {
      EXPECT_NE(d.LabKeyword, nullptr);
      EXPECT_STREQ(d.MenuItem, "");
      continue;
    }
    // A live row without a menu item is reached by its Lab keyword.
    EXPECT_TRUE(*d.MenuItem != 0 || d.LabKeyword != nullptr);
    if (*d.MenuItem == 0) continue;
    // A menu item that works now, or a side-bar button of the Auto Fix commands.
    const TMenuItemDef* item = FindViewerMenuItem(d.MenuItem);
    if (item != nullptr)
      EXPECT_TRUE(item->EnabledNow);
    else
      EXPECT_NE(FindAutoFixCommand(d.MenuItem), nullptr);
    if (d.LabKeyword != nullptr) {
      EXPECT_TRUE(keywords.insert(d.LabKeyword).second);
      EXPECT_EQ(FindOperationByKeyword(d.LabKeyword), &d);
    }
  }
}

TEST(OperationTable, ArgumentRules) {
  struct Case {
    const char* name;
    TOperationArgs args;
    bool accepted;
  } cases[] = {
      {"Rotate", {0}, false},          {"Rotate", {1}, true},          {"Rotate", {359}, true},
      {"Rotate", {360}, false},        {"RotateFine", {35999}, true},  {"RotateFine", {36000}, false},
      {"Crop", {0, 0, 200, 100}, true}, {"Crop", {1, 0, 200, 100}, false}, {"Crop", {-1, 0, 10, 10}, false},
      {"Crop", {10, 10, 0, 5}, false}, {"FlipVertical", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.args[0]));
    // Arguments are checked against a 200 x 100 picture. Rotate takes 1 to 359, and RotateFine
    // accepts 35999 but refuses 36000. Crop must fit: {1, 0, 200, 100} ends at 201 and is refused,
    // as are a negative origin and a zero width.
    EXPECT_EQ(MakeCall(c.name, c.args).ArgumentsAccepted(200, 100), c.accepted);
  }
  EXPECT_EQ(MakeCall("RotateFine", {33000}).LabLine(), "ROTATE_FINE=33000");
  EXPECT_EQ(MakeCall("FlipHorizontal").LabLine(), "FLIP_HORIZONTAL");
  // Trim has an empty Lab line, and an unknown name throws invalid_argument.
  EXPECT_EQ(MakeCall("Trim", {1, 2, 3, 4}).LabLine(), "");
  EXPECT_THROW(MakeCall("Sharpen"), std::invalid_argument);
}


// Three pages: colour 24-bit (red, green, blue), or 1-bit fax pages (G4) of widths 64, 72, 80.
test::Bytes ThreePages(bool fax) {
  std::vector<test::TiffPage> pages;
  for (int i = 0; i < 3; ++i) {
    test::TiffPage p;
    if (fax) {
      // Each fax row has width / 8 bytes, all set to 0x0F << i cut to 8 bits: 0x0F, 0x1E and 0x3C.
      p.width = 64 + 8 * i;
      p.height = 40;
      p.bits = 1;
      p.photometric = PHOTOMETRIC_MINISWHITE;
      p.compression = COMPRESSION_CCITTFAX4;
      p.pixels.assign(static_cast<size_t>(p.width / 8) * p.height, static_cast<uint8_t>(0x0F << i));
    } else {
      p.width = 30;
      p.height = 20;
      p.samples = 3;
      p.photometric = PHOTOMETRIC_RGB;
      p.compression = COMPRESSION_LZW;
      // Colour page i sets RGB channel i to 255 in every sample, so page 0 is red, page 1 green
      // and page 2 blue.
      for (int k = 0; k < 30 * 20; ++k)
        for (int ch = 0; ch < 3; ++ch) p.pixels.push_back(ch == i ? 255 : 0);
    }
    pages.push_back(p);
  }
  return test::MakeTiff(pages);
}

TEST_F(DocumentTest, EveryPageOfAMultiPageTiffIsReachable) {
  for (bool fax : {false, true}) {
    SCOPED_TRACE(fax ? "fax" : "colour");
    const fs::path file = dir / (fax ? "fax.tif" : "colour.tif");
    const test::Bytes bytes = ThreePages(fax);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TOpenOptions options;
    options.FaxQuality = 0;  // pages at their own size
    ASSERT_TRUE(doc.Open(file.string(), options).ok());
    EXPECT_EQ(doc.PageCount(), 3);
    EXPECT_EQ(doc.CurrentPage(), 0);
    // Pages are shown in the order 1, 2, 0. The bitmap stores blue, green, red, so page p's
    // channel lands at byte 2 - p: page 1's green is at byte 1, and byte 2 must be 0.
    for (int page : {1, 2, 0}) {
      ASSERT_TRUE(doc.ShowPage(page, options));
      EXPECT_EQ(doc.CurrentPage(), page);
      if (fax) {
        EXPECT_EQ(doc.PictureWidth(), 64 + 8 * page);
      } else {
        const uint8_t* p = doc.Bitmap().ScanLine(0);  // blue, green, red
        EXPECT_EQ(p[2 - page], 255);
        EXPECT_EQ(p[(2 - page + 1) % 3], 0);
      }
    }
    // Page 3 of 3 fails, and the current page stays 0, the last one shown.
    EXPECT_FALSE(doc.ShowPage(3, options));
    EXPECT_EQ(doc.CurrentPage(), 0);
  }
}


TEST_F(DocumentTest, ADamagedJpegOpensWithWhatCouldBeReadAndSaysSo) {
  const fs::path whole = CodedJpeg(dir / "whole.jpg", 256, 256);
  std::ifstream in(whole, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path cut = dir / "cut.jpg";
  // Only the first half of the file's bytes is kept.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  // Open still succeeds, with kDamagedPictureText as its warning and Damaged set, and the picture
  // is not marked modified.
  const TOpenResult r = doc.Open(cut.string(), {});
  ASSERT_TRUE(r.ok()) << static_cast<int>(r.Status) << " " << r.Error;
  EXPECT_EQ(r.Warning, kDamagedPictureText);
  EXPECT_TRUE(doc.Damaged());
  EXPECT_EQ(doc.PictureWidth(), 256);
  // The rows below the cut are grey, those above it decoded.
  EXPECT_EQ(Bgr(doc.Bitmap(), 0, 255), 0x808080u);
  // In row 0, the blue byte of pixel 200 holds the coded x, allowed 8 off for the lossy JPEG.
  EXPECT_NEAR(doc.Bitmap().ScanLine(0)[3 * 200], 200, 8);
  EXPECT_FALSE(doc.Modified());
  // Opening the whole file clears Damaged again.
  ASSERT_TRUE(doc.Open(whole.string(), {}).ok());
  EXPECT_FALSE(doc.Damaged());
}

}  // namespace
}  // namespace kelvra
