/*
 * Tests the fixed 140-byte settings record of TEControls8900. Defaults fills a record from a
 * screen width and two numbers, and Serialize writes it at fixed little-endian offsets that the
 * tests read and patch with GetI32 and PutI32. Deserialize turns the bytes back into a record, and
 * CheckAfterRead then clamps or resets fields that were read without range checks.
 */
#include <gtest/gtest.h>

#include "explorer/econtrols8900.h"
#include "platform/le_bytes.h"

namespace kelvra {
namespace {

TEST(EControls8900, DefaultsAndLayout) {
  // The second and third arguments reappear at offsets 40 and 48 (180 and 8), the fields that the
  // later test treats as tree width and thumbnail step.
  const auto d = TEControls8900::Defaults(1920, 180, 8);
  const auto bytes = d.Serialize();
  ASSERT_EQ(bytes.size(), 140u);
  std::span<const uint8_t> b(bytes);
  EXPECT_EQ(GetI32(b, 16), -1);  // archive window never placed
  for (size_t at : {32, 33, 34, 35, 36, 69, 80}) EXPECT_EQ(b[at], 1) << "offset " << at;
  for (size_t at : {37, 70}) EXPECT_EQ(b[at], 0) << "offset " << at;
  EXPECT_EQ(GetI32(b, 40), 180);
  EXPECT_EQ(GetI32(b, 44), 3);
  EXPECT_EQ(GetI32(b, 48), 8);
  EXPECT_EQ(GetI32(b, 64), 1);
  EXPECT_EQ(GetI32(b, 88), 8);
  EXPECT_EQ(b[104], 13);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[105]), 13), "MS Sans Serif");
  // Everything after the 13 name characters is zero up to the end of the record, so the unused
  // part of the name field is written as zeros.
  for (size_t at = 118; at < 140; ++at) EXPECT_EQ(b[at], 0) << "offset " << at;
  // ButtonText follows the first argument: it is false for an 800-wide screen.
  EXPECT_FALSE(TEControls8900::Defaults(800, 180, 8).ButtonText);
}

TEST(EControls8900, RoundTripIsByteExact) {
  TEControls8900 r = TEControls8900::Defaults(1280, 200, 9);
  r.ExplorerBounds = {3, 4, 900, 700};
  r.ArchiveBounds = {50, 60, 500, 400};
  r.ListStyle = 4;
  r.ThumbStep = 5;
  r.UseViewer = 1;
  r.LargeThumbs = 240;
  r.ClickStyle = 2;
  r.ListFont = 0x40 | 10;
  r.ListFontName = "DejaVu Sans";
  const auto bytes = r.Serialize();
  const auto back = TEControls8900::Deserialize(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, r);
  EXPECT_EQ(back->Serialize(), bytes);
  // A buffer one byte short of 140 gives no value rather than a partial record.
  EXPECT_FALSE(TEControls8900::Deserialize(std::span<const uint8_t>(bytes).first(139)).has_value());
}

TEST(EControls8900, ChecksAfterReading) {
  auto bytes = TEControls8900::Defaults(1280, 200, 9).Serialize();
  PutI32(bytes, 40, 20);        // tree too narrow
  PutI32(bytes, 48, 12);        // thumbnail step out of range
  PutI32(bytes, 52, 0x81);      // stored masked with 0x7F
  bytes[70] = 1;                // networks are off at every start
  PutI32(bytes, 88, 0x40 | 30); // size bits above 24
  bytes[104] = 200;             // length byte beyond the 32 characters
  auto r = TEControls8900::Deserialize(bytes);
  ASSERT_TRUE(r.has_value());
  // Worked through with fallback 9: ListFont with size 30 above 24 becomes 9, TreeWidth 20 is
  // raised to 96, ThumbStep 12 falls back to 8, 0x81 masked with 0x7F leaves UseViewer 1, and the
  // length 200 is cut to 32 characters.
  r->CheckAfterRead(9);
  EXPECT_EQ(r->TreeWidth, 96);
  EXPECT_EQ(r->ThumbStep, 8);
  EXPECT_EQ(r->UseViewer, 1);
  EXPECT_FALSE(r->Networks);
  EXPECT_EQ(r->ListFont, 9);
  EXPECT_EQ(r->ListFontName.size(), 32u);

  // A zero name length brings back the default font name, and a ListFont of 128 without the 0x40
  // flag takes the passed size 11.
  bytes[104] = 0;
  PutI32(bytes, 88, 128);
  r = TEControls8900::Deserialize(bytes);
  r->CheckAfterRead(11);
  EXPECT_EQ(r->ListFontName, "MS Sans Serif");
  EXPECT_EQ(r->ListFont, 11);
}

}  // namespace
}  // namespace kelvra
