#include "viewer/picture_loader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/codec_registry.h"
#include "imaging/dcx/dcx_reader.h"
#include "imaging/pcd/pcd_reader.h"
#include "imaging/png/png_reader.h"
#include "imaging/tiff/tiff_reader.h"
#include "imaging/jpeg/jpeg_reader.h"
#include "imaging/codecs/pcx_graphic.h"
#include "imaging/codecs/tga_graphic.h"
#include "imaging/jpeg/embedded_jpeg.h"
#include "imaging/jpeg/half_jpeg.h"
#include "imaging/jpeg/jpeg_image.h"
#include "platform/le_bytes.h"
#include "viewer/picture_decoders.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

// Depth of a header-only read: below 16 kept, else 24.
int16_t KeptOr24(int bits) { return static_cast<int16_t>(bits < 16 ? bits : 24); }

void ProbeBmp(const std::string& path, TProbeResult& r) {
  uint8_t head[54] = {};
  std::ifstream in(fs::path(path), std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) throw EPictureOpenError("Bad bitmap header");
  const int32_t width = GetI32(head, 18);
  const int32_t height = GetI32(head, 22);
  const int planes = GetU16(head, 26);
  const int bits = GetU16(head, 28);
  int depth = planes > 1 ? bits * planes : bits;
  r.Width = width;
  r.Height = height;
  r.Depth = static_cast<int16_t>(depth);
  // Odd headers (top-down, tiny, huge, 1 bit, 15/16 and 32 bits...) are read whole.
  if (width < 2 || height < 2 || width > 65535 || height > 65535 || depth % 4 != 0) {
    TBmpGraphic bmp;
    bmp.LoadFromFile(fs::path(path));
    r.Width = bmp.Width();
    r.Height = bmp.Height();
    r.Depth = KeptOr24(bmp.Store().BitsPerPixel);
  } else {
    r.Depth = KeptOr24(depth);
  }
}

void ProbeWithImagingLibrary(const std::string& path, TProbeResult& r) {
  ImgHandle h = ImgOpenSolo(path);
  if (!h) throw EPictureOpenError(ImgGetStatusText());
  int32_t pages = 1;
  ImgPageCount(h, pages);
  TImgInfo info;
  uint32_t flags = 0;
  ImgGetInfoStruct(h, info, flags);
  r.PageCount = std::max(pages, 1);
  r.Width = info.Width;
  r.Height = info.Height;
  r.Depth = static_cast<int16_t>(ImgDepth(info));
}

// The probe keeps the JPEG it read for the open that follows, so the file is read once.
struct TJpegProbeCache {
  std::string path;
  uintmax_t size = 0;
  fs::file_time_type time;
  std::vector<uint8_t> bytes;
};
thread_local TJpegProbeCache jpegCache;

bool SameFile(const TJpegProbeCache& c, const std::string& path) {
  std::error_code ec;
  return !c.bytes.empty() && c.path == path && fs::file_size(path, ec) == c.size && !ec &&
         fs::last_write_time(path, ec) == c.time && !ec;
}

void KeepForOpen(const std::string& path, std::vector<uint8_t> bytes) {
  std::error_code ec;
  jpegCache.path = path;
  jpegCache.size = fs::file_size(path, ec);
  jpegCache.time = fs::last_write_time(path, ec);
  jpegCache.bytes = ec ? std::vector<uint8_t>{} : std::move(bytes);
}

// The JPEG's own bytes, or its embedded thumbnail when asked for and present.
void LoadJpeg(TJPEGImage& jpeg, const std::string& path, bool embedded, bool& embeddedFound) {
  if (SameFile(jpegCache, path))
    jpeg.LoadFromBytes(std::move(jpegCache.bytes));
  else
    jpeg.LoadFromFile(fs::path(path));
  jpegCache.bytes.clear();
  embeddedFound = false;
  if (embedded) {
    if (auto thumb = FindEmbeddedJpeg(jpeg.Data())) {
      std::vector<uint8_t> bytes(thumb->begin(), thumb->end());
      jpeg.LoadFromBytes(std::move(bytes));
      embeddedFound = true;
    }
  }
}

void OpenJpeg(const std::string& path, const TOpenOptions& o, TOpenedPicture& p) {
  TJPEGImage jpeg;
  LoadJpeg(jpeg, path, o.Embedded, p.EmbeddedFound);
  const TJpegHeader header = jpeg.ReadJpegHeader();
  p.FileWidth = header.Width;
  p.FileHeight = header.Height;
  if (o.ScaleJpeg) {
    const TScaleChoice c = ChooseJpegScale(header.Width, header.Height, o.AreaWidth, o.AreaHeight,
                                           o.HalfJpegThreshold);
    p.ReductionFactor = c.Factor;
    p.ReducedDecode = c.Factor > 1;
    jpeg.Scale = c.Scale;
  }
  jpeg.PixelFormat8 = header.Depth == 8;
  jpeg.Grayscale = header.Depth == 8;
  bool done = false;
  try {
    done = jpeg.DecodeToBitmap(p.Bitmap, o.Progress);
  } catch (const EJpegError&) {
    done = false;
  }
  if (!done) {
    // Once more at full size with a fresh decoder; its error is the open's error.
    TJPEGImage fresh;
    fresh.LoadFromBytes(std::vector<uint8_t>(jpeg.Data()));
    fresh.PixelFormat8 = jpeg.PixelFormat8;
    fresh.Grayscale = jpeg.Grayscale;
    p.ReducedDecode = false;
    p.ReductionFactor = 1;
    if (!fresh.DecodeToBitmap(p.Bitmap, o.Progress)) throw EPictureOpenError("JPEG decoding stopped");
  }
}

void AdoptGraphic(TDibGraphic& graphic, TBitmap& bitmap) { bitmap.AdoptStore(graphic.TakeStore()); }

void OpenBmp(const std::string& path, TOpenedPicture& p) {
  try {
    TBmpGraphic bmp;
    bmp.LoadFromFile(fs::path(path));
    AdoptGraphic(bmp, p.Bitmap);
    return;
  } catch (const std::exception&) {
    // The imaging library reads a few variants the own reader refuses.
    ImgHandle h = ImgOpenSolo(path);
    if (!h) throw;
    PixelStore store = ImgPixels(h);
    p.Bitmap.AdoptStore(std::move(store));
  }
}

}  // namespace

std::string UpperExtension(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

bool ExtensionInList(std::string_view ext, std::string_view list) {
  if (ext.size() < 2 || ext[0] != '.') return false;
  size_t at = 0;
  while ((at = list.find(ext, at)) != std::string_view::npos) {
    const size_t end = at + ext.size();
    if (end == list.size() || list[end] == '.') return true;
    ++at;
  }
  return false;
}

bool IsMediaType(std::string_view ext) {
  return ExtensionInList(ext, kMediaTypes) || ExtensionInList(ext, kShortMediaTypes);
}

TDecoder DecoderForExtension(std::string_view ext) {
  struct Entry {
    const char* list;
    TDecoder decoder;
  };
  static constexpr Entry kTable[] = {
      {".JPG.JPEG", TDecoder::Jpeg}, {".BMP.DIB", TDecoder::Bmp},   {".TGA", TDecoder::Tga},
      {".PNG", TDecoder::Png},       {".PCX", TDecoder::Pcx},       {".PSD", TDecoder::Psd},
      {".GIF", TDecoder::Gif},       {".TIF", TDecoder::Tif},       {".DCX", TDecoder::Dcx},
      {".PCD", TDecoder::Pcd},       {".VOV", TDecoder::SlideList}, {kTextTypes, TDecoder::Text},
      {kMetafileTypes, TDecoder::Metafile}, {".ZIP", TDecoder::Archive}, {".BIP", TDecoder::LabScript},
  };
  for (const Entry& e : kTable)
    if (ExtensionInList(ext, e.list)) return e.decoder;
  if (IsMediaType(ext)) return TDecoder::Media;
  return TDecoder::None;
}

const char* DecoderName(TDecoder decoder) {
  switch (decoder) {
    case TDecoder::Jpeg: return "JPEG";
    case TDecoder::Bmp: return "BMP";
    case TDecoder::Tga: return "TGA";
    case TDecoder::Png: return "PNG";
    case TDecoder::Pcx: return "PCX";
    case TDecoder::Psd: return "PSD";
    case TDecoder::Gif: return "GIF";
    case TDecoder::Tif: return "TIFF";
    case TDecoder::Dcx: return "DCX";
    case TDecoder::Pcd: return "PCD";
    default: return "";
  }
}

int16_t ViewerDepth(int bits) {
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  return 24;
}

uint64_t PictureBytes(int64_t width, int64_t height, int depth) {
  if (width <= 0 || height <= 0) return 0;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  uint64_t bytes = 0;
  switch (depth) {
    case 1: bytes = pixels / 8; break;
    case 4: bytes = pixels / 2; break;
    case 8: bytes = pixels; break;
    case 15:
    case 16: bytes = pixels * 2; break;
    case 24: bytes = pixels * 3; break;
    case 32: bytes = pixels * 4; break;
    default: bytes = 0;
  }
  return bytes / 4096 * 4096;
}

void InitPictureReaders() {
  // Registering replaces a reader of the same name, so this is cheap to repeat and
  // puts the readers back after an ImgShutdown.
  ImgInit();
  RegisterCodecReaders();
  RegisterJpegReader();
  RegisterPngReader();
  RegisterTiffReader();
  RegisterPcdReader();
  RegisterDcxReader();
}

TProbeResult ProbePicture(const std::string& path, const TOpenOptions& options) {
  TProbeResult r;
  const std::string ext = UpperExtension(path);
  const TDecoder decoder = DecoderForExtension(ext);
  if (!ExtensionInList(ext, kPictureTypes) && decoder != TDecoder::Media && decoder != TDecoder::SlideList) {
    r.Code = decoder == TDecoder::Text ? kProbeText : decoder == TDecoder::Metafile ? kProbeMetafile : kProbeFailed;
    return r;
  }
  if (decoder == TDecoder::Media) {
    r.Code = kProbeMedia;
    return r;
  }
  InitPictureReaders();
  if (!FileExists(path)) return r;
  try {
    switch (decoder) {
      case TDecoder::Jpeg: {
        bool found = false;
        TJPEGImage jpeg;
        LoadJpeg(jpeg, path, false, found);
        const TJpegHeader h = jpeg.ReadJpegHeader();
        r.Width = h.Width;
        r.Height = h.Height;
        r.Depth = static_cast<int16_t>(h.Depth == 8 ? 8 : 24);
        KeepForOpen(path, jpeg.TakeData());
        break;
      }
      case TDecoder::Bmp: ProbeBmp(path, r); break;
      case TDecoder::Tga:
      case TDecoder::Pcx: {
        std::unique_ptr<TCodecGraphic> g;
        if (decoder == TDecoder::Tga) g = std::make_unique<TTgaGraphic>();
        else g = std::make_unique<TPcxGraphic>();
        g->ReadHeaderInfo(fs::path(path));
        r.Width = g->HeaderWidth();
        r.Height = g->HeaderHeight();
        r.Depth = KeptOr24(g->HeaderBitsPerPixel());
        break;
      }
      case TDecoder::Png:
      case TDecoder::Psd:
      case TDecoder::Gif:
      case TDecoder::Tif: ProbeOwnHeader(decoder, path, r); break;
      case TDecoder::Dcx: ProbeWithImagingLibrary(path, r); break;
      case TDecoder::Pcd: {
        std::string name = fs::path(path).filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name.find("img") == std::string::npos) return r;
        ProbePhotoCd(path, options.PcdStep, r);
        break;
      }
      default: break;
    }
    if (decoder == TDecoder::Tif && r.UseImagingLibrary) ProbeWithImagingLibrary(path, r);
  } catch (const std::exception&) {
    r.Code = kProbeFailed;
    return r;
  }
  r.Code = kProbePicture;
  return r;
}

void OpenPicture(const std::string& path, const TProbeResult& probe, const TOpenOptions& options,
                 TOpenedPicture& p) {
  p.FileWidth = probe.Width;
  p.FileHeight = probe.Height;
  const TDecoder decoder = DecoderForExtension(UpperExtension(path));
  InitPictureReaders();
  switch (decoder) {
    case TDecoder::Jpeg: OpenJpeg(path, options, p); return;
    case TDecoder::Bmp: OpenBmp(path, p); break;
    case TDecoder::Tga: {
      TTgaGraphic tga;
      tga.LoadFromFile(fs::path(path));
      AdoptGraphic(tga, p.Bitmap);
      break;
    }
    case TDecoder::Pcx: {
      TPcxGraphic pcx;
      pcx.LoadFromFile(fs::path(path));
      AdoptGraphic(pcx, p.Bitmap);
      break;
    }
    case TDecoder::Png:
    case TDecoder::Psd:
    case TDecoder::Gif:
    case TDecoder::Tif:
      if (decoder == TDecoder::Tif && probe.UseImagingLibrary) {
        p.Pages = ImgOpenSolo(path);
        if (!p.Pages) throw EPictureOpenError(ImgGetStatusText());
        ImgPageCount(p.Pages, p.PageCount);
        LoadPicturePage(p, 0, options);
      } else {
        DecodeOwn(decoder, path, options, p.Bitmap);
      }
      break;
    case TDecoder::Dcx:
      p.Pages = ImgOpenSolo(path);
      if (!p.Pages) throw EPictureOpenError(ImgGetStatusText());
      ImgPageCount(p.Pages, p.PageCount);
      LoadPicturePage(p, 0, options);
      break;
    case TDecoder::Pcd: OpenPhotoCd(path, options.PcdStep, p); break;
    default: throw EPictureOpenError("Not a picture file");
  }
  p.FileWidth = p.Bitmap.Width();
  p.FileHeight = p.Bitmap.Height();
}

void LoadPicturePage(TOpenedPicture& picture, int32_t page, const TOpenOptions& options) {
  if (!picture.Pages) throw EPictureOpenError("The picture has no pages");
  if (!ImgSetPage(picture.Pages, page + 1)) throw EPictureOpenError(ImgGetStatusText());
  picture.CurrentPage = page;
  TImgInfo info;
  uint32_t flags = 0;
  ImgGetInfoStruct(picture.Pages, info, flags);
  if (options.FaxQuality != 0 && ImgDepth(info) == 1) {
    // Fax pages shrink with grey levels so small text stays readable.
    int64_t w = info.Width, h = info.Height;
    switch (options.FaxQuality) {
      case 1: w /= 2, h /= 2; break;
      case 2: w = w * 3333 / 10000, h = h * 3333 / 10000; break;
      default: w /= 4, h /= 4; break;
    }
    const TImgRect rect{0, 0, info.Width - 1, info.Height - 1};
    ImgHandle copy = ImgCopy(picture.Pages, static_cast<int32_t>(std::max<int64_t>(w, 1)),
                             static_cast<int32_t>(std::max<int64_t>(h, 1)), &rect, kImgCopyGrayAverage);
    if (!copy) throw EPictureOpenError(ImgGetStatusText());
    picture.Bitmap.AdoptStore(PixelStore(ImgPixels(copy)));
  } else {
    picture.Bitmap.AdoptStore(PixelStore(ImgPixels(picture.Pages)));
  }
}

}  // namespace kelvra
