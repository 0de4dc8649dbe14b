/*
 * Reads the flattened image of a PSD file into an 8-bit palette bitmap or a 24-bit bitmap.
 * ReadImageInfo parses the fixed header, skips the three length-prefixed sections and reads the
 * compression word into Info(). LoadFromStream calls it, then rewinds to walk those sections again
 * for the palette, sets up converter_ for the colour kind, and decodes one row at a time. The file
 * stores channels as separate planes, so each plane keeps its own file position. The stream is
 * repositioned for every plane of every row before converter_ merges the planes into one scan
 * line.
 */
#include "imaging/codecs/psd_graphic.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "imaging/codecs/packbits.h"
#include "imaging/codecs/reader_stream.h"
#include "imaging/corvane_error.h"

namespace kelvra {

namespace {

constexpr size_t kHeaderSize = 26;
constexpr uint32_t kMaxChannels = 56;
// Side limit of 1,048,576, checked before width and height are cast to int32_t.
constexpr uint32_t kMaxSide = uint32_t{1} << 20;

// PSD numbers are big-endian.
uint16_t BE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t BE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The leading '8' must match exactly; the other three letters may be either case.
bool IsPsdSignature(const uint8_t* b) {
  return b[0] == '8' && std::toupper(b[1]) == 'B' && std::toupper(b[2]) == 'P' && std::toupper(b[3]) == 'S';
}

// The colour kind of a colour mode, 0 for the modes we cannot read.
int KindOfMode(uint16_t mode, uint32_t channels) {
  switch (mode) {
    case 1:
    case 8: return cmGray;
    case 2: return cmIndexed;
    case 3:
    // For RGB and multichannel, exactly three channels is plain RGB and more are treated as RGBA.
    // A 2-channel multichannel file becomes cmRGBA and is then refused for having fewer than its 4
    // planes.
    case 7: return channels == 3 ? cmRGB : cmRGBA;
    case 4: return cmCMYK;
    case 9: return cmLab;
    default: return 0;
  }
}

// Channels a colour kind converts from; a file with fewer would be read past its planes.
uint32_t PlanesOf(int kind) {
  switch (kind) {
    case cmRGB:
    case cmLab: return 3;
    case cmRGBA:
    case cmCMYK: return 4;
    default: return 1;
  }
}

std::vector<TRGBQuad> ToQuads(const std::vector<TGdiPaletteEntry>& entries) {
  std::vector<TRGBQuad> out;
  out.reserve(entries.size());
  // Swaps the first and third bytes of each entry into the quad, with the fourth field left 0.
  for (const auto& e : entries) out.push_back(TRGBQuad{e[2], e[1], e[0], 0});
  return out;
}

}  // namespace

bool TPSDGraphic::IsValidStream(TStream& stream) {
  uint8_t b[6];
  // PeekBytes compares 6 bytes, the signature and version 1, and is given the 27-byte minimum.
  return PeekBytes(stream, b, sizeof b, 27) && IsPsdSignature(b) && BE16(b + 4) == 1;
}

bool TPSDGraphic::ReadImageInfo(TStream& stream, int) {
  // Cleared first, so a refused or short stream leaves no stale info.
  ClearImageInfo();
  try {
    uint8_t h[kHeaderSize];
    stream.ReadExact(h, kHeaderSize);
    if (!IsPsdSignature(h) || BE16(h + 4) != 1) return false;
    const uint32_t channels = BE16(h + 12);
    // Header fields sit at fixed offsets: channels at 12, height 14, width 18, depth 22, mode 24.
    const uint32_t height = BE32(h + 14), width = BE32(h + 18);
    const uint16_t depth = BE16(h + 22);
    const int kind = KindOfMode(BE16(h + 24), channels);
    if (kind == 0 || channels == 0 || channels > kMaxChannels || width == 0 || height == 0) return false;
    // Depth 16 is accepted for every kind except indexed.
    if (depth != 8 && (depth != 16 || kind == cmIndexed)) return false;
    if (channels < PlanesOf(kind)) return false;
    // Colour mode data, image resources, and layer and mask info each start with a 32-bit length.
    // Skipping all three leaves the stream at the compression word.
    for (int section = 0; section < 3; ++section) SkipBytes(stream, ReadBE32(stream));
    const uint16_t compression = ReadBE16(stream);

    TGraphicXInfo& info = MutableInfo();
    // At most four samples: 5 channels at 16 bits give 4 samples and 64 bits per pixel.
    const auto samples = static_cast<uint8_t>(std::min<uint32_t>(channels, 4));
    info.Flags = 2;
    info.BitsPerSample = static_cast<uint8_t>(depth);
    info.SamplesPerPixel = samples;
    info.Channels = static_cast<uint8_t>(channels);
    info.BitsPerPixel = static_cast<uint8_t>(samples * depth);
    // A compression word of 1 is recorded as 3, any other value as 1.
    info.Compression = compression == 1 ? 3 : 1;
    info.Width = width;
    info.Height = height;
    info.ColorKind = static_cast<uint8_t>(kind);
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

void TPSDGraphic::LoadFromStream(TStream& stream) {
  const uint64_t start = stream.Position();
  imageStart_ = start;
  TStreamBinding binding(stream_, stream);
  // Emptied before parsing, so a refused stream leaves an empty bitmap. Header-only reads keep the
  // bitmap as it was.
  if (!HeaderOnly) SetSize(0, 0);
  if (!ReadImageInfo(stream, 0)) throw EInvalidGraphic(std::string(kInvalidImageFormat));
  if (HeaderOnly) return;

  const TGraphicXInfo& info = Info();
  if (info.Width > kMaxSide || info.Height > kMaxSide)
    throw EPictureTooLarge("Picture too large: " + std::to_string(info.Width) + " x " +
                           std::to_string(info.Height) + " pixels");
  const auto width = static_cast<int32_t>(info.Width), height = static_cast<int32_t>(info.Height);
  const int kind = info.ColorKind, depth = info.BitsPerSample;
  const uint32_t channels = info.Channels;
  // Indexed and grey images read one plane whatever the channel count.
  const bool oneChannel = kind == cmIndexed || kind == cmGray;
  const uint32_t planes = PlanesOf(kind);

  // A grey or indexed file with extra channels still reads one sample per pixel.
  TConverterPixelFormat target =
      SetUpPsdConverter(converter_, TPsdLayout{kind, depth, oneChannel ? 1 : static_cast<int>(channels)});
  if (target == TConverterPixelFormat::pf32bit) {
    // The working bitmap has no 32-bit format: the extra channel is dropped.
    converter_.SetTargetModel(cmBGR);
    converter_.SetTargetSamples(3);
    target = converter_.TargetPixelFormat();
  }
  if (target != TConverterPixelFormat::pf8bit && target != TConverterPixelFormat::pf24bit)
    throw EInvalidGraphic(std::string(kInvalidImageFormat));
  const TPixelFormat format = target == TConverterPixelFormat::pf8bit ? pf8bit : pf24bit;
  // The finished bitmap's total row bytes are checked against kMaxPixelBytes before anything is
  // allocated.
  if (RowStrideFor(width, PixelFormatBits(format)) * static_cast<uint64_t>(height) > kMaxPixelBytes)
    throw EPictureTooLarge("Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels");

  // ReadImageInfo stopped past the compression word, so this goes back to the first section to
  // read it.
  stream.SetPosition(start + kHeaderSize);
  std::vector<TRGBQuad> palette;
  const uint32_t modeDataLength = ReadBE32(stream);
  if (kind == cmIndexed) {
    // Three planes of 256 values; a shorter block holds planes of length / 3 values.
    std::vector<uint8_t> data(std::min<uint32_t>(modeDataLength, 768));
    stream.ReadExact(data.data(), data.size());
    SkipBytes(stream, modeDataLength - data.size());
    const uint8_t* plane = data.data();
    // The count passed is modeDataLength / 3, which is 256 for the usual 768 bytes.
    palette = ToQuads(converter_.MakePalette(&plane, 1, false, static_cast<int>(modeDataLength / 3), 2));
  } else {
    SkipBytes(stream, modeDataLength);
    if (kind == cmGray) palette = ToQuads(converter_.MakeGrayPalette(false));
  }
  SkipBytes(stream, ReadBE32(stream));
  SkipBytes(stream, ReadBE32(stream));
  // A compression word of 1 means run-length rows; any other value is read as raw planes.
  const bool rle = ReadBE16(stream) == 1;

  const uint64_t rows = static_cast<uint64_t>(height);
  // Bytes in one plane row: 100 pixels at 16 bits give 200.
  const uint64_t rowBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(depth / 8);
  // Where each used plane's data starts, and for run-length data the byte count of
  // every row of every channel (channel by channel).
  std::vector<uint16_t> counts;
  std::vector<uint64_t> cursor(planes);
  if (rle) {
    // The table holds a 16-bit byte count for every row of every channel, unused channels
    // included. All of it is read to find where each plane starts.
    NeedBytes(stream, 2 * rows * channels);
    std::vector<uint8_t> table(static_cast<size_t>(2 * rows * channels));
    stream.ReadExact(table.data(), table.size());
    counts.resize(table.size() / 2);
    for (size_t i = 0; i < counts.size(); ++i) counts[i] = BE16(&table[2 * i]);
    const uint64_t dataStart = stream.Position();
    uint64_t offset = 0, needed = 0;
    for (uint32_t c = 0; c < channels; ++c) {
      // Only the first planes channels get a cursor, but the counts of later channels still
      // advance offset.
      if (c < planes) cursor[c] = dataStart + offset;
      for (uint64_t y = 0; y < rows; ++y) offset += counts[static_cast<size_t>(c * rows + y)];
      // Grey and indexed images need only channel 0's data present; other kinds need every
      // channel's. For example, 3 channels of 2 rows with counts 10,12 / 8,8 / 9,9 put the cursors
      // at +0, +22 and +38, and needed is 56.
      if (c == 0 || !oneChannel) needed = offset;
    }
    NeedBytes(stream, needed);
  } else {
    const uint64_t dataStart = stream.Position();
    // Raw planes lie one after another, each rowBytes * rows long.
    for (uint32_t c = 0; c < planes; ++c) cursor[c] = dataStart + c * rowBytes * rows;
    NeedBytes(stream, (oneChannel ? 1 : channels) * rowBytes * rows);
  }

  // The bitmap is set up only after the data is known to be present.
  ResetBitmap(*this, format);
  if (!palette.empty()) SetPalette(std::move(palette));
  SetSize(width, height);

  // One reusable row buffer per plane, with planePtrs pointing at them for ConvertRow.
  std::vector<std::vector<uint8_t>> planeRows(planes, std::vector<uint8_t>(static_cast<size_t>(rowBytes)));
  std::vector<const uint8_t*> planePtrs(planes);
  for (uint32_t c = 0; c < planes; ++c) planePtrs[c] = planeRows[c].data();
  std::vector<uint8_t> packed;
  for (int32_t y = 0; y < height; ++y) {
    for (uint32_t c = 0; c < planes; ++c) {
      std::vector<uint8_t>& row = planeRows[c];
      // Planes sit at separate places in the file, so each read seeks to that plane's own cursor
      // and then advances it.
      stream.SetPosition(cursor[c]);
      if (rle) {
        const uint16_t count = counts[static_cast<size_t>(c * rows + static_cast<uint64_t>(y))];
        packed.resize(count);
        stream.ReadExact(packed.data(), count);
        // Zeroed, so a row whose runs end early is padded with 0.
        std::fill(row.begin(), row.end(), 0);
        UnpackBits(packed, row);
        cursor[c] += count;
      } else {
        stream.ReadExact(row.data(), row.size());
        cursor[c] += rowBytes;
      }
      // PSD files store CMYK ink inverted.
      if (kind == cmCMYK)
        for (uint8_t& b : row) b = static_cast<uint8_t>(~b);
    }
    // Rows go top-down into the bitmap, with converter_ merging the planes into one scan line.
    converter_.ConvertRow(planePtrs.data(), static_cast<int>(planes), 255, width, ScanLine(y));
  }
}

}  // namespace kelvra
