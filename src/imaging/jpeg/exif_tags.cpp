/*
 * Turns the TIFF data of an EXIF block into the text window's lines. TTiffBlock reads numbers in
 * the block's byte order and throws EJpegTextError for any range outside the file. WalkExifBlock
 * hands each entry of the first directory, and of the EXIF sub-directory the first one names, to a
 * callback. ExifValueText formats one value, and ExifLines and ExifDate are two callbacks on the
 * walk: one collects named lines up to a size cap, the other picks a date.
 */
#include "imaging/jpeg/exif_tags.h"

#include <algorithm>
#include <cstring>

#include "platform/hex_text.h"

namespace kelvra {
namespace {

struct TTagName {
  uint16_t tag;
  const char* name;
};

constexpr TTagName kMainTags[] = {
    {0x0103, "*Compression"},
    {0x010E, "ImageDescription"},
    {0x010F, "Make"},
    {0x0110, "Model"},
    {0x0112, "Orientation"},
    {0x011A, "XResolution"},
    {0x011B, "YResolution"},
    {0x0128, "ResolutionUnit"},
    {0x0131, "Software"},
    {0x0132, "DateTime"},
    {0x013E, "WhitePoint"},
    {0x013F, "PrimaryChromaticities"},
    {0x0201, "*JpegIFOffset"},
    {0x0202, "*JpegIFByteCount"},
    {0x0211, "YCbCrCoefficients"},
    {0x0213, "YCbCrPositioning"},
    {0x0214, "ReferenceBlackWhite"},
    {0x8298, "Copyright"},
    {0x8769, "ExifOffset"},
};

constexpr TTagName kExifTags[] = {
    {0x0103, "**Compression"},
    {0x0201, "**JpegIFOffset"},
    {0x0202, "**JpegIFByteCount"},
    {0x829A, "ExposureTime"},
    {0x829D, "FNumber"},
    {0x8822, "ExposureProgram"},
    {0x8827, "ISOSpeedRatings"},
    {0x9000, "ExifVersion"},
    {0x9003, "DateTimeOriginal"},
    {0x9004, "DateTimeDigitized"},
    {0x9101, "ComponentConfiguration"},
    {0x9102, "CompressionBitsPerPixel"},
    {0x9201, "ShutterSpeedValue"},
    {0x9202, "ApertureValue"},
    {0x9203, "BrightnessValue"},
    {0x9204, "ExposureBiasValue"},
    {0x9205, "MaxApertureValue"},
    {0x9206, "SubjectDistance"},
    {0x9207, "MeteringMode"},
    {0x9208, "LightSource"},
    {0x9209, "Flash"},
    {0x920A, "FocalLength"},
    {0x927C, "MakerNote"},
    {0x9286, "UserComment"},
    {0xA000, "FlashPixVersion"},
    {0xA001, "ColorSpace"},
    {0xA002, "ExifImageWidth"},
    {0xA003, "ExifImageHeight"},
    {0xA004, "RelatedSoundFile"},
    {0xA005, "ExifInteropOffset"},
    {0xA20E, "FocalPlaneXRes"},
    {0xA20F, "FocalPlaneYRes"},
    {0xA210, "FocalPlaneResUnit"},
    {0xA215, "ExposureIndex"},
    {0xA217, "SensingMethod"},
    {0xA300, "FileSource"},
    {0xA301, "ScenicType"},
};

// A linear scan of a fixed table; the first match wins, and an absent tag gives nullptr, which
// callers read as no line.
template <size_t N>
const char* FindName(const TTagName (&table)[N], uint16_t tag) {
  for (const TTagName& t : table)
    if (t.tag == tag) return t.name;
  return nullptr;
}

constexpr uint16_t kExifOffsetTag = 0x8769;
constexpr uint16_t kDateTimeTag = 0x0132;
constexpr uint16_t kDateTimeOriginalTag = 0x9003;
constexpr uint16_t kCompressionTag = 0x0103;
constexpr uint16_t kUndefinedType = 7;

// A hostile block can point many entries at one long text; the lines stop growing here.
constexpr size_t kMaxExifText = size_t{1} << 20;

}  // namespace

// Types 5, 10 and 12 and unknown types fall to 8, so an unknown type with count 1 already exceeds
// four bytes and is shown as an offset.
uint32_t ExifUnitSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    default: return 8;
  }
}

const char* MainDirectoryTagName(uint16_t tag) { return FindName(kMainTags, tag); }
const char* ExifDirectoryTagName(uint16_t tag) { return FindName(kExifTags, tag); }

std::span<const uint8_t> TTiffBlock::At(uint64_t offset, uint64_t count) const {
  const uint64_t size = Bytes.size();
  // Each comparison subtracts only what the earlier ones have shown to fit, so no sum of values
  // taken from the file can wrap.
  if (Start > size || offset > size - Start || count > size - Start - offset) throw EJpegTextError();
  return Bytes.subspan(static_cast<size_t>(Start + offset), static_cast<size_t>(count));
}

uint16_t TTiffBlock::U16(uint64_t offset) const {
  const auto b = At(offset, 2);
  return Little ? static_cast<uint16_t>(b[0] | b[1] << 8) : static_cast<uint16_t>(b[0] << 8 | b[1]);
}

uint32_t TTiffBlock::U32(uint64_t offset) const {
  const auto b = At(offset, 4);
  return Little ? uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24
                : uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
}

std::string ExifValueText(const TTiffBlock& block, const TExifEntry& entry) {
  // Count is below 2^32 and a unit is at most 8 bytes, so the product fits in 64 bits.
  const uint64_t size = uint64_t{entry.Count} * ExifUnitSize(entry.Type);
  if (entry.Type == 2) {
    // Up to four characters sit in the field itself; a longer string is reached through the offset
    // stored there.
    const uint64_t at = entry.Count <= 4 ? entry.Field : block.U32(entry.Field);
    const auto bytes = block.At(at, std::min<uint64_t>(entry.Count, kMaxExifAscii));
    // The text stops at the first zero byte, or at the end of the capped bytes when there is none.
    const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), zero);
  }
  if (size > 4) {
    const uint32_t offset = block.U32(entry.Field);
    // Only the first rational is shown, numerator and denominator each read as signed 32-bit: 1
    // and 250 give "1/250".
    if (entry.Type == 5 || entry.Type == 10)
      return std::to_string(static_cast<int32_t>(block.U32(offset))) + "/" +
             std::to_string(static_cast<int32_t>(block.U32(uint64_t{offset} + 4)));
    // Other values longer than four bytes show their offset as eight hex digits.
    return IntToHex(offset, 8) + " [Offset data]";
  }
  switch (entry.Type) {
    case 1: case 3: case 4: case 6: case 8: case 9:
      // A big-endian short fills the field's first two bytes, so it is read on its own.
      if (!block.Little && size == 2) return std::to_string(block.U16(entry.Field));
      // A single byte sits in the first byte of the field in either order.
      if (size == 1) {
        const uint8_t b = block.At(entry.Field, 1)[0];
        return std::to_string(entry.Type == 6 ? int{static_cast<int8_t>(b)} : int{b});
      }
      // The remaining cases read all four field bytes as one signed 32-bit number.
      return std::to_string(static_cast<int32_t>(block.U32(entry.Field)));
    default:
      // Types not listed above, including 7, show the field's four bytes as hex.
      return IntToHex(block.U32(entry.Field), 8) + "(Hex)";
  }
}

bool ExifLineDropped(const TExifEntry& entry) {
  return entry.Tag == kExifOffsetTag || entry.Tag == 0x9101 || entry.Tag == 0x927C || entry.Type == kUndefinedType;
}

bool IsExifMarkerAt(std::span<const uint8_t> file, size_t p) {
  // The five-byte compare includes the literal's terminating zero, so it checks "Exif" plus a zero
  // at p + 4..p + 8, which is why nine bytes must remain.
  return p <= file.size() && file.size() - p >= 9 && file[p] == 0xFF && file[p + 1] == 0xE1 &&
         std::memcmp(&file[p + 4], "Exif", 5) == 0;
}

TTiffBlock ExifBlockAt(std::span<const uint8_t> file, size_t app1) {
  // The TIFF header starts 10 bytes past the marker: 2 marker bytes, 2 length bytes and the 6
  // bytes "Exif\0\0".
  TTiffBlock block{file, app1 + 10, false};
  const auto header = block.At(0, 8);
  // Any header other than "II" is read as big-endian.
  block.Little = header[0] == 'I' && header[1] == 'I';
  return block;
}

void WalkExifBlock(const TTiffBlock& block,
                   const std::function<bool(TExifDirectory directory, const TExifEntry& entry)>& visit) {
  // Every entry of the directory at `at`; false when visit stopped the walk.
  auto directory = [&](TExifDirectory which, uint64_t at, auto&& afterEntry) {
    const uint16_t count = block.U16(at);
    // Checking the whole entry table first makes a truncated directory throw before any of its
    // entries is visited.
    block.At(at + 2, uint64_t{count} * 12);
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t e = at + 2 + uint64_t{i} * 12;
      const TExifEntry entry{block.U16(e), block.U16(e + 2), block.U32(e + 4), e + 8};
      // A false from visit, or from the sub-directory walk run after an entry, ends the whole
      // walk.
      if (!visit(which, entry) || !afterEntry(entry)) return false;
    }
    return true;
  };
  // One sub-directory: a block naming it again cannot make the walk repeat it.
  bool subRead = false;
  // The sub-directory is walked right after the 0x8769 entry, so its entries arrive between the
  // main entries before and after that one.
  directory(TExifDirectory::Main, block.U32(4), [&](const TExifEntry& entry) {
    if (entry.Tag != kExifOffsetTag || subRead) return true;
    subRead = true;
    // 0x8769 entries inside the sub-directory are not followed, since its afterEntry always
    // returns true.
    return directory(TExifDirectory::Exif, block.U32(entry.Field), [](const TExifEntry&) { return true; });
  });
}

std::vector<std::string> ExifLines(const TTiffBlock& block) {
  std::vector<std::string> lines;
  size_t total = 0;
  WalkExifBlock(block, [&](TExifDirectory directory, const TExifEntry& entry) {
    const char* name =
        directory == TExifDirectory::Main ? MainDirectoryTagName(entry.Tag) : ExifDirectoryTagName(entry.Tag);
    if (name == nullptr) return true;
    // The blank line and "Thumbnail detected" are added before the drop check and are not counted
    // toward total.
    if (directory == TExifDirectory::Exif && entry.Tag == kCompressionTag) {
      lines.emplace_back();
      lines.emplace_back("Thumbnail detected");
    }
    // The value is formatted before the drop check, so a dropped entry whose value lies outside
    // the block still throws.
    std::string line = std::string(name) + " = " + ExifValueText(block, entry);
    if (ExifLineDropped(entry)) return true;
    total += line.size() + 2;
    lines.push_back(std::move(line));
    // The line that crosses kMaxExifText is kept and the walk stops after it; each line counts two
    // extra bytes, so "Make = X" adds 10.
    return total < kMaxExifText;
  });
  return lines;
}

std::string ExifDate(const TTiffBlock& block) {
  std::string taken, edited;
  WalkExifBlock(block, [&](TExifDirectory directory, const TExifEntry& entry) {
    // Only the first DateTime is kept.
    if (directory == TExifDirectory::Main && entry.Tag == kDateTimeTag && edited.empty())
      edited = "Edited = " + ExifValueText(block, entry);
    if (directory == TExifDirectory::Exif && entry.Tag == kDateTimeOriginalTag) {
      taken = "Taken = " + ExifValueText(block, entry);
      // Stopping here is enough, because DateTimeOriginal wins over anything later in the walk.
      return false;
    }
    return true;
  });
  return taken.empty() ? edited : taken;
}

}  // namespace kelvra
