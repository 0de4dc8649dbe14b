/*
 * Reads picture sizes and depths, and decodes pictures, with the program's own PNG, PSD, GIF, TIFF
 * and Photo-CD readers. ProbeOwnHeader fills a TProbeResult from the header alone and, for TIFF,
 * decides whether the imaging library should decode the file instead. DecodeOwn then decodes the
 * whole picture and moves the reader's pixel store into the bitmap. ProbePhotoCd and OpenPhotoCd
 * both pick the resolution step through PcdStep, so the size a probe reports matches the picture
 * that is opened.
 */
#include "viewer/picture_decoders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "imaging/codecs/gif_graphic.h"
#include "imaging/codecs/psd_graphic.h"
#include "imaging/pcd/pcd_image.h"
#include "imaging/pcd/pcd_info.h"
#include "imaging/png/png_graphic.h"
#include "imaging/stream.h"
#include "imaging/tiff/tiff_graphic.h"
#include "platform/atomic_file.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Depths under 16 bits are kept as they are; any deeper depth is reported as 24. For example, 8
// stays 8, while 16 and 48 both become 24.
int16_t KeptOr24(int bits) { return static_cast<int16_t>(bits < 16 ? bits : 24); }

// Compression tags of deflate: a file read without error stays with the own reader.
bool IsDeflateTag(int tag) { return tag == 32946 || tag == 8; }

// The step the Photo-CD option gives, within what the disc has and allows.
int PcdStep(const TPcdHandle& pcd, int stepOption) {
  // The step is the stepOption clamped to at most count - 1, and for an encrypted disc also to at
  // most the highest step left open. For example, with count 5 and open bits 0b00110, the highest
  // set bit is 2, so allowed is 3. A stepOption of 4 then gives min(4, 4, 2) = 2.
  uint32_t mask = 0;
  int16_t count = 0;
  PCDgetCount(pcd, mask, count);
  const TPcdAttributes attributes = PCDgetAttributes(pcd);
  int allowed = count;
  if (attributes.Encrypted) {
    const uint32_t open = mask & ~static_cast<uint32_t>(attributes.Encrypted);
    // The open == 0 test is needed because __builtin_clz of 0 is undefined. With no open steps,
    // allowed is 1, so the step is 0.
    allowed = 1 + (open == 0 ? 0 : 31 - __builtin_clz(open));
  }
  return std::max(0, std::min({stepOption, count - 1, allowed - 1}));
}

}  // namespace

void ProbeOwnHeader(TDecoder decoder, const std::string& path, TProbeResult& r) {
  switch (decoder) {
    case TDecoder::Png: {
      TPngGraphic png;
      png.LoadPngFile(fs::path(path), true);
      r.Width = png.Header().Width;
      r.Height = png.Header().Height;
      // An 8-bit grey+alpha file is 8 bits; colour files report 24 or 48.
      r.Depth = KeptOr24(png.Header().ColorType == 4 ? 8 : png.Header().Bits);
      break;
    }
    case TDecoder::Psd:
    case TDecoder::Gif: {
      TFileStream stream(fs::path(path), TFileMode::fmOpenRead);
      if (decoder == TDecoder::Psd) {
        TPSDGraphic psd;
        psd.HeaderOnly = true;
        psd.LoadFromStream(stream);
        r.Width = static_cast<int32_t>(psd.Info().Width);
        r.Height = static_cast<int32_t>(psd.Info().Height);
        r.Depth = KeptOr24(psd.Info().BitsPerPixel);
      } else {
        TGIFGraphic gif;
        gif.HeaderOnly = true;
        gif.LoadFromStream(stream);
        r.Width = static_cast<int32_t>(gif.Info().Width);
        r.Height = static_cast<int32_t>(gif.Info().Height);
        const int bits = gif.Info().BitsPerPixel;
        // GIF depths are rounded up to 1, 4 or 8 bits. For example, a 3-bit palette is reported as
        // 4.
        r.Depth = static_cast<int16_t>(bits <= 1 ? 1 : bits <= 4 ? 4 : 8);
      }
      break;
    }
    case TDecoder::Tif: {
      // One read of the file serves the header and the page count.
      TMemoryStream file(ReadWholeFile(fs::path(path)));
      TTiffGraphic tiff;
      bool failed = false;
      try {
        tiff.ReadHeader(file, 1);
      } catch (const std::exception&) {
        failed = true;
      }
      const TTiffHeader& h = tiff.Header();
      r.Width = static_cast<int32_t>(h.Width);
      r.Height = static_cast<int32_t>(h.Height);
      r.Depth = KeptOr24(h.BitsPerPixel);
      // A header that cannot be read, that has no size, or that has fewer than 2 bits per pixel
      // sends the file to the imaging library.
      r.UseImagingLibrary = failed || h.Width == 0 || h.Height == 0 || h.BitsPerPixel == 0 || h.BitsPerPixel < 2;
      // A deflate file overrides the line above only when its header was read without error.
      if (!failed && IsDeflateTag(h.CompressionTag)) r.UseImagingLibrary = false;
      // Files of several pages are paged through the imaging library, whatever they hold.
      if (!r.UseImagingLibrary) {
        try {
          file.SetPosition(0);
          // If counting pages throws, the own reader is kept.
          if (tiff.GetImageCount(file) > 1) r.UseImagingLibrary = true;
        } catch (const std::exception&) {
        }
      }
      break;
    }
    default: throw EPictureOpenError("Not a picture file");
  }
  // A picture with no size is refused, except a TIFF, which is passed to the imaging library
  // instead.
  if (r.Width <= 0 || r.Height <= 0) {
    if (decoder == TDecoder::Tif) r.UseImagingLibrary = true;
    else throw EPictureOpenError("Invalid image format");
  }
}

void DecodeOwn(TDecoder decoder, const std::string& path, const TOpenOptions& options, TBitmap& bitmap) {
  switch (decoder) {
    case TDecoder::Png: {
      TPngGraphic png;
      // The option's background is used, never the one stored in the file.
      png.BackgroundColor = options.BackgroundColor;
      png.IgnoreFileBackground = true;
      png.LoadPngFile(fs::path(path), false);
      bitmap.AdoptStore(png.TakeStore());
      return;
    }
    case TDecoder::Psd: {
      TFileStream stream(fs::path(path), TFileMode::fmOpenRead);
      TPSDGraphic psd;
      psd.LoadFromStream(stream);
      bitmap.AdoptStore(psd.TakeStore());
      return;
    }
    case TDecoder::Gif: {
      TFileStream stream(fs::path(path), TFileMode::fmOpenRead);
      TGIFGraphic gif;
      gif.LoadFromStream(stream);
      bitmap.AdoptStore(gif.TakeStore());
      return;
    }
    case TDecoder::Tif: {
      TTiffGraphic tiff;
      tiff.LoadTiffFile(fs::path(path), 1);
      bitmap.AdoptStore(tiff.TakeStore());
      return;
    }
    default: throw EPictureOpenError("Not a picture file");
  }
}

void ProbePhotoCd(const std::string& path, int stepOption, TProbeResult& r) {
  TPcdHandle pcd = PCDopen(fs::path(path));
  PCDsetResolution(pcd, PcdStep(pcd, stepOption));
  const TPcdSize size = PCDgetSize(pcd);
  r.Width = size.Width;
  r.Height = size.Height;
  r.Depth = 24;
}

void OpenPhotoCd(const std::string& path, int stepOption, TOpenedPicture& picture) {
  TPcdHandle pcd = PCDopen(fs::path(path));
  uint32_t mask = 0;
  int16_t count = 0;
  PCDgetCount(pcd, mask, count);
  // PcdStep reads the count again and uses it together with the disc's encryption, so the step
  // stays within what the disc allows.
  const int step = PcdStep(pcd, stepOption);
  PCDsetResolution(pcd, step);
  const TPcdSize size = PCDgetSize(pcd);
  const TPcdImageInfo info = PCDreadImageInfo(pcd);
  const fs::path rights = PcdRightsFilePath(fs::path(path), info.RightsFile);
  const int allowed = count;  // the uncompressed steps are never encrypted
  picture.PcdInfo = PcdInfoText(size.Width, size.Height, {count - 1, count}, {allowed - 1, allowed},
                                {step, step + 1}, PCDgetAttributes(pcd), info, !rights.empty());
  picture.PcdRightsFile = rights.string();
  // The format is set before the load, so the bitmap receives 24-bit RGB at the chosen step.
  PCDsetFormat(pcd, kPcdFormatRgb24);
  PCDloadImage(pcd, picture.Bitmap);
}

}  // namespace kelvra
