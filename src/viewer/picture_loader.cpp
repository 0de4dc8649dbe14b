/*
 * Decides which decoder a file goes to by its upper-cased extension, probes picture files for
 * size, depth and pages without decoding them, and decodes them into a TOpenedPicture.
 * ProbePicture and OpenPicture share one rule: the extension picks a registry reader, but when
 * that reader's content probe refuses the file's first 64 KiB, the first other reader whose probe
 * accepts them takes over. The probe's Format carries that choice to OpenPicture for the same
 * path. Paged files, and readers without a load function, go through an imglib handle kept in
 * TOpenedPicture::Pages, from which LoadPicturePage decodes one page at a time.
 */
#include "viewer/picture_loader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "imaging/formats/picture_formats.h"
#include "platform/atomic_file.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Asks through an error_code, so a missing or unreadable path gives false instead of throwing; a
// directory also gives false.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

// The viewer's picture decoders are the registry's readers of these names.
struct TPictureDecoder {
  TDecoder decoder;
  const char* reader;
};
// DecoderForExtension searches this by reader name and DecoderName by decoder, so a registry
// reader whose name is absent here falls through to the non-picture lists.
constexpr TPictureDecoder kPictureDecoders[] = {
    {TDecoder::Jpeg, "JPEG"}, {TDecoder::Bmp, "BMP"}, {TDecoder::Tga, "TGA"}, {TDecoder::Png, "PNG"},
    {TDecoder::Pcx, "PCX"},   {TDecoder::Psd, "PSD"}, {TDecoder::Gif, "GIF"}, {TDecoder::Tif, "TIFF"},
    {TDecoder::Dcx, "DCX"},   {TDecoder::Pcd, "PCD"}, {TDecoder::Ico, "ICO"},
};

// Only the decode settings reach the reader: FaxQuality is applied by LoadPicturePage, Warn by
// OpenPicture, and FastBmp and FirstActivation are not passed on here.
ImgReadOptions ReadOptions(const TOpenOptions& o) {
  ImgReadOptions r;
  r.BackgroundColor = o.BackgroundColor;
  r.PcdStep = o.PcdStep;
  r.ScaleJpeg = o.ScaleJpeg;
  r.AreaWidth = o.AreaWidth;
  r.AreaHeight = o.AreaHeight;
  r.HalfJpegThreshold = o.HalfJpegThreshold;
  r.Embedded = o.Embedded;
  r.Progress = o.Progress;
  return r;
}

// Photo CD images are named img....pcd on the disc; a copy under another name is
// still taken when its contents carry the disc image's mark.
bool IsDiscImageName(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  // The test is "img" anywhere in the lower-cased file name, so "IMG0001.PCD" and "myimages.pcd"
  // both pass.
  return name.find("img") != std::string::npos;
}

// The first bytes of a file, enough for every reader's content probe (Photo CD's
// mark lies 2 KiB in). An unreadable file gives no bytes, which no probe recognises.
std::vector<uint8_t> FileStart(const std::string& path) {
  constexpr size_t kProbeBytes = 64 * 1024;
  try {
    // Any exception from the read, not only a missing file, becomes the empty vector.
    return ReadFileStart(fs::path(path), kProbeBytes);
  } catch (const std::exception&) {
    return {};
  }
}

// The reader, other than skip, whose content probe recognises the bytes; null when none does.
const ImgReader* ReaderForContents(const std::vector<uint8_t>& start, const ImgReader* skip) {
  // Registry order decides when several probes accept the same bytes; readers without a probe are
  // never chosen here.
  for (const ImgReader& r : PictureReaders())
    if (&r != skip && r.probe && r.probe(start.data(), start.size())) return &r;
  return nullptr;
}

}  // namespace

std::string UpperExtension(std::string_view path) {
  // Only '/' counts as a separator: "dir.v2/readme" gives "" because its last dot lies before the
  // last slash, "photo.jpg" gives ".JPG" and "name." gives ".".
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

bool ExtensionInList(std::string_view ext, std::string_view list) {
  // Because ext must begin with '.', every hit starts at an entry boundary, and the end check
  // rejects prefixes: ".MP" finds ".MP2" and ".MPA" yet returns false, while ".MPE" matches at
  // ".MPE." before ".MPEG".
  if (ext.size() < 2 || ext[0] != '.') return false;
  size_t at = 0;
  while ((at = list.find(ext, at)) != std::string_view::npos) {
    const size_t end = at + ext.size();
    if (end == list.size() || list[end] == '.') return true;
    ++at;
  }
  return false;
}

// The dot and length test keeps "" and "." away from the registry lookup.
bool IsPictureExtension(std::string_view ext) { return ext.size() > 1 && ext[0] == '.' && FindPictureReader(ext); }

bool IsMediaType(std::string_view ext) {
  return ExtensionInList(ext, kMediaTypes) || ExtensionInList(ext, kShortMediaTypes);
}

TDecoder DecoderForExtension(std::string_view ext) {
  // A picture reader's mapping wins, so an extension some reader takes never reaches the lists
  // below.
  if (const ImgReader* reader = FindPictureReader(ext))
    for (const TPictureDecoder& d : kPictureDecoders)
      if (reader->name == d.reader) return d.decoder;
  // What the viewer opens other than pictures.
  struct Entry {
    const char* list;
    TDecoder decoder;
  };
  static constexpr Entry kOthers[] = {
      {".VOV", TDecoder::SlideList}, {kTextTypes, TDecoder::Text},     {kMetafileTypes, TDecoder::Metafile},
      {".ZIP", TDecoder::Archive},   {".BIP", TDecoder::LabScript},
  };
  for (const Entry& e : kOthers)
    if (ExtensionInList(ext, e.list)) return e.decoder;
  // Media comes last and checks both media lists.
  if (IsMediaType(ext)) return TDecoder::Media;
  return TDecoder::None;
}

// Non-picture decoders and None have no table entry and give "".
const char* DecoderName(TDecoder decoder) {
  for (const TPictureDecoder& d : kPictureDecoders)
    if (d.decoder == decoder) return d.reader;
  return "";
}

// Rounds up to the next viewer depth: 2 bits give 4, 16 give 24, and 0 or negative give 1.
int16_t ViewerDepth(int bits) {
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  return 24;
}

uint64_t PictureBytes(int64_t width, int64_t height, int depth) {
  // Non-positive sizes and depths outside the switch, such as 2 or 12, give 0.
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
  // For example 1000×1000 at 24 bits is 3,000,000 bytes, rounded down to 2,998,272.
  return bytes / 4096 * 4096;
}

void InitPictureReaders() { RegisterPictureReaders(); }

// Non-picture kinds return a code at once; pictures need a reader for the extension and an
// existing file, then the header read fills size, depth and pages. Code stays kProbeFailed unless
// the header read succeeds.
TProbeResult ProbePicture(const std::string& path, const TOpenOptions& options) {
  TProbeResult r;
  const std::string ext = UpperExtension(path);
  const TDecoder decoder = DecoderForExtension(ext);
  if (decoder == TDecoder::Text || decoder == TDecoder::Metafile) {
    r.Code = decoder == TDecoder::Text ? kProbeText : kProbeMetafile;
    return r;
  }
  if (decoder == TDecoder::Media) {
    r.Code = kProbeMedia;
    return r;
  }
  if (decoder == TDecoder::SlideList) {
    // A slide list is played, not measured: it only has to be there.
    if (FileExists(path)) r.Code = kProbePicture;
    return r;
  }
  // An extension with no picture reader ends here with Code kProbeFailed and no Error text.
  const ImgReader* named = FindPictureReader(ext);
  if (named == nullptr) return r;
  // Readers are registered before any content probe or header read.
  InitPictureReaders();
  if (!FileExists(path)) return r;
  // The extension's reader unless it refuses the contents and another recognises them.
  const std::vector<uint8_t> start = FileStart(path);
  const ImgReader* reader = named;
  bool recognised = named->probe && named->probe(start.data(), start.size());
  // A .pcd file whose contents are refused and whose name lacks "img" fails at once, without
  // asking other readers.
  if (decoder == TDecoder::Pcd && !recognised && !IsDiscImageName(path)) return r;
  if (!recognised) {
    // When no other reader accepts the bytes, the named reader is kept and recognised stays false,
    // which picks the error text below.
    if (const ImgReader* other = ReaderForContents(start, named)) reader = other, recognised = true;
  }
  try {
    const ImgHeader h = ReadPictureHeader(*reader, path, ReadOptions(options));
    r.Width = h.Width;
    r.Height = h.Height;
    r.Depth = static_cast<int16_t>(h.Depth);
    // A file that is not paged counts as one page.
    r.PageCount = h.Paged ? h.Pages : 1;
    r.UseImagingLibrary = h.Paged;
  } catch (const std::exception& e) {
    // Resets any fields filled before the throw, so Code is back to kProbeFailed.
    r = TProbeResult{};
    // A reader's word on a file it recognised; otherwise the file is no picture at all.
    r.Error = recognised ? e.what() : kNotAPictureText;
    return r;
  }
  // Names the reader actually used, so OpenPicture decodes with the same one.
  r.Format = reader->name;
  r.Code = kProbePicture;
  return r;
}

void OpenPicture(const std::string& path, const TProbeResult& probe, const TOpenOptions& options,
                 TOpenedPicture& p) {
  // The probe's size stands until a decode below replaces it.
  p.FileWidth = probe.Width;
  p.FileHeight = probe.Height;
  const ImgReader* named = FindPictureReader(UpperExtension(path));
  // The extension must still have a reader even when the probe named another format.
  if (named == nullptr) throw EPictureOpenError("Not a picture file");
  const ImgReader* reader = probe.Format.empty() ? named : FindPictureReaderByName(probe.Format);
  if (reader == nullptr) reader = named;
  InitPictureReaders();
  // The handle path loads page 0, so FileWidth and FileHeight are that page's decoded size, which
  // for a shrunk fax page is the shrunk size.
  if (probe.UseImagingLibrary || !reader->load) {
    p.Pages = ImgOpenSolo(path);
    if (!p.Pages) throw EPictureOpenError(ImgGetStatusText());
    ImgPageCount(p.Pages, p.PageCount);
    LoadPicturePage(p, 0, options);
    p.FileWidth = p.Bitmap.Width();
    p.FileHeight = p.Bitmap.Height();
    return;
  }
  ImgLoaded loaded;
  try {
    loaded = reader->load(path, ReadOptions(options));
  } catch (const std::exception&) {
    // The reader that passed the probe may still fail on the data; the contents decide.
    const ImgReader* other = ReaderForContents(FileStart(path), reader);
    // The bare throw rethrows the first reader's exception; a failure of the second reader
    // propagates as it is.
    if (other == nullptr || !other->load) throw;
    loaded = other->load(path, ReadOptions(options));
  }
  p.Bitmap.AdoptStore(std::move(loaded.Pixels));
  p.ReductionFactor = loaded.ReductionFactor;
  // Any factor above 1 marks a reduced decode, for example a JPEG decoded at half size with factor
  // 2.
  p.ReducedDecode = loaded.ReductionFactor > 1;
  p.EmbeddedFound = loaded.EmbeddedFound;
  p.PcdInfo = std::move(loaded.InfoText);
  p.PcdRightsFile = std::move(loaded.RightsFile);
  p.Damaged = loaded.Damaged;
  if (p.Damaged) {
    p.Warning = kDamagedPictureText;
    if (options.Warn) options.Warn(p.Warning);
  }
  // Both sizes come from the reader when it reported a width above 0, otherwise from the bitmap.
  p.FileWidth = loaded.FileWidth > 0 ? loaded.FileWidth : p.Bitmap.Width();
  p.FileHeight = loaded.FileWidth > 0 ? loaded.FileHeight : p.Bitmap.Height();
}

void LoadPicturePage(TOpenedPicture& picture, int32_t page, const TOpenOptions& options) {
  if (!picture.Pages) throw EPictureOpenError("The picture has no pages");
  // imglib pages count from 1, the viewer's from 0; CurrentPage changes only once selection
  // succeeded.
  if (!ImgSetPage(picture.Pages, page + 1)) throw EPictureOpenError(ImgGetStatusText());
  picture.CurrentPage = page;
  TImgInfo info;
  uint32_t flags = 0;
  ImgGetInfoStruct(picture.Pages, info, flags);
  if (options.FaxQuality != 0 && ImgDepth(info) == 1) {
    // Fax pages shrink with grey levels so small text stays readable.
    int64_t w = info.Width, h = info.Height;
    // Only 1-bit pages shrink; for example a 1728×2200 page at quality 2 becomes 575×733, and any
    // size that reaches 0 is raised to 1.
    switch (options.FaxQuality) {
      case 1: w /= 2, h /= 2; break;
      case 2: w = w * 3333 / 10000, h = h * 3333 / 10000; break;
      default: w /= 4, h /= 4; break;
    }
    // The rectangle is inclusive, covering the whole page.
    const TImgRect rect{0, 0, info.Width - 1, info.Height - 1};
    ImgHandle copy = ImgCopy(picture.Pages, static_cast<int32_t>(std::max<int64_t>(w, 1)),
                             static_cast<int32_t>(std::max<int64_t>(h, 1)), &rect, kImgCopyGrayAverage);
    if (!copy) throw EPictureOpenError(ImgGetStatusText());
    picture.Bitmap.AdoptStore(ImgTakePixels(copy));
  } else {
    // Without fax shrinking, the page's pixels are taken straight from the handle.
    picture.Bitmap.AdoptStore(ImgTakePixels(picture.Pages));
  }
}

}  // namespace kelvra
