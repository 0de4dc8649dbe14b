// Opening a picture file: which decoder handles which extension, the probe that
// learns size and depth without decoding, and the decode into a working bitmap.
// The viewer and kelvra-cli both go through here, so they agree on every file. The
// picture types are the readers of the format registry (imaging/formats); the other
// kinds (media, text, metafile, slide list, archive, Lab script) are the viewer's own.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "imaging/bitmap.h"
#include "imaging/imglib/imglib.h"

namespace kelvra {

inline constexpr const char* kMediaTypes =
    ".WAV.MP2.MP3.MPA.MID.AU.SND.WMA.RMI.APE.FLAC.M4A.OGG.AVI.MPG.M1V.MPE.MPEG.MPV.M2V.WMV.ASF.QT.MOV.RM.MKV.MP4";
inline constexpr const char* kShortMediaTypes = ".AU.RA.RM.QT";
inline constexpr const char* kTextTypes = ".RTF.TXT";
inline constexpr const char* kMetafileTypes = ".WMF.EMF";

// The upper-case extension with its dot ("" when the name has none).
std::string UpperExtension(std::string_view path);
// Whether a dotted upper-case extension is one of the list's entries.
bool ExtensionInList(std::string_view ext, std::string_view list);
bool IsMediaType(std::string_view ext);
// Whether a dotted extension (any case) names a picture type some reader takes: the
// format registry's one extension table, shared by every way a file comes in.
bool IsPictureExtension(std::string_view ext);

enum class TDecoder {
  None, Jpeg, Bmp, Tga, Png, Pcx, Psd, Gif, Tif, Dcx, Pcd, Ico,
  Media, SlideList, Text, Metafile, Archive, LabScript,
};
// Which decoder an extension goes to.
TDecoder DecoderForExtension(std::string_view ext);
// The format's name as kelvra-cli prints it ("JPEG", "TIFF", ...); "" for non-pictures.
const char* DecoderName(TDecoder decoder);

// Probe results.
enum : int {
  kProbePicture = 1,
  kProbeMedia = 2,
  kProbeFailed = -1,
  kProbeText = -10,
  kProbeMetafile = -11,
};

struct TOpenOptions {
  int PcdStep = 3;        // the Photo-CD step option, 0..6
  int FaxQuality = 2;     // 0 "b/w", 1 "4 shades", 2 "16 shades", 3 "64 shades"
  bool FirstActivation = false;
  uint32_t BackgroundColor = 0;  // 0x00BBGGRR, transparency is flattened onto it
  bool FastBmp = true;
  // Reduced JPEG decoding: the chooser's area and threshold.
  bool ScaleJpeg = false;
  int32_t AreaWidth = 0, AreaHeight = 0;
  int32_t HalfJpegThreshold = 85;
  bool Embedded = false;  // decode a JPEG's embedded thumbnail instead
  std::function<void(int percent)> Progress;
  // Told about a picture that opened with a fault (TOpenedPicture::Warning's text).
  std::function<void(const std::string& warning)> Warn;
};

struct TProbeResult {
  int Code = kProbeFailed;
  int32_t Width = 0, Height = 0;
  int16_t Depth = 0;
  int32_t PageCount = 1;
  bool UseImagingLibrary = false;  // decoded through an imglib handle with pages (DCX, fax TIFF)
  std::string Error = {};          // why the reader refused the file, when it did
  // The reader that read it ("JPEG"): the extension's, or the one that recognised the
  // contents when the extension's refused them (a JPEG named .png).
  std::string Format = {};
};

// What a file whose name and contents both fail to match a reader gets.
inline constexpr const char* kNotAPictureText =
    "not a picture: neither its name nor its contents match a format Kelvra reads";
// The warning of a picture of which only a part could be read.
inline constexpr const char* kDamagedPictureText = "The file is damaged: only part of the picture could be read.";

// Initialises imglib and registers every reader the viewer opens files with; safe to
// call again (after ImgShutdown it registers them anew).
void InitPictureReaders();

TProbeResult ProbePicture(const std::string& path, const TOpenOptions& options = {});

// A decoded picture and what the viewer keeps about it.
struct TOpenedPicture {
  TBitmap Bitmap;
  int32_t FileWidth = 0, FileHeight = 0;
  bool ReducedDecode = false;
  int32_t ReductionFactor = 1;
  int32_t PageCount = 1, CurrentPage = 0;  // pages count from 0
  ImgHandle Pages;                         // open while the file has pages
  std::string PcdInfo;                     // the Photo CD information text
  std::string PcdRightsFile;               // the disc's rights file, "" when none
  bool EmbeddedFound = false;
  // Only part of the picture could be read (a file cut short); the rest is grey.
  bool Damaged = false;
  std::string Warning;  // kDamagedPictureText when damaged, for the status line
};

// Why an open failed, in words for the user.
class EPictureOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes the file into picture (a fresh one) with the probe's reader (the extension's
// when the probe named none); probe is the probe's result for it. When that reader
// fails and another recognises the contents, that one decodes. Throws
// EPictureOpenError (or the decoder's own exception) on failure.
void OpenPicture(const std::string& path, const TProbeResult& probe, const TOpenOptions& options,
                 TOpenedPicture& picture);
// Selects a page of a multi-page picture (0-based) and decodes it into picture.Bitmap.
void LoadPicturePage(TOpenedPicture& picture, int32_t page, const TOpenOptions& options);

// Bits per pixel as the viewer counts them: 1, 4, 8 or 24.
int16_t ViewerDepth(int bits);
// What a picture needs in memory, rounded down to 4096 bytes (64-bit).
uint64_t PictureBytes(int64_t width, int64_t height, int depth);

}  // namespace kelvra
