/*
 * Checks the byte layout of the TVControls8900 record. Serialize gives 168 bytes with first-run
 * defaults at fixed offsets, and Deserialize returns nullopt unless the length matches exactly.
 * Round trips are byte exact, and out-of-range fields are corrected while reading. GetI32 and
 * PutI32 read and write 32-bit values at a byte offset, so every check names the offset it
 * concerns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/le_bytes.h"
#include "viewer/vcontrols8900.h"

namespace kelvra {
namespace {

TEST(VControls8900, FirstRunDefaultsSerialiseAtTheirOffsets) {
  const auto bytes = TVControls8900{}.Serialize();
  ASSERT_EQ(bytes.size(), 168u);
  std::span<const uint8_t> b(bytes);
  EXPECT_EQ(GetI32(b, 0), -1);  // Lab window never placed
  // Single-byte fields are compared one byte at a time; 32-bit fields go through GetI32 below.
  for (size_t at : {48, 49, 50, 51, 52, 88, 89, 90, 91, 92, 112, 113, 124, 126, 146, 147, 149})
    EXPECT_EQ(b[at], 1) << "offset " << at;
  for (size_t at : {53, 54, 72, 73, 125, 127, 145, 148, 150}) EXPECT_EQ(b[at], 0) << "offset " << at;
  struct Field { size_t at; int32_t value; };
  for (const auto& f : {Field{56, 2}, Field{60, 100}, Field{64, 0xFFFFFF}, Field{68, 1}, Field{76, 1},
                        Field{80, 2}, Field{84, 500}, Field{108, 500}, Field{116, 0}, Field{128, 3},
                        Field{140, 1}, Field{152, 85}, Field{156, 1000}})
    EXPECT_EQ(GetI32(b, f.at), f.value) << "offset " << f.at;
  // Reserved bytes are written as zero.
  for (size_t at : {55, 74, 75, 93, 94, 95, 114, 115, 132, 139, 144, 151, 160, 167})
    EXPECT_EQ(b[at], 0) << "offset " << at;
}

// Non-default values, including negative bounds and range ends such as SlideDelay 60000 and
// CustomAspect 3000, must come back equal, and serialising them again must give the same bytes.
TEST(VControls8900, RoundTripIsByteExact) {
  TVControls8900 r;
  r.LabBounds = {10, 20, 300, 400};
  r.CommentBounds = {-5, -6, 7, 8};
  r.ViewerBounds = {1, 2, 1025, 769};
  r.MenuBar = false;
  r.FaxQuality = 3;
  r.ViewGamma = 150;
  r.BackgroundColor = 0x00336699;
  r.SlideDelay = 60000;
  r.AmStatusHeight = 17;
  r.WheelButton = 2;
  r.HalfJpegThreshold = 400;
  r.CustomAspect = 3000;
  const auto bytes = r.Serialize();
  const auto back = TVControls8900::Deserialize(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, r);
  EXPECT_EQ(back->Serialize(), bytes);
}

// 167 bytes, 169 bytes and empty input all give nullopt, so a record of the wrong length is
// treated as absent rather than read in part.
TEST(VControls8900, ShortOrLongRecordCountsAsMissing) {
  const auto bytes = TVControls8900{}.Serialize();
  EXPECT_FALSE(TVControls8900::Deserialize(std::span<const uint8_t>(bytes).first(167)).has_value());
  std::vector<uint8_t> longer(bytes.begin(), bytes.end());
  longer.push_back(0);
  EXPECT_FALSE(TVControls8900::Deserialize(longer).has_value());
  EXPECT_FALSE(TVControls8900::Deserialize({}).has_value());
}

// Each case writes one value into a default record and reads it back. Some fields clamp to the
// nearer end (FaxQuality -1 to 0, 9 to 3; CoreThreads 8 to 7). Others fall back to a default
// (ViewGamma 49 or 201 to 100, SlideDelay 60001 to 1000, CustomAspect 299 or 3001 to 1000). The
// ends themselves are kept (ViewGamma 50, CustomAspect 300, SlideDelay 60000).
TEST(VControls8900, ChecksAfterReading) {
  struct Case { size_t at; int32_t stored; int32_t TVControls8900::*field; int32_t expected; };
  const Case cases[] = {
      {56, -1, &TVControls8900::FaxQuality, 0},    {56, 9, &TVControls8900::FaxQuality, 3},
      {60, 49, &TVControls8900::ViewGamma, 100},   {60, 201, &TVControls8900::ViewGamma, 100},
      {60, 50, &TVControls8900::ViewGamma, 50},    {68, 2, &TVControls8900::RecentMode, 1},
      {80, 8, &TVControls8900::CoreThreads, 7},    {80, -3, &TVControls8900::CoreThreads, 0},
      {84, 60001, &TVControls8900::SlideDelay, 1000}, {84, 60000, &TVControls8900::SlideDelay, 60000},
      {116, 4, &TVControls8900::WheelButton, 3},   {140, 2, &TVControls8900::MWheelMode, 0},
      {140, -1, &TVControls8900::MWheelMode, 0},   {156, 299, &TVControls8900::CustomAspect, 1000},
      {156, 3001, &TVControls8900::CustomAspect, 1000}, {156, 300, &TVControls8900::CustomAspect, 300},
  };
  for (const auto& c : cases) {
    // A fresh default record per case, so an earlier case's value cannot leak into the next.
    auto bytes = TVControls8900{}.Serialize();
    PutI32(bytes, c.at, c.stored);
    const auto r = TVControls8900::Deserialize(bytes);
    ASSERT_TRUE(r.has_value());
    // The member pointer selects which field the case compares.
    EXPECT_EQ((*r).*(c.field), c.expected) << "offset " << c.at << " stored " << c.stored;
  }
}

}  // namespace
}  // namespace kelvra
