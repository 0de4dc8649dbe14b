/*
 * Tests the print layout: fitting a picture inside a frame, the print setup's size, scroll ranges,
 * positions and texts, the on-screen preview rectangles, and PrintPicture. TPrintSetup is built
 * with the picture size, given the printer page through AllSpecs and then zoomed or moved. Its
 * scroll bars and its Result() are read back after each step. PrintPicture is driven through a
 * fake printer and scripted dialogs, so the test can check the rectangle handed to the printer,
 * the message box shown and the document state afterwards.
 */
#include "viewer/print_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dialogs.h"
#include "viewer/picture_document.h"

namespace kelvra {
namespace {

// A page 4800 x 6600 dots at 600 x 600 dpi, in portrait; the last field is the colour flag, which
// the colour test clears.
const TPrinterPage kLetter600{4800, 6600, 600, 600, false, true};

// Each case fits a picture of size c x d inside a frame of a x b, keeping the picture's aspect;
// for example 200 x 8000 in 4800 x 6600 scales by 6600 / 8000 = 0.825, giving 165 x 6600.
TEST(FitInside, TakesTheLargestSizeWithTheAspectOnEveryBranch) {
  struct Case {
    float a, b, c, d;
    TPrintSize expect;
  } cases[] = {
      {4800, 6600, 200, 8000, {165, 6600}},        // narrower and taller: the height rules
      {4800, 6600, 9600, 100, {4800, 50}},         // wider and lower: the width rules
      {4800, 6600, 12000, 8000, {4800, 3200}},     // larger in both, width nearer its limit
      {4800, 6600, 8000, 12000, {4400, 6600}},     // larger in both, height nearer its limit
      {4800, 6600, 100, 50, {4800, 2400}},         // smaller in both: enlarged, height then clamped
      {300, 100, 400, 300, {133.333328f, 100}},    // the height limits
      {300, 100, 100, 90, {111.111115f, 100}},     // the picked side overflows: clamped back
      {4800, 6600, 4800, 6600, {4800, 6600}},      // the frame itself
      {4800, 6600, 0, 50, {0, 0}},                 // no picture
      {0, 6600, 100, 50, {0, 0}},                  // no frame
  };
  for (const Case& c : cases) {
    const TPrintSize got = FitInside(c.a, c.b, c.c, c.d);
    EXPECT_FLOAT_EQ(got.Width, c.expect.Width) << c.a << "x" << c.b << " " << c.c << "x" << c.d;
    EXPECT_FLOAT_EQ(got.Height, c.expect.Height) << c.a << "x" << c.b << " " << c.c << "x" << c.d;
  }
}

// For 3000 x 2000 at 100 % the fit is 4800 x 3200, so the vertical range is 6600 - 3200 = 3400, a
// large step of 3400 / 8 = 425 and a centred position of 1700; nothing is left across, which gives
// a maximum of 0 and a step of 1.
TEST(PrintSetup, PlacesThePictureOnTheLetterPageAtEachSize) {
  struct Case {
    int32_t w, h, zoom;
    int32_t docW, docH;
    TPrintScroll x, y;
  } cases[] = {
      {3000, 2000, 100, 4800, 3200, {0, 1, 0}, {3400, 425, 1700}},
      {3000, 2000, 50, 2400, 1600, {2400, 300, 1200}, {5000, 625, 2500}},
      {2000, 3000, 100, 4400, 6600, {400, 50, 200}, {0, 1, 0}},
      {2000, 3000, 50, 2200, 3300, {2600, 325, 1300}, {3300, 412, 1650}},
      {100, 50, 100, 4800, 2400, {0, 1, 0}, {4200, 525, 2100}},
      {100, 50, 50, 2400, 1200, {2400, 300, 1200}, {5400, 675, 2700}},
      {4796, 6600, 100, 4796, 6600, {4, 1, 2}, {0, 1, 0}},  // a maximum below 8: large change 1
      {3000, 2000, 29, 1392, 928, {3408, 426, 1704}, {5672, 709, 2836}},  // whole percentages
  };
  for (const Case& c : cases) {
    TPrintSetup s(c.w, c.h);
    s.AllSpecs(kLetter600, true);
    // At 29 % the size is 4800 * 29 / 100 = 1392 by 928, and each scroll maximum is the page size
    // left over.
    s.SetZoom(c.zoom);
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.zoom);
    EXPECT_EQ(s.DocWidth, c.docW) << at;
    EXPECT_EQ(s.DocHeight, c.docH) << at;
    EXPECT_EQ(s.XScroll.Max, c.x.Max) << at;
    EXPECT_EQ(s.XScroll.LargeChange, c.x.LargeChange) << at;
    EXPECT_EQ(s.XScroll.Position, c.x.Position) << at;
    EXPECT_EQ(s.YScroll.Max, c.y.Max) << at;
    EXPECT_EQ(s.YScroll.LargeChange, c.y.LargeChange) << at;
    EXPECT_EQ(s.YScroll.Position, c.y.Position) << at;
    // The printed rectangle is the scroll positions as left and top, with the document size as its
    // width and height.
    EXPECT_EQ(s.Result().Rect(), (TPrintRect{c.x.Position, c.y.Position, c.docW, c.docH})) << at;
  }
}

// At 50 % the picture is 2400 x 1600 and the vertical position is centred at 2500; the X position
// is set to 600, so the texts have fixed values to convert.
TEST(PrintSetup, TextsInEachUnit) {
  TPrintSetup s(3000, 2000);
  s.AllSpecs(kLetter600, true);
  s.SetZoom(50);
  s.SetXPosition(600);
  struct Case {
    int32_t unit;
    const char *settings, *width, *height, *x, *y;
  } cases[] = {
      {muInches, "Portrait : 8.0 x 11.0  (600 x 600 dpi)", "Width : 4.0", "Height: 2.7", "&X pos : 1.0",
       "&Y pos : 4.2"},
      {muCm, "Portrait : 20.3 x 27.9  (600 x 600 dpi)", "Width : 10.2", "Height: 6.8", "&X pos : 2.5",
       "&Y pos : 10.6"},
      {muPixels, "Portrait : 4800 x 6600  (600 x 600 dpi)", "Width : 2400", "Height: 1600", "&X pos : 600",
       "&Y pos : 2500"},
  };
  // Inch texts divide dots by the dpi, so 1600 / 600 = 2.67 shows as 2.7; centimetres are that
  // value times 2.54, so 8.0 becomes 20.3.
  for (const Case& c : cases) {
    s.MeasureUnit = c.unit;
    const TPrintTexts t = s.Texts();
    EXPECT_EQ(t.Settings, c.settings);
    EXPECT_EQ(t.Width, c.width);
    EXPECT_EQ(t.Height, c.height);
    EXPECT_EQ(t.XPos, c.x);
    EXPECT_EQ(t.YPos, c.y);
    EXPECT_EQ(t.Zoom, "  Si&ze : 50%");
  }
  // The landscape page has different dpi across and down: 6600 / 600 = 11.0 and 4800 / 300 = 16.0,
  // so each side is divided by its own resolution.
  TPrinterPage landscape{6600, 4800, 600, 300, true, true};
  s.AllSpecs(landscape, false);
  s.MeasureUnit = muInches;
  EXPECT_EQ(s.Texts().Settings, "Landscape: 11.0 x 16.0  (600 x 300 dpi)");
}

// At 100 % the 3000 x 2000 picture fills the width, so the X position has no range and stays at 0,
// while Y is clamped to 0..3400.
TEST(PrintSetup, PositionsFollowTheScrollBarsWithinTheirRangeAtAnySize) {
  TPrintSetup s(3000, 2000);
  s.AllSpecs(kLetter600, true);
  s.SetYPosition(10);  // at 100 %
  s.SetXPosition(50);  // no range across
  EXPECT_EQ(s.Result().Top, 10);
  EXPECT_EQ(s.Result().Left, 0);
  s.SetYPosition(99999);
  EXPECT_EQ(s.Result().Top, 3400);
  s.SetYPosition(-5);
  EXPECT_EQ(s.Result().Top, 0);
  // A size change centres again.
  s.SetZoom(50);
  EXPECT_EQ(s.Result().Top, 2500);
  EXPECT_EQ(s.Result().Left, 1200);
  // The size bar ends at 100 and starts at 1.
  s.SetZoom(250);
  EXPECT_EQ(s.ZoomPosition, 100);
  EXPECT_EQ(s.DocWidth, 4800);
  s.SetZoom(0);
  EXPECT_EQ(s.ZoomPosition, 1);
  EXPECT_EQ(s.DocWidth, 48);
}

// A zero picture side or a zero page side must give an empty document and a non-negative scroll
// range; the large step is max / 8 from a maximum of 8 upwards, otherwise 1.
TEST(PrintSetup, DegenerateSizesGiveNothingToPrintInsteadOfLooping) {
  struct Case {
    int32_t w, h;
    TPrinterPage page;
  } cases[] = {
      {0, 2000, kLetter600},
      {3000, 0, kLetter600},
      {3000, 2000, {0, 6600, 600, 600, false, true}},
      {3000, 2000, {4800, 0, 0, 0, false, true}},
  };
  for (const Case& c : cases) {
    TPrintSetup s(c.w, c.h);
    s.AllSpecs(c.page, true);
    EXPECT_EQ(s.DocWidth, 0);
    EXPECT_EQ(s.DocHeight, 0);
    EXPECT_GE(s.XScroll.Max, 0);
    EXPECT_EQ(s.XScroll.LargeChange, s.XScroll.Max >= 8 ? s.XScroll.Max / 8 : 1);
  }
  // A huge page and a one-pixel picture: the doubling ends and the picture fills the width.
  TPrintSetup huge(1, 1);
  // A one-pixel picture on a huge page still ends up as big as the page's height, leaving no
  // vertical range.
  huge.AllSpecs({2'000'000'000, 1'000'000'000, 600, 600, false, true}, true);
  EXPECT_EQ(huge.DocHeight, 1'000'000'000);
  EXPECT_EQ(huge.YScroll.Max, 0);
  // Texts with no resolution show zero lengths instead of dividing by it.
  TPrintSetup s(100, 50);
  s.AllSpecs({4800, 6600, 0, 0, false, true}, true);
  EXPECT_EQ(s.Texts().Width, "Width : 0.0");
}

// The result reports a colour printer only when the page supports colour and AllSpecs is told to
// use it.
TEST(PrintSetup, AsksTheColourOnlyWhenTold) {
  TPrintSetup s(100, 50);
  TPrinterPage mono = kLetter600;
  mono.Color = false;
  s.AllSpecs(mono, true);
  EXPECT_FALSE(s.Result().ColorPrinter);
  s.AllSpecs(kLetter600, false);
  EXPECT_FALSE(s.Result().ColorPrinter);
  s.AllSpecs(kLetter600, true);
  EXPECT_TRUE(s.Result().ColorPrinter);
}

// PaperRect fits the page inside the panel and centres it: 4800 * 400 / 6600 gives 291 across, and
// (400 - 291) / 2 puts it at 54.
TEST(PrintPreview, PaperPictureAndPosition) {
  // The letter page in a 400 x 400 panel: the height limits, centred across.
  EXPECT_EQ(PaperRect(400, 400, 4800, 6600), (TPrintRect{54, 0, 291, 400}));
  EXPECT_EQ(PaperRect(400, 200, 6600, 4800), (TPrintRect{62, 0, 275, 200}));
  EXPECT_EQ(PaperRect(400, 400, 0, 6600), TPrintRect{});
  // 3000 x 2000 on that paper at 100 % and 50 %, centred or at the corner.
  EXPECT_EQ(PreviewImageRect(291, 400, 3000, 2000, 100, true), (TPrintRect{0, 103, 291, 194}));
  EXPECT_EQ(PreviewImageRect(291, 400, 3000, 2000, 50, true), (TPrintRect{73, 151, 145, 97}));
  EXPECT_EQ(PreviewImageRect(291, 400, 3000, 2000, 50, false), (TPrintRect{0, 0, 145, 97}));
  EXPECT_EQ(PreviewImageRect(291, 400, 0, 2000, 50, true).Width, 0);

  // The preview's offset is the scroll position's share of the range times the free paper, so a
  // full range puts it at 291 - 145 = 146 across and 400 - 97 = 303 down.
  const TPrintRect image{0, 0, 145, 97};
  struct Case {
    TPrintScroll x, y;
    int32_t left, top;
  } cases[] = {
      {{2400, 300, 0}, {5000, 625, 0}, 0, 0},
      {{2400, 300, 2400}, {5000, 625, 5000}, 146, 303},
      {{2400, 300, 1200}, {5000, 625, 2500}, 73, 151},
      {{0, 1, 0}, {0, 1, 0}, 0, 0},  // no range: no division
  };
  for (const Case& c : cases) {
    const TPrintRect at = PreviewPosition(image, 291, 400, c.x, c.y);
    EXPECT_EQ(at.Left, c.left);
    EXPECT_EQ(at.Top, c.top);
    EXPECT_EQ(at.Width, 145);
  }
}

// Records the picture width, the rectangle and the title of the last print call; Mode chooses
// between returning true, returning false and throwing.
class FakePrinter : public IPrinter {
 public:
  enum class Mode { Takes, Refuses, Breaks } mode = Mode::Takes;
  TPrinterPage Page() const override { return kLetter600; }
  bool PrintPicture(const TBitmap& picture, const TPrintRect& rect, const std::string& title) override {
    seenWidth = picture.Width();
    seenRect = rect;
    seenTitle = title;
    if (mode == Mode::Breaks) throw std::runtime_error("paper jam");
    return mode == Mode::Takes;
  }
  int32_t seenWidth = 0;
  TPrintRect seenRect;
  std::string seenTitle;
};

// The 30 x 20 picture fits letter width as 4800 x 3200, centred down at (6600 - 3200) / 2 = 1700,
// whichever way the printer answers.
TEST(PrintPicture, SaysHowItWentAndLeavesTheModifiedPictureAlone) {
  struct Case {
    FakePrinter::Mode mode;
    bool printed;
    const char* text;
    int type;
  } cases[] = {
      {FakePrinter::Mode::Takes, true, "Image sent to printer.", mtInformation},
      {FakePrinter::Mode::Refuses, false, "Printer did not respond.\ntry different print setting.", mtError},
      {FakePrinter::Mode::Breaks, false, "Check printer.", mtError},
  };
  for (const Case& c : cases) {
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);
    TPictureDocument doc;
    doc.NewPicture(30, 20, 0x00FFFFFF);
    doc.SetModified(true);
    std::vector<std::string> statuses;
    doc.Subscribe([&](uint32_t changes) {
      if (changes & dcStatus) statuses.push_back(doc.StatusText());
    });
    FakePrinter printer;
    printer.mode = c.mode;
    TPrintSetup setup(30, 20);
    setup.AllSpecs(printer.Page(), true);
    // Each outcome shows exactly one message box, the status goes through the sending text and
    // back to Ready, and the document keeps its modified flag, its untitled source and its width.
    EXPECT_EQ(PrintPicture(doc, printer, setup.Result()), c.printed);
    EXPECT_EQ(printer.seenWidth, 30);
    EXPECT_EQ(printer.seenRect, (TPrintRect{0, 1700, 4800, 3200}));
    EXPECT_EQ(printer.seenTitle, "ZO Ridevad Graphic");
    const auto boxes = dialogs.RecordsOf(TDialogKind::MsgBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].dlgType, c.type);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "Sending to printer...");
    EXPECT_EQ(doc.StatusText(), "Ready.");
    EXPECT_TRUE(doc.Modified());
    EXPECT_TRUE(doc.Source().IsUntitled());
    EXPECT_EQ(doc.PictureWidth(), 30);
  }
}

// A default, cancelled result makes PrintPicture return false without calling the printer or
// showing any dialog.
TEST(PrintPicture, ACancelledSetupPrintsNothing) {
  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  TPictureDocument doc;
  doc.NewPicture(30, 20, 0);
  FakePrinter printer;
  EXPECT_FALSE(PrintPicture(doc, printer, TPrintResult{}));
  EXPECT_EQ(printer.seenWidth, 0);
  EXPECT_TRUE(dialogs.Records().empty());
}

}  // namespace
}  // namespace kelvra
