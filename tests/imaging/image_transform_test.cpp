/*
 * Tests TImageTransform's progress reporting and its base Apply, then TNegativeTransform on every
 * DIB format. Apply works in place by way of ApplyOnDest, which the base class leaves
 * unimplemented, and a transform reports whole percents through the OnProgress handler. Grey and
 * black/white pictures have every stored byte complemented, true colour has only its channels
 * complemented, and the colour formats have their palette complemented instead of their pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/image_transform.h"

namespace kelvra {
namespace {

// Exposes the progress rule.
class TProbeTransform : public TImageTransform {
 public:
  using TImageTransform::Progress;
};

TEST(ImageTransform, ProgressFiresOnChangeOnlyAndNeverDividesByZero) {
  TProbeTransform t;
  t.Progress(5, 0, 10);  // no handler: nothing happens
  std::vector<int> seen;
  t.OnProgress = [&](int percent) { seen.push_back(percent); };
  // Progress(pos, min, max) reports (pos - min) * 100 / (max - min), clamped to 0..100, and only
  // when the result differs from the last report. Over 0..4 the calls give 0, 25, 75 and 100, and
  // the repeated 0 and 3 are dropped.
  for (int p : {0, 0, 1, 3, 3, 4}) t.Progress(p, 0, 4);
  t.Progress(-3, 0, 4);   // below the range: 0
  t.Progress(9, 0, 4);    // above it: 100
  t.Progress(6, 7, 7);    // an empty range: 0 before its end
  t.Progress(7, 7, 7);    // and done at it
  // (2 - 1) * 100 / (4 - 1) truncates to 33.
  t.Progress(2, 1, 4);    // 33
  EXPECT_EQ(seen, (std::vector<int>{0, 25, 75, 100, 0, 100, 0, 100, 33}));
}

TEST(ImageTransform, BaseApplyOnDestIsNotImplemented) {
  TImageTransform t;
  TDibGraphic pic;
  pic.NewImage(1, 1, dfTrueColor, nullptr, 0, 0);
  try {
    t.Apply(pic);
    FAIL() << "no exception";
  } catch (const ECorvaneError& e) {
    // The base Apply reaches ApplyOnDest, which throws with both the method and the class name in
    // the message.
    EXPECT_STREQ(e.what(), "Method \"ApplyOnDest\" not implemented for TImageTransform class");
  }
}

TEST(NegativeTransform, GreyAndBlackWhiteComplementEveryStoredByte) {
  for (TDibFormat format : {dfBlackWhite, dfGray16, dfGray256}) {
    SCOPED_TRACE(DibFormatName(format));
    TDibGraphic pic;
    pic.NewImage(3, 2, format, nullptr, 0, 0);
    // One pixel is set so the data is not uniform before complementing.
    pic.SetPixelIndex(1, 0, 1);
    std::vector<uint8_t> expect = pic.Store().Data;
    for (uint8_t& b : expect) b = static_cast<uint8_t>(~b);
    TNegativeTransform().Apply(pic);
    EXPECT_EQ(pic.Store().Data, expect) << "padding included";
    EXPECT_EQ(pic.GetPixel(0, 0), 0xFFFFFFu) << "black became white";
  }
}

TEST(NegativeTransform, TrueColourComplementsChannelsNotPadding) {
  TDibGraphic pic;
  pic.NewImage(3, 1, dfTrueColor, nullptr, 0, 0);
  pic.SetPixel(0, 0, 0x102030);
  pic.SetPixel(2, 0, 0xFF00FF);
  TNegativeTransform().Apply(pic);
  EXPECT_EQ(pic.GetPixel(0, 0), 0xEFDFCFu);
  EXPECT_EQ(pic.GetPixel(1, 0), 0xFFFFFFu);
  EXPECT_EQ(pic.GetPixel(2, 0), 0x00FF00u);
  // Three pixels take 9 bytes and the row is padded to 12; bytes 9..11 stay zero.
  for (int i = 9; i < 12; ++i) EXPECT_EQ(pic.Bits()[i], 0) << "padding byte " << i;
}

TEST(NegativeTransform, ColourPalettesAreComplementedPixelsKept) {
  for (TDibFormat format : {dfColor16, dfColor256}) {
    SCOPED_TRACE(DibFormatName(format));
    TDibGraphic pic;
    pic.NewImage(4, 2, format, nullptr, 300, 150);
    // Light red, 255, 85, 85, complements to 0, 170, 170, which is 0x00AAAA, while the index bytes
    // stay as they were.
    pic.SetPixelIndex(1, 1, 12);  // light red
    const std::vector<uint8_t> pixels = pic.Store().Data;
    TNegativeTransform().Apply(pic);
    EXPECT_EQ(pic.Store().Data, pixels);
    EXPECT_EQ(pic.GetPixel(1, 1), 0x00AAAAu);
    EXPECT_EQ(pic.GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(QuadToColor(pic.ColorTable()[12]), 0x00AAAAu);
    EXPECT_EQ(pic.ImageFormat(), format);
    EXPECT_EQ(pic.XDensity(), 300);
    EXPECT_EQ(pic.YDensity(), 150);
  }
}

TEST(NegativeTransform, ReportsRowProgressIncludingOneRowPictures) {
  struct Case { int32_t height; TDibFormat format; std::vector<int> percents; };
  // Reports come once per row from 0 to 100: five rows give steps of 25, three rows give 0, 50,
  // 100, and a single row still reports both 0 and 100.
  const Case cases[] = {{1, dfTrueColor, {0, 100}},
                        {1, dfGray256, {0, 100}},
                        {1, dfColor16, {0, 100}},
                        {5, dfBlackWhite, {0, 25, 50, 75, 100}},
                        {3, dfTrueColor, {0, 50, 100}}};
  for (const auto& c : cases) {
    TDibGraphic pic;
    pic.NewImage(2, c.height, c.format, nullptr, 0, 0);
    TNegativeTransform t;
    std::vector<int> seen;
    t.OnProgress = [&](int percent) { seen.push_back(percent); };
    t.Apply(pic);
    EXPECT_EQ(seen, c.percents) << c.height << " rows, " << DibFormatName(c.format);
  }
}

TEST(NegativeTransform, ApplyOnDestLeavesTheSourceAlone) {
  TDibGraphic src;
  src.NewImage(2, 2, dfGray256, nullptr, 0, 0);
  src.SetPixelIndex(0, 0, 10);
  TDibGraphic dst;
  TNegativeTransform().ApplyOnDest(src, dst);
  // 255 - 10 = 245 lands in dst while src keeps 10.
  EXPECT_EQ(dst.GetPixelIndex(0, 0), 245);
  EXPECT_EQ(src.GetPixelIndex(0, 0), 10);

  TDibGraphic empty;
  // An empty picture passes through Apply without error and stays empty.
  TNegativeTransform().Apply(empty);
  EXPECT_TRUE(empty.Empty());
}

}  // namespace
}  // namespace kelvra
