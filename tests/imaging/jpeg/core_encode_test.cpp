// The batch encoder thread and its completion routine.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/jpeg/core_encode.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/jpeg/jpeg_comment.h"
#include "jpeg_test_pictures.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

// Only the compression setting and the progressive flag are set; every other field keeps its
// default.
TJpegSettings Record(int setting, bool progressive = false) {
  TJpegSettings r;
  r.CompressionSetting = setting;
  r.Progressive = progressive;
  return r;
}

TEST(CoreEncode, EncodesOnItsThreadAndTheCompletionWritesTheFile) {
  const auto dir = test::MakeTestDir("core-encode");
  TBitmap picture;
  test::MakeGradient(picture, 50, 30);
  int pumped = 0;
  const auto outcome = EncodeBatchFile(Record(48, true), picture, dir, "a.jpg", "batch note", 2, [&] { ++pumped; });
  ASSERT_EQ(outcome.Result, TBatchEncodeResult::Written) << outcome.Message;
  const auto bytes = ReadWholeFile(dir / "a.jpg");
  const TJpegHeader h = ReadJpegHeaderBytes(bytes);
  EXPECT_EQ(h.Width, 50);
  EXPECT_EQ(h.Height, 30);
  EXPECT_TRUE(h.Progressive);
  // The comment segment follows APP0.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[20], 0xFF);
  EXPECT_EQ(bytes[21], 0xFE);
  EXPECT_EQ(std::string(bytes.begin() + 24, bytes.begin() + 34), "batch note");

  // The record's setting reaches the encoder clamped to 255 (not its low byte).
  TCoreEncode clamped, limit;
  // 300 and 255 must give byte-identical output; taking the low byte of 300 would give 44, a
  // different setting.
  clamped.Setup(Record(300), picture, dir, "b.jpg");
  limit.Setup(Record(255), picture, dir, "c.jpg");
  clamped.Execute();
  limit.Execute();
  ASSERT_TRUE(clamped.Succeeded());
  EXPECT_EQ(clamped.Result(), limit.Result());
  // The space needed is the encoded size plus 32768 bytes.
  EXPECT_EQ(clamped.NeededSpace(), clamped.Result().size() + 32768);
  EXPECT_EQ(clamped.DestPath(), dir / "b.jpg");
}

TEST(CoreEncode, InsufficientSpaceWarnsAndWritesNothing) {
  const auto dir = test::MakeTestDir("core-encode-space");
  TBitmap picture;
  test::MakeGradient(picture, 20, 20);
  TCoreEncode encoder;
  encoder.Setup(Record(48), picture, dir, "x.jpg");
  // Start runs the encode on the encoder's own thread; WaitFor returns false while it is still
  // running, so the loop polls in 50 ms steps.
  encoder.Start();
  while (!encoder.WaitFor(std::chrono::milliseconds(50))) {
  }
  ASSERT_TRUE(encoder.Succeeded());
  const uint64_t needed = encoder.NeededSpace();

  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  // 20480 bytes (20 Kb) of free space is always short, because NeededSpace adds 32768 bytes to the
  // encoded size; the message shows the requirement in whole Kb (needed / 1024).
  const auto outcome = CompleteBatchEncode(encoder, [](const std::filesystem::path&) { return int64_t{20480}; });
  EXPECT_EQ(outcome.Result, TBatchEncodeResult::InsufficientSpace);
  const std::string text = "Insufficient disk space.\nReq.: " + std::to_string(needed / 1024) +
                           " Kb\nFree: 20 Kb\n\nBatch cancelled.";
  EXPECT_EQ(outcome.Message, text);
  const auto shown = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, text);
  EXPECT_EQ(shown[0].dlgType, mtWarning);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.jpg"));

  // Unknown free space (0) and exactly enough both write.
  for (int64_t free : {int64_t{0}, static_cast<int64_t>(needed)}) {
    std::filesystem::remove(dir / "x.jpg");
    EXPECT_EQ(CompleteBatchEncode(encoder, [&](const std::filesystem::path&) { return free; }).Result,
              TBatchEncodeResult::Written);
    EXPECT_TRUE(std::filesystem::exists(dir / "x.jpg"));
  }
}

TEST(CoreEncode, FailedEncodeOrWriteLeavesTheTargetAndIsReported) {
  const auto dir = test::MakeTestDir("core-encode-fail");
  // The target is filled with known bytes first, so that a failure can be shown to leave it
  // untouched.
  WriteFileAtomically(dir / "keep.jpg", std::string_view("old contents"));
  TBitmap empty;
  // Encoding an empty bitmap fails with "JPEG error #32" and nothing is written over keep.jpg.
  auto outcome = EncodeBatchFile(Record(48), empty, dir, "keep.jpg", std::nullopt, 0);
  EXPECT_EQ(outcome.Result, TBatchEncodeResult::Failed);
  EXPECT_EQ(outcome.Message, "JPEG error #32");
  EXPECT_EQ(ReadWholeFile(dir / "keep.jpg"), (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));

  TBitmap picture;
  test::MakeGradient(picture, 8, 8);
  // The encode succeeds here, but the destination folder does not exist, so writing fails and
  // produces a non-empty message.
  outcome = EncodeBatchFile(Record(48), picture, dir / "missing" / "folder", "y.jpg", std::nullopt, 9);
  EXPECT_EQ(outcome.Result, TBatchEncodeResult::Failed);
  EXPECT_FALSE(outcome.Message.empty());
}

TEST(CoreEncode, PriorityIndexMapsToNiceValues) {
  // Priority indexes 0 to 5 map to these nice values; -1, outside that range, gives 19, the same
  // as index 0 and index 5.
  const int expected[] = {19, 10, 0, 0, 0, 19};
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(EncodeThreadNice(i), expected[i]) << i;
  EXPECT_EQ(EncodeThreadNice(-1), 19);
}

}  // namespace
}  // namespace kelvra
