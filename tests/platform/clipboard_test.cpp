/*
 * Tests the packed DIB helpers and the clipboard layer. NewPackedDib builds a header, an optional
 * colour table and bottom-up pixel rows. ReadPackedDibLayout parses such a buffer back into width,
 * height, bit depth, colour count, row stride and pixel offset, and returns empty for anything
 * malformed. TMemoryClipboard holds a single picture and can be set to fail. TClipboardScope
 * replaces what Clipboard() returns for its lifetime, and nested scopes restore in turn.
 */
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/le_bytes.h"

namespace kelvra {
namespace {

std::vector<uint8_t> Dib(int32_t width, int32_t height, int bits, uint32_t colors) {
  return NewPackedDib(width, height, bits, colors);
}

TEST(PackedDib, LayoutOfWellFormedPictures) {
  struct Case {
    const char* name;
    std::vector<uint8_t> dib;
    TPackedDibLayout expected;
  };
  std::vector<uint8_t> fullTable = Dib(5, 2, 8, 256);
  // Offset 32 of the 40-byte header is the count of colours used; with 0 an 8-bit picture gets all
  // 256 entries, so pixels start at 40 + 256 * 4 = 1064.
  PutU32(fullTable, 32, 0);  // zero colours used: the full table
  // Rows round up to whole 4-byte units. For example, 3 pixels at 24 bits are 9 bytes, padded to
  // 12; 33 pixels at 1 bit are 5 bytes, padded to 8. Each table entry takes 4 bytes, so 2 colours
  // move the pixels from 40 to 48.
  const Case cases[] = {
      {"24 bits, rows padded", Dib(3, 2, 24, 0), {3, 2, 24, 0, 12, 40}},
      {"8 bits, short table", Dib(5, 2, 8, 2), {5, 2, 8, 2, 8, 48}},
      {"8 bits, full table by zero", fullTable, {5, 2, 8, 256, 8, 40 + 1024}},
      {"4 bits", Dib(9, 1, 4, 16), {9, 1, 4, 16, 8, 40 + 64}},
      {"1 bit past one word", Dib(33, 3, 1, 2), {33, 3, 1, 2, 8, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = ReadPackedDibLayout(c.dib);
    ASSERT_TRUE(layout);
    EXPECT_EQ(*layout, c.expected);
    // Checks that the buffer holds exactly the header, the table and every padded row, with no
    // bytes missing or left over.
    EXPECT_EQ(c.dib.size(), layout->PixelOffset + layout->Stride * layout->Height);
  }
  // Rows are stored bottom-up.
  const TPackedDibLayout l{3, 2, 24, 0, 12, 40};
  // Row 0, the top row, is stored last, at 40 + 12 * 1 = 52.
  EXPECT_EQ(l.RowOffset(0), 52u);
  EXPECT_EQ(l.RowOffset(1), 40u);
}

TEST(PackedDib, MalformedPicturesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // Each case spoils one field of a valid 4 by 2, 8-bit, 4-colour picture, using the standard
  // header offsets: 0 header size, 4 width, 8 height, 12 planes, 14 bits, 16 compression and 32
  // colours used.
  const Case cases[] = {
      {"last row cut short", [](auto& d) { d.pop_back(); }},
      {"header only", [](auto& d) { d.resize(40); }},
      {"shorter than a header", [](auto& d) { d.resize(39); }},
      {"longer header kind", [](auto& d) { PutU32(d, 0, 108); }},
      {"two planes", [](auto& d) { PutU16(d, 12, 2); }},
      {"compressed", [](auto& d) { PutU32(d, 16, 1); }},
      {"32 bits", [](auto& d) { PutU16(d, 14, 32); }},
      {"top-down", [](auto& d) { PutI32(d, 8, -2); }},
      {"zero width", [](auto& d) { PutI32(d, 4, 0); }},
      {"table larger than the depth", [](auto& d) { PutU32(d, 32, 257); }},
      {"huge size", [](auto& d) { PutI32(d, 4, 0x7FFFFFFF); PutI32(d, 8, 0x7FFFFFFF); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> dib = Dib(4, 2, 8, 4);
    c.spoil(dib);
    EXPECT_FALSE(ReadPackedDibLayout(dib));
  }
}

TEST(PackedDib, NewPictureRefusesBadShapes) {
  // The cases are zero width, an unsupported 16-bit depth, and 17 colours where 4 bits allow only
  // 16.
  EXPECT_THROW(Dib(0, 1, 24, 0), std::invalid_argument);
  EXPECT_THROW(Dib(1, 1, 16, 0), std::invalid_argument);
  EXPECT_THROW(Dib(1, 1, 4, 17), std::invalid_argument);
  // 70000 * 3 bytes per row * 70000 rows is about 14.7e9 bytes, which is refused with
  // length_error.
  EXPECT_THROW(Dib(70000, 70000, 24, 0), std::length_error);
}

TEST(MemoryClipboard, KeepsThePictureUntilClearedOrReplaced) {
  TMemoryClipboard clipboard;
  EXPECT_FALSE(clipboard.HasPicture());
  EXPECT_FALSE(clipboard.GetPicture());

  std::vector<uint8_t> picture = Dib(2, 2, 24, 0);
  // Marks the first pixel byte so that the equality below compares real content and not just a
  // blank picture.
  picture[40] = 0x7F;
  ASSERT_TRUE(clipboard.SetPicture(picture));
  EXPECT_TRUE(clipboard.HasPicture());
  EXPECT_EQ(clipboard.GetPicture(), picture);

  // Not a packed DIB: refused, and the clipboard ends empty as after any failed copy.
  EXPECT_FALSE(clipboard.SetPicture({1, 2, 3}));
  EXPECT_FALSE(clipboard.HasPicture());

  ASSERT_TRUE(clipboard.SetPicture(picture));
  clipboard.Clear();
  EXPECT_FALSE(clipboard.GetPicture());
}

TEST(MemoryClipboard, FailingClipboardRefusesEveryPicture) {
  TMemoryClipboard clipboard;
  ASSERT_TRUE(clipboard.SetPicture(Dib(2, 2, 24, 0)));
  // While failing, even a valid picture is refused, and the picture already held is dropped as
  // well.
  clipboard.SetFailing(true);
  EXPECT_FALSE(clipboard.SetPicture(Dib(2, 2, 24, 0)));
  EXPECT_FALSE(clipboard.HasPicture());
  clipboard.SetFailing(false);
  EXPECT_TRUE(clipboard.SetPicture(Dib(2, 2, 24, 0)));
}

TEST(Clipboard, ScopeInstallsAndRestores) {
  const std::vector<uint8_t> picture = Dib(1, 1, 24, 0);
  // The process-wide clipboard lives across tests, so this one starts from an empty state.
  Clipboard().Clear();
  {
    TMemoryClipboard mine;
    TClipboardScope scope(mine);
    ASSERT_TRUE(Clipboard().SetPicture(picture));
    EXPECT_TRUE(mine.HasPicture());
    {
      TMemoryClipboard inner;
      TClipboardScope innerScope(inner);
      // The inner scope shows its own empty clipboard, not the picture held by mine.
      EXPECT_FALSE(Clipboard().HasPicture());
    }
    // When the inner scope ends, Clipboard() goes back to mine and not to the process-wide one.
    EXPECT_EQ(&Clipboard(), &mine);
  }
  // Back to the process-wide one, which the scoped picture never reached.
  EXPECT_FALSE(Clipboard().HasPicture());
  ASSERT_TRUE(Clipboard().SetPicture(picture));
  EXPECT_TRUE(Clipboard().HasPicture());
  // Leaves the process-wide clipboard empty for the tests that follow.
  Clipboard().Clear();
}

}  // namespace
}  // namespace kelvra
