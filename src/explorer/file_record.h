// TFileRecord: the fixed 440-byte description of one listed entry. The same bytes are
// the trailer of a thumbnail cache file, so Serialize/Deserialize are a file format:
// length-prefixed strings, little-endian integers, reserved bytes zero.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelvra {

// A length-prefixed string of at most N bytes, kept inline so that records stay
// fixed-size values in one block.
template <size_t N>
struct TShortString {
  uint8_t Length = 0;
  std::array<char, N> Chars{};

  std::string_view View() const { return {Chars.data(), Length}; }
  // Longer text is cut to N bytes (at a UTF-8 character boundary).
  void Assign(std::string_view text) {
    size_t n = text.size() < N ? text.size() : N;
    if (n < text.size())
      while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    Chars = {};
    Length = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) Chars[i] = text[i];
  }
  bool Empty() const { return Length == 0; }
  friend bool operator==(const TShortString& a, const TShortString& b) { return a.View() == b.View(); }
};

enum TRecordState : int16_t {
  rsDrive = -1,
  rsFolder = 0,
  rsFile = 1,
  rsTooLarge = 2,
  rsThumbFailed = 3,
  rsThumbPresent = 100,
};

struct TFileRecord {
  static constexpr size_t kSize = 440;

  TShortString<255> Name;
  TShortString<16> Spare;
  TShortString<24> CacheName;
  TShortString<12> ExtraExt;
  TShortString<24> TypeText;
  TShortString<1> SortPrefix;
  int16_t State = rsFile;
  int16_t IconIndex = 0;
  uint32_t SizeHigh = 0;
  uint32_t SizeLow = 0;
  uint32_t FileDate = 0;
  uint32_t FileTimeMs = 0;
  int16_t ThreadMark = 0;
  int16_t Reserved362 = 0;
  uint16_t PicWidth = 0;
  uint16_t PicHeight = 0;
  uint16_t PicBits = 0;
  int16_t JpegMark = 0;

  bool IsFolder() const { return State == rsFolder; }
  uint64_t Size() const { return (uint64_t{SizeHigh} << 32) | SizeLow; }
  void SetSize(uint64_t size) {
    SizeHigh = static_cast<uint32_t>(size >> 32);
    SizeLow = static_cast<uint32_t>(size);
  }
  // The real file name: Name followed by ExtraExt.
  std::string FileName() const;

  std::array<uint8_t, kSize> Serialize() const;
  // Nothing unless exactly kSize bytes whose string lengths fit their fields.
  static std::optional<TFileRecord> Deserialize(std::span<const uint8_t> bytes);

  friend bool operator==(const TFileRecord&, const TFileRecord&) = default;
};

// Last-write time as a DOS date-time of local time (0 outside 1980..2099) and the
// milliseconds since that day's midnight.
struct TPackedTime {
  uint32_t DosDate = 0;
  uint32_t MsOfDay = 0;
};
TPackedTime PackLocalTime(std::time_t seconds, uint32_t milliseconds);
// The broken-down local time of a DOS date-time (seconds in steps of two).
std::tm UnpackDosDate(uint32_t dosDate);

// Size column and status texts: plain bytes below 1 KiB, "%d.%d KB" and "%d.%d MB" with
// the tenth truncated, and from 4 GiB the size in MiB with two decimals.
std::string FileSizeText(uint64_t size);

// The upper-case extension of a name with its dot (".JPG"), empty when none.
std::string TypeExtension(std::string_view name);

// Membership of an extension in a dotted list such as ".JPG.PNG". Extensions of two
// letters or fewer count only when the guard list names them.
bool InTypeList(std::string_view upperExt, std::string_view list);

inline constexpr std::string_view kListPictureTypes = ".JPG.JPEG.PNG.DCX.PCX.BMP.DIB.TIF.TGA.PCD.PSD.GIF";
inline constexpr std::string_view kListViewerTypes = ".JPG.JPEG.PNG.DCX.PCX.BMP.DIB.TIF.TGA.PCD.PSD.GIF.WMF.EMF";
inline constexpr std::string_view kListMediaTypes =
    ".JPG.JPEG.PNG.DCX.PCX.BMP.DIB.TIF.TGA.PCD.PSD.GIF.AVI.MPG.M1V.MPE.MPEG.MPV.M2V.WMV.ASF.RMI.MKV.MP4.WAV.MP2.MP3.MPA."
    "MID.AU.SND.WMA.RMI.APE.FLAC.M4A.OGG";
inline constexpr std::string_view kListWebTypes =
    ".JPG.JPEG.PNG.DCX.PCX.BMP.DIB.TIF.TGA.PCD.PSD.GIF.AVI.MPG.M1V.MPE.MPEG.MPV.M2V.WMV.ASF.QT.MOV.RM.MKV.MP4.WAV.MP2."
    "MP3.MPA.AIF.AIFF.AIFX.MID.RMI.AU.SND.RA.WMA.RMI.APE.FLAC.M4A.OGG.RA.RM.QT.MOV.RAM";
inline constexpr std::string_view kListSystemIconTypes = ".LNK.EXE.ICO.CUR";
inline constexpr std::string_view kListJpegTypes = ".JPEG.JPG";
inline constexpr std::string_view kListShortTypeGuard = ".AU.RA.RM.QT";

// The dimension text of the type column: ".JPG 1024x768(24)".
std::string DimensionText(std::string_view upperExt, int width, int height, int bits);

}  // namespace kelvra
