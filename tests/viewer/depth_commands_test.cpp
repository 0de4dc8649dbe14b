/*
 * Tests the colour-depth commands on a viewer document. Each test opens a picture from a BMP file
 * written to a per-test folder, so the document starts unmodified with no undo. Reductions are
 * checked for bit depth, palette size, the method question, the recorded script line and the
 * colour of each block. Promotions are checked for keeping every pixel's colour. Undo must restore
 * the opened store byte for byte, and script rows must never lower the depth.
 */
#include "viewer/depth_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "imaging/codecs/codec_registry.h"
#include "platform/dialogs.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int R, G, B;
};

// Five solid blocks, 8 x 6 pixels each, side by side.
constexpr Rgb kBlocks[] = {{250, 10, 10}, {10, 200, 20}, {20, 30, 240}, {20, 20, 20}, {235, 235, 235}};
// Each block is 8 pixels wide, so the picture is 5 x 8 = 40 by 6.
constexpr int kBlockWidth = 8, kHeight = 6;

// Writes three bytes per pixel in blue, green, red order. Block x / 8 picks the colour, so x = 17
// falls in block 2.
void FillBlocks(TBitmap& b) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(kBlockWidth * 5, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const Rgb c = kBlocks[x / kBlockWidth];
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(c.B), p[1] = static_cast<uint8_t>(c.G), p[2] = static_cast<uint8_t>(c.R);
    }
}

// Works on a 24-bit copy so that 1-, 4- and 8-bit pictures can be sampled the same way; the
// document's bitmap is never converted.
Rgb ColourAt(const TBitmap& b, int x, int y) {
  TBitmap wide;
  wide.Assign(b);
  wide.SetPixelFormat(pf24bit);
  const uint8_t* p = wide.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

class DepthCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureReaders(); }

  // Writing and reopening a real BMP gives the document a file behind it and a clean Modified
  // flag, which the undo checks compare against.
  void Open(const TBitmap& b) {
    const fs::path file = dir / "pic.bmp";
    SavePictureFile(file, b, "BMP");
    ASSERT_TRUE(doc.Open(file.string(), {}).ok());
  }

  const fs::path dir = test::MakeTestDir("depth");
  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  TPictureDocument doc;
};

TEST_F(DepthCommandsTest, ReductionsGiveTheirDepthPaletteAndLineAndUndoBringsThePictureBack) {
  struct Case {
    TReduceItem Item;
    // When the optional is empty, no answer is queued. Strict dialogs would then expose any
    // question that was asked.
    std::optional<int32_t> Step;  // the method dialog's answer; none: no question
    int Bits;
    size_t PaletteSize;
    const char* Line;  // recorded Lab line, "" for none
    int Tolerance;     // per channel, against the block's colour (greys: against its grey)
    bool Grays;
  };
  // Only the Poster items record a Lab line and skip the method question. BlackWhite is checked
  // exactly, with a tolerance of 0.
  const Case cases[] = {
      {TReduceItem::Colors256, 2, 8, 256, "", 8, false},
      {TReduceItem::Poster256, std::nullopt, 8, 256, "QUANTIZE256", 8, false},
      {TReduceItem::Grays256, 2, 8, 256, "", 2, true},
      {TReduceItem::Colors16, 1, 4, 16, "", 8, false},
      {TReduceItem::Poster16, std::nullopt, 4, 16, "QUANTIZE16", 8, false},
      {TReduceItem::BlackWhite, 0, 1, 2, "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ReduceMenuItem(c.Item));
    TBitmap blocks;
    FillBlocks(blocks);
    Open(blocks);
    const PixelStore opened = doc.Bitmap().Store();
    const size_t recorded = doc.RecordedCommands().size();
    dialogs.ClearRecords();
    // The queued step is the method chosen on the scroll dialog, whose range is 0 to 2 and whose
    // start is 2.
    if (c.Step) dialogs.QueueScrollValue(*c.Step);

    // Each iteration reopens the five blocks, so every case starts from the same 24-bit store.
    ASSERT_TRUE(ReduceTo(doc, c.Item));
    EXPECT_EQ(doc.Bitmap().Store().BitsPerPixel, c.Bits);
    EXPECT_EQ(doc.Bitmap().Palette().size(), c.PaletteSize);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.StatusText(), "Ready.");
    const auto asked = dialogs.RecordsOf(TDialogKind::ScrollValue);
    ASSERT_EQ(asked.size(), c.Step ? 1u : 0u);
    if (c.Step) {
      EXPECT_EQ(asked[0].caption, "Color reduction method");
      EXPECT_EQ(asked[0].items, (std::vector<std::string>{"Standard", "Optimal"}));
      EXPECT_EQ(asked[0].setup.Min, 0);
      EXPECT_EQ(asked[0].setup.Max, 2);
      EXPECT_EQ(asked[0].setup.Start, 2);
    }
    // An empty Line means the command count must stay the same.
    ASSERT_EQ(doc.RecordedCommands().size(), recorded + (*c.Line ? 1 : 0));
    if (*c.Line) {
      EXPECT_EQ(doc.RecordedCommands().back(), c.Line);
    }

    // Every block keeps its colour within the reduction's reach (the middle pixel of each).
    for (int i = 0; i < 5; ++i) {
      Rgb want = kBlocks[i];
      if (c.Grays) {
        // This is a 30/60/10 weighted grey. For block 1, (300 + 12000 + 200) / 100 = 125.
        const int g = (30 * want.R + 60 * want.G + 10 * want.B) / 100;
        want = {g, g, g};
      }
      if (c.Item == TReduceItem::BlackWhite) {
        // The black/white cut is at 128. Block 1 (grey 125) must become black and block 4 (grey
        // 235) white.
        const int v = (30 * want.R + 60 * want.G + 10 * want.B) / 100 < 128 ? 0 : 255;
        want = {v, v, v};
      }
      // Samples the middle of each block at x = 8i + 3, row 2, away from block edges where
      // dithering could mix colours.
      const Rgb got = ColourAt(doc.Bitmap(), i * kBlockWidth + 3, 2);
      EXPECT_TRUE(Near(got, want, c.Tolerance)) << "block " << i << ": " << got.R << "," << got.G << "," << got.B;
    }
    if (c.Grays)
      for (size_t i = 0; i < doc.Bitmap().Palette().size(); ++i) {
        const TRGBQuad q = doc.Bitmap().Palette()[i];
        // A grey reduction must give a ramp palette where entry i is (i, i, i).
        EXPECT_TRUE(q.Red == i && q.Green == i && q.Blue == i) << "entry " << i;
      }

    // Undo must bring back 24 bits, no palette and the exact opened bytes, and it clears Modified.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Bitmap().Store().BitsPerPixel, 24);
    EXPECT_TRUE(doc.Bitmap().Palette().empty());
    EXPECT_EQ(doc.Bitmap().Store().Data, opened.Data);
    EXPECT_FALSE(doc.Modified());
  }
}

TEST_F(DepthCommandsTest, CancellingTheMethodQuestionChangesNothing) {
  TBitmap blocks;
  FillBlocks(blocks);
  Open(blocks);
  // An empty optional answers the method question with Cancel. ReduceTo then returns false and
  // leaves no undo copy.
  dialogs.QueueScrollValue(std::nullopt);
  EXPECT_FALSE(ReduceTo(doc, TReduceItem::Colors16));
  EXPECT_EQ(doc.PictureDepth(), 24);
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.UndoAvailable());
}

TEST_F(DepthCommandsTest, PromotingKeepsEveryColourAndOnlyTrueColourIsRecorded) {
  // A 1-bit picture with a coloured palette, checkered.
  TBitmap two;
  two.SetPixelFormat(pf1bit);
  two.SetSize(9, 4);
  // Palette entries list blue, green, red, reserved. Index 0 is therefore the colour Rgb{200, 20,
  // 10} and index 1 is Rgb{5, 250, 240}.
  two.SetPalette({{10, 20, 200, 0}, {240, 250, 5, 0}});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x)
      if ((x + y) % 2) two.ScanLine(y)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));

  struct Case {
    int From, To;
    bool Runs;
    const char* Line;
  };
  // A promotion runs only to a strictly greater depth, and only a move to 24 bits records a script
  // line.
  const Case cases[] = {
      {1, 4, true, ""}, {1, 8, true, ""}, {1, 24, true, "TRUECOLOR"}, {4, 8, true, ""},
      {4, 24, true, "TRUECOLOR"}, {8, 24, true, "TRUECOLOR"},
      // Never a step down, nor to the same depth.
      {8, 4, false, ""}, {8, 8, false, ""}, {24, 8, false, ""}, {24, 24, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.From) + " to " + std::to_string(c.To));
    TBitmap start;
    start.Assign(two);
    // The document is built by converting the 1-bit picture, so every starting depth keeps the
    // same two colours.
    if (c.From != 1) start.SetPixelFormat(c.From == 4 ? pf4bit : c.From == 8 ? pf8bit : pf24bit);
    Open(start);
    ASSERT_EQ(doc.PictureDepth(), c.From);
    const PixelStore opened = doc.Bitmap().Store();
    const size_t recorded = doc.RecordedCommands().size();

    EXPECT_EQ(PromoteTo(doc, c.To), c.Runs);
    EXPECT_EQ(doc.PictureDepth(), c.Runs ? c.To : c.From);
    EXPECT_EQ(doc.Modified(), c.Runs);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 9; ++x) {
        const Rgb want = (x + y) % 2 ? Rgb{5, 250, 240} : Rgb{200, 20, 10};
        // The expected colours are exact even where nothing ran, so a refused promotion must leave
        // the pixels alone too.
        EXPECT_TRUE(Near(ColourAt(doc.Bitmap(), x, y), want, 0)) << x << "," << y;
      }
    if (c.To < 24 && c.Runs) {
      // The old palette leads the new one.
      ASSERT_GE(doc.Bitmap().Palette().size(), 2u);
      // Entry 1 keeps the old palette's red of 5, which means the promoted palette starts with the
      // original entries in order.
      EXPECT_EQ(doc.Bitmap().Palette()[1].Red, 5);
    }
    if (*c.Line) {
      ASSERT_EQ(doc.RecordedCommands().size(), recorded + 1);
      EXPECT_EQ(doc.RecordedCommands().back(), c.Line);
    } else {
      EXPECT_EQ(doc.RecordedCommands().size(), recorded);
    }
    if (c.Runs) {
      ASSERT_TRUE(doc.Undo());
      EXPECT_EQ(doc.Bitmap().Store().BitsPerPixel, opened.BitsPerPixel);
      EXPECT_EQ(doc.Bitmap().Palette(), opened.Palette);
      EXPECT_EQ(doc.Bitmap().Store().Data, opened.Data);
    }
  }
}

// Checks that promotion rows run through the script path keep the 24-bit pixels byte for byte.
TEST_F(DepthCommandsTest, APromotionRowNeverLowersTheDepth) {
  TBitmap blocks;
  FillBlocks(blocks);
  Open(blocks);
  const PixelStore opened = doc.Bitmap().Store();
  for (const char* row : {"PromoteTo24", "PromoteTo8", "PromoteTo4"}) {
    // As a script reaches them, past the menu's rules.
    const auto script = doc.ScriptScope(true);
    EXPECT_TRUE(doc.Apply(MakeCall(row), "Promote")) << row;
    EXPECT_EQ(doc.Bitmap().Store().Data, opened.Data) << row;
  }
}

// Checks that the Grayscale row converts an 8-bit picture to 24 bits, applies the grey formula,
// records the row, and that one Undo restores 8 bits.
TEST_F(DepthCommandsTest, TheGreyRuleRunsOnTwentyFourBitsAndIsRecorded) {
  // An 8-bit picture: the row converts it to 24 bits first.
  TBitmap b;
  b.SetPixelFormat(pf8bit);
  b.SetSize(3, 1);
  std::vector<TRGBQuad> palette(256);
  palette[1] = {255, 255, 255, 0};  // white
  palette[2] = {0, 0, 255, 0};      // pure red
  palette[3] = {200, 100, 50, 0};   // R 50, G 100, B 200
  b.SetPalette(palette);
  b.ScanLine(0)[0] = 1, b.ScanLine(0)[1] = 2, b.ScanLine(0)[2] = 3;
  Open(b);

  ASSERT_TRUE(doc.Apply(MakeCall("Grayscale"), "Grayscale"));
  EXPECT_EQ(doc.PictureDepth(), 24);
  // Each term divided on its own: 255 x 3 div 10 + 255 x 6 div 10 + 255 div 10 = 76 + 153 + 25.
  const int expected[] = {254, 76, 15 + 60 + 20};
  for (int x = 0; x < 3; ++x) {
    const Rgb got = ColourAt(doc.Bitmap(), x, 0);
    EXPECT_TRUE(Near(got, {expected[x], expected[x], expected[x]}, 0)) << x << ": " << got.R;
  }
  EXPECT_EQ(doc.RecordedCommands().back(), "GRAYSCALE");
  // A single Undo returns to 8 bits, so the conversion and the grey step form one undo entry.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.PictureDepth(), 8);
}

}  // namespace
}  // namespace kelvra
