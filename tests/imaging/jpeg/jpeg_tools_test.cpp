// The settings record, the Half JPEG scale chooser and the comment splice.
#include <gtest/gtest.h>

#include <string>

#include "imaging/jpeg/compression_texts.h"
#include "imaging/jpeg/half_jpeg.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/jpeg/jpeg_comment.h"
#include "imaging/jpeg/jpeg_settings.h"
#include "jpeg_test_pictures.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"

namespace kelvra {
namespace {

// The expected bytes hold Progressive, Subsample and the two reserved bytes (1 here), one byte
// each. They are followed by the smoothing filter, filter strength and compression setting as
// 32-bit little-endian values at offsets 4, 8 and 12, with jsfClean stored as 2. A record one byte
// short of 16 is refused.
TEST(JpegSettings, RecordLayoutAndRoundTrip) {
  TJpegSettings r;
  r.Progressive = true;
  r.Subsample = false;
  r.SmoothingFilter = jsfClean;
  r.FilterStrength = 200;
  r.CompressionSetting = 255;
  const auto bytes = r.Serialize();
  const std::array<uint8_t, 16> expected{1, 0, 1, 1, 2, 0, 0, 0, 200, 0, 0, 0, 255, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(TJpegSettings::Deserialize(bytes), r);
  EXPECT_FALSE(TJpegSettings::Deserialize(std::span(bytes).first(15)));

  // Hostile values are brought into range.
  const std::array<uint8_t, 16> wild{0, 1, 1, 1, 9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0};
  // Filter 9 comes back as 2 and the all-ones strength as 0. The compression field 0x012C (300)
  // comes back as 255 rather than its low byte, and the nonzero second byte reads as Subsample
  // set.
  const auto read = TJpegSettings::Deserialize(wild);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->SmoothingFilter, 2);
  EXPECT_EQ(read->FilterStrength, 0);
  EXPECT_EQ(read->CompressionSetting, 255);  // 300 clamped, not its low byte 44
  EXPECT_TRUE(read->Subsample);
}

// The stored value is deleted and the record reset first, so the first save shows that a record
// never loaded is not written to the store.
TEST(JpegSettings, DefaultsWhenMissingAndWrittenBackWhenLoaded) {
  Settings().DeleteValue(kRegistryKey, regvalue::kJPGwiz1);
  JpegWizard() = TJpegSettings{};
  SaveJpegWizard();  // not loaded: nothing written
  EXPECT_FALSE(Settings().ValueExists(kRegistryKey, regvalue::kJPGwiz1));

  // With nothing stored, InitializeJpegWizard fills in defaults; called without an argument, the
  // compression setting is 40.
  TJpegSettings& r = InitializeJpegWizard();
  EXPECT_FALSE(r.Progressive);
  EXPECT_FALSE(r.Subsample);
  EXPECT_EQ(r.Reserved1, 1);
  EXPECT_EQ(r.Reserved2, 1);
  EXPECT_EQ(r.SmoothingFilter, 0);
  EXPECT_EQ(r.FilterStrength, 0);
  EXPECT_EQ(r.CompressionSetting, 40);

  // Assigning a fresh record makes the next InitializeJpegWizard load again. Nothing has been
  // saved yet, so it takes the batch default of 48.
  JpegWizard() = TJpegSettings{};
  EXPECT_EQ(InitializeJpegWizard(kJpegSettingBatchDefault).CompressionSetting, 48);
  // Loaded once: a second call keeps the record.
  JpegWizard().FilterStrength = 77;
  EXPECT_EQ(InitializeJpegWizard().FilterStrength, 77);

  // After a save the store holds the 16-byte record. A reset followed by a load reads back the
  // changed strength and the batch setting rather than the defaults.
  SaveJpegWizard();
  const auto stored = Settings().ReadBinary(kRegistryKey, regvalue::kJPGwiz1);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 16u);
  JpegWizard() = TJpegSettings{};
  const TJpegSettings& again = InitializeJpegWizard();
  EXPECT_EQ(again.FilterStrength, 77);
  EXPECT_EQ(again.CompressionSetting, 48);
  // Leaves the record unloaded again.
  JpegWizard() = TJpegSettings{};
}

// The picture is halved while it is larger than the area and half of it is still above threshold
// percent of the area, for at most five halvings. For 4000x3000 in 1000x750 at 85: half is 200%,
// so halve; half of 2000x1500 is 100%, so halve; 1000x750 fits, giving factor 4 and scale 2. Scale
// follows log2 of the factor but stops at 4, so factors 16 and 32 both give 4.
TEST(HalfJpeg, ScaleChooserTable) {
  struct Case {
    int32_t w, h, areaW, areaH, threshold;
    int32_t factor;
    int scale;
  } cases[] = {
      {4000, 3000, 1000, 750, 85, 4, 2},      // 200% then 100% above 85, then it fits
      {1000, 750, 1000, 750, 85, 1, 0},       // fits
      {1200, 700, 1000, 750, 85, 1, 0},       // wider, but half (60%) is under 85
      {1200, 700, 1000, 750, 50, 2, 1},       // half is 60% > 50
      {2000, 1500, 1000, 750, 100, 1, 0},     // half is exactly 100%: not above
      {4000, 3000, 1000, 750, 400, 1, 0},     // 200% under 400
      {64000, 48000, 1000, 750, 85, 32, 4},   // five halvings
      {16000, 12000, 1000, 750, 85, 16, 4},
      {8000, 6000, 1000, 750, 85, 8, 3},
      {4000, 3000, 0, 0, 85, 32, 4},          // empty area counts as 1x1
      {4000, 3000, 1000, 750, 0, 4, 2},       // threshold 0: halve while larger
      {4000, 3000, 1000, 750, 9999, 1, 0},    // threshold capped at 400
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " t" + std::to_string(c.threshold));
    const TScaleChoice choice = ChooseJpegScale(c.w, c.h, c.areaW, c.areaH, c.threshold);
    EXPECT_EQ(choice.Factor, c.factor);
    EXPECT_EQ(choice.Scale, c.scale);
  }
  // At 1024x768 the full-screen area is a quarter larger each way, 1280x960.
  int32_t w = 0, h = 0;
  FullScreenArea(1024, 768, w, h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);
  // The threshold is held to 0..400, the cap the 9999 case above relies on.
  EXPECT_EQ(ClampHalfJpegThreshold(-5), 0);
  EXPECT_EQ(ClampHalfJpegThreshold(401), 400);
}

TEST(JpegComment, SplicedRightAfterTheFirstSegment) {
  const std::vector<uint8_t> stream = test::EncodedGradient(16, 16);
  // The first segment's length field at bytes 4-5 counts itself, so SOI (2) + marker (2) + 16 = 20
  // is where the comment goes.
  const size_t app0 = 4 + ((stream[4] << 8) | stream[5]);
  ASSERT_EQ(app0, 20u);  // SOI + JFIF APP0 of 16 bytes
  // The text stops at its first NUL, so only the 8 characters of "Hi there" are written, and the
  // length 0x000A is those 8 plus the field's own 2 bytes.
  const auto out = SpliceJpegComment(stream, std::string("Hi there\0hidden", 15));
  ASSERT_TRUE(out);
  std::vector<uint8_t> expected(stream.begin(), stream.begin() + 20);
  const uint8_t segment[] = {0xFF, 0xFE, 0x00, 0x0A, 'H', 'i', ' ', 't', 'h', 'e', 'r', 'e'};
  expected.insert(expected.end(), std::begin(segment), std::end(segment));
  expected.insert(expected.end(), stream.begin() + 20, stream.end());
  EXPECT_EQ(*out, expected);
  // The header reader still parses the spliced stream.
  EXPECT_GT(ReadJpegHeaderBytes(*out).Width, 0);
}

// 32000 characters is the longest comment kept; one more swaps in the fixed text.
TEST(JpegComment, LongCommentsAreReplacedAndLengthsChecked) {
  EXPECT_EQ(SplicedCommentText(std::string(32000, 'a')), std::string(32000, 'a'));
  const std::string replaced = SplicedCommentText(std::string(32001, 'a'));
  EXPECT_EQ(replaced, kLongCommentText);
  EXPECT_EQ(replaced.rfind("Encoded with Zo Ridevad - ", 0), 0u);

  const std::vector<uint8_t> stream = test::EncodedGradient(8, 8);
  // After the 20 header bytes, the comment marker sits at 20-21 and its length at 22-23: 32000
  // plus 2 for the field. The stream grows by marker, field and text, 2 + 2 + 32000.
  const auto big = SpliceJpegComment(stream, std::string(32000, 'x'));
  ASSERT_TRUE(big);
  EXPECT_EQ((*big)[22], 0x7D);  // 32002 = 0x7D02
  EXPECT_EQ((*big)[23], 0x02);
  EXPECT_EQ(big->size(), stream.size() + 32004);

  // Refused: an empty stream, SOI alone, a length field cut after one byte, a first byte other
  // than 0xFF, a first segment running past the end, and a length of 1, shorter than its own
  // two-byte field.
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {0xFF, 0xD8},
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00},
      {0x00, 0xD8, 0xFF, 0xE0, 0x00, 0x02},
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 1, 2},  // first segment longer than the stream
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 1, 2},  // length below its own field
  };
  for (const auto& b : bad) EXPECT_FALSE(SpliceJpegComment(b, "x"));
  // The shortest well-formed first segment.
  const std::vector<uint8_t> minimal{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02};
  // An empty comment still yields a segment holding only its length field, value 2.
  const auto ok = SpliceJpegComment(minimal, "");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xFE, 0x00, 0x02}));
}

TEST(CompressionTexts, SizesRatioAndEditValues) {
  // Byte counts get a comma every three digits. Ratios keep one decimal: 1890000/45000 = 42.0, and
  // 3/7 = 0.428... shows as 0.4.
  EXPECT_EQ(FormatByteCount(1890000), "1,890,000 bytes");
  EXPECT_EQ(FormatByteCount(999), "999 bytes");
  EXPECT_EQ(FormatByteCount(1000), "1,000 bytes");
  EXPECT_EQ(FormatByteCount(123456789012), "123,456,789,012 bytes");
  EXPECT_EQ(CompressionTipText(1890000, 45000),
            "Original file size: 1,890,000 bytes\nCompressed size: 45,000 bytes\nCompression ratio: 42.0 to 1");
  EXPECT_EQ(CompressionRatioText(10, 4), "2.5 to 1");
  EXPECT_EQ(CompressionRatioText(3, 7), "0.4 to 1");
  EXPECT_FALSE(CompressionRatioText(100, 0));  // a failed encode has no size to divide by
  EXPECT_FALSE(CompressionTipText(100, 0));

  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"600", 500}, {"0", 1}, {"-5", 1}, {"a", 48}, {"", 48}, {"12x", 48}, {" 77 ", 77},
               {"99999999999999999999", 500}, {"250", 250}};
  // With default 48 and range 1..500, numbers outside the range clamp to it. Text that is not
  // wholly a number, surrounding spaces aside, gives the default, and a number too large to hold
  // gives the maximum.
  for (const auto& c : cases) EXPECT_EQ(EditBoxValue(c.text, 48, 1, 500), c.expected) << c.text;

  // Widths 1280 and 1024 both lose 96 to the layout width and 800 loses 40; the tip extra is 416
  // at 1280 and 160 at 1024.
  EXPECT_EQ(CompressionLayout(1280).Width, 1184);
  EXPECT_EQ(CompressionLayout(1280).PreviewExtra, 208);
  EXPECT_EQ(CompressionLayout(1280).TipExtra, 416);
  EXPECT_EQ(CompressionLayout(1024).Width, 928);
  EXPECT_EQ(CompressionLayout(1024).TipExtra, 160);
  EXPECT_EQ(CompressionLayout(800).Width, 760);
}

}  // namespace
}  // namespace kelvra
