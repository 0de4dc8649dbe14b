// Handles, status, the reader registry, opening and the picture queries.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "imaging/imglib/dib.h"
#include "imaging/imglib/image.h"

namespace kelvra {

using imglib::EImgError;
using imglib::Guard;

// ---- Status ---------------------------------------------------------------------

namespace {
// Per thread: each thread sees the status of its own last call.
thread_local int g_statusCode = kImgOk;
thread_local std::string g_statusText;
}  // namespace

void imglib::SetStatus(int code, const std::string& text) {
  g_statusCode = code;
  g_statusText = text;
}

void imglib::ClearStatus() {
  g_statusCode = kImgOk;
  g_statusText.clear();
}

int ImgGetStatus() { return g_statusCode; }
// Returns a copy, so the text stays valid after later calls.
std::string ImgGetStatusText() { return g_statusText; }

// ---- Reader registry ------------------------------------------------------------

namespace {

struct Registry {
  // Guards Readers and HasBuiltIns; probes and decoders run on snapshots, outside the lock.
  std::mutex Lock;
  // Latest registration last; lookups search from the back.
  std::vector<std::shared_ptr<const ImgReader>> Readers;
  bool HasBuiltIns = false;

  void AddBuiltIns() {
    if (HasBuiltIns) return;
    // The built-in BMP reader goes at the front, so a registered reader claiming the same
    // extension or data is found before it.
    Readers.insert(Readers.begin(), std::make_shared<const ImgReader>(imglib::BmpReader()));
    HasBuiltIns = true;
  }
};

Registry& TheRegistry() {
  // Created on first use and never deleted.
  static Registry* registry = [] {
    auto* r = new Registry;
    r->AddBuiltIns();
    return r;
  }();
  return *registry;
}

std::vector<std::shared_ptr<const ImgReader>> ReadersSnapshot() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.Lock);
  // Copies the shared pointers, so a reader replaced meanwhile stays alive while a snapshot holds
  // it.
  return r.Readers;
}

std::string UpperExtension(std::string ext) {
  // One leading dot is removed and ASCII letters are uppercased: ".bmp" and "bmp" both become
  // "BMP".
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// By extension among the readers whose probe accepts the data, then any
// reader whose probe accepts it, then the extension's reader anyway so that
// its own error text explains what is wrong.
std::shared_ptr<const ImgReader> ChooseReader(const std::string& extension, const uint8_t* data,
                                              size_t size) {
  const auto readers = ReadersSnapshot();
  const std::string ext = UpperExtension(extension);
  std::shared_ptr<const ImgReader> byExtension;
  if (!ext.empty()) {
    for (auto it = readers.rbegin(); it != readers.rend() && !byExtension; ++it)
      for (const std::string& e : (*it)->extensions)
        if (e == ext) {
          byExtension = *it;
          break;
        }
    // Example: a file named .bmp that holds another format falls through to the probe search, and
    // data no probe accepts still goes to the BMP reader.
    if (byExtension && byExtension->probe(data, size)) return byExtension;
  }
  for (auto it = readers.rbegin(); it != readers.rend(); ++it)
    if ((*it)->probe(data, size)) return *it;
  if (byExtension) return byExtension;
  // Reached only when no probe accepts the data and the extension names no reader.
  throw EImgError(kImgErrUnknownFormat, "Unknown file format");
}

}  // namespace

void ImgInit() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.Lock);
  // Does nothing once the built-ins are present.
  r.AddBuiltIns();
}

void ImgShutdown() {
  Registry& r = TheRegistry();
  {
    std::lock_guard<std::mutex> lock(r.Lock);
    // Drops every registered reader, leaving only the built-in BMP reader.
    r.Readers.clear();
    r.HasBuiltIns = false;
    r.AddBuiltIns();
  }
  imglib::ClearStatus();
}

int ImgRegisterReader(ImgReader reader) {
  return Guard(0, [&] {
    // A rejected registration returns 0 with kImgErrArgument in the status.
    if (reader.name.empty() || !reader.probe || !reader.decode)
      throw EImgError(kImgErrArgument, "A reader needs a name, a probe and a decoder");
    // Extensions are stored in the form ChooseReader compares against.
    for (std::string& e : reader.extensions) e = UpperExtension(e);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    // A reader with the same name is replaced, and the new one goes to the back, so lookups find
    // it first.
    std::erase_if(r.Readers, [&](const auto& old) { return old->name == reader.name; });
    r.Readers.push_back(std::make_shared<const ImgReader>(std::move(reader)));
    return 1;
  });
}

// ---- Handles --------------------------------------------------------------------

ImgHandle::ImgHandle() = default;
ImgHandle::ImgHandle(std::unique_ptr<ImgImage> image) : image_(std::move(image)) {}
ImgHandle::ImgHandle(ImgHandle&&) noexcept = default;
ImgHandle& ImgHandle::operator=(ImgHandle&&) noexcept = default;
ImgHandle::~ImgHandle() = default;
void ImgHandle::reset() { image_.reset(); }

namespace imglib {

const ImgImage& Need(const ImgHandle& h) {
  if (!h) throw EImgError(kImgErrNoImage, "No image");
  return *h.get();
}

ImgImage& Need(ImgHandle& h) {
  if (!h) throw EImgError(kImgErrNoImage, "No image");
  return *h.get();
}

ImgHandle MakeResult(const ImgImage& source, PixelStore pixels) {
  auto image = std::make_unique<ImgImage>();
  image->Pixels = std::move(pixels);
  // The result keeps only the format name: one page, no source bytes, no reader.
  image->FormatName = source.FormatName;
  return ImgHandle(std::move(image));
}

void NormalisePixels(PixelStore& p) {
  const int bits = p.BitsPerPixel;
  // 32 bits are refused here, so stores reach handles only as 1, 4, 8 or 24 bits.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
    throw EImgError(kImgErrArgument, "Unsupported bit count " + std::to_string(bits));
  if (p.Width <= 0 || p.Height <= 0) throw EImgError(kImgErrArgument, "Empty picture");
  const uint64_t stride = (static_cast<uint64_t>(p.Width) * bits + 31) / 32 * 4;
  const uint64_t bytes = stride * static_cast<uint64_t>(p.Height);
  if (p.Width > kMaxSide || p.Height > kMaxSide || bytes > kMaxPixelBytes)
    throw EImgError(kImgErrTooLarge, "Picture too large");
  // The stride must be exactly the 4-byte-padded one: width 10 at 24 bits needs (240 + 31) / 32 *
  // 4 = 32 bytes per row.
  if (p.Stride != stride || p.Data.size() != bytes)
    throw EImgError(kImgErrArgument, "Pixel store does not match its size");
  if (bits == 24) {
    p.Palette.clear();
    return;
  }
  const size_t entries = size_t{1} << bits;
  if (p.Palette.size() > entries) p.Palette.resize(entries);
  // A 4-bit store with 3 colours gets 13 zero entries to reach 16; longer palettes are cut.
  p.Palette.resize(entries, TRGBQuad{});
  // Reserved is cleared in every entry, padding or not.
  for (TRGBQuad& q : p.Palette) q.Reserved = 0;
}

bool IsGrayPalette(const std::vector<TRGBQuad>& palette) {
  // An empty palette counts as grey.
  for (const TRGBQuad& q : palette)
    if (q.Red != q.Green || q.Green != q.Blue) return false;
  return true;
}

void ExpandRowToBgr(const PixelStore& src, int32_t y, uint8_t* out) {
  const uint8_t* row = src.Row(y);
  if (src.BitsPerPixel == 24) {
    // 24-bit rows are already blue, green, red and are copied whole.
    std::memcpy(out, row, static_cast<size_t>(src.Width) * 3);
    return;
  }
  for (int32_t x = 0; x < src.Width; ++x) {
    // The palette holds 2^bits entries after NormalisePixels, so every index the row can hold is
    // in range.
    const TRGBQuad& q = src.Palette[IndexAt(row, src.BitsPerPixel, x)];
    out[3 * x] = q.Blue;
    out[3 * x + 1] = q.Green;
    out[3 * x + 2] = q.Red;
  }
}

PixelStore ToBgr24(const PixelStore& src) {
  PixelStore out;
  AllocatePixels(out, src.Width, src.Height, 24);
  out.XPelsPerMeter = src.XPelsPerMeter;
  out.YPelsPerMeter = src.YPelsPerMeter;
  // Each row costs one unit per pixel, so small pictures run on the calling thread.
  ParallelRows(src.Height, static_cast<uint64_t>(src.Width), [&](int32_t begin, int32_t end) {
    for (int32_t y = begin; y < end; ++y) ExpandRowToBgr(src, y, out.Row(y));
  });
  return out;
}

}  // namespace imglib

// ---- Opening --------------------------------------------------------------------

namespace {

// Largest file we read into memory: a 2 GiB picture plus room for headers.
constexpr uint64_t kMaxSourceBytes = kMaxPixelBytes + (uint64_t{1} << 20);

// Decodes page 1. The bytes are kept (copied when they are not ours to keep)
// only when the source has more pages to select later.
ImgHandle OpenBytes(ImgSourceBytes bytes, bool owned, const std::string& extension) {
  // Chosen first, so an unknown format fails before any decoding or allocation.
  auto reader = ChooseReader(extension, bytes.Data, bytes.Size);
  auto image = std::make_unique<ImgImage>();
  image->FormatName = reader->name;
  const int pages = reader->pageCount ? reader->pageCount(bytes.Data, bytes.Size) : 1;
  // A reader without pageCount counts as one page; zero or fewer pages is a format error.
  if (pages < 1) throw EImgError(kImgErrBadData, "The file holds no pictures");
  image->PageCount = pages;
  image->Pixels = reader->decode(bytes.Data, bytes.Size, 1);
  // The decoder's store is checked here, so inconsistent reader output becomes an error rather
  // than a handle.
  imglib::NormalisePixels(image->Pixels);
  if (pages > 1) {
    // Bytes from ImgOpenMem belong to the caller, so a copy is kept; a file mapping is owned and
    // kept as it is. With one page, the bytes are released on return.
    if (!owned) {
      auto copy = std::make_shared<const std::vector<uint8_t>>(bytes.Data, bytes.Data + bytes.Size);
      bytes = ImgSourceBytes{copy->data(), copy->size(), copy};
    }
    image->Source = std::move(bytes);
    image->Reader = std::move(reader);
  }
  return ImgHandle(std::move(image));
}

// The whole file, mapped read-only (pages populated at once, no copy).
ImgSourceBytes MapFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EImgError(kImgErrRead, "Cannot open file \"" + path + "\"");
  struct stat st {};
  // Directories and other non-regular files are refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EImgError(kImgErrRead, "Cannot read file \"" + path + "\"");
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > kMaxSourceBytes) {
    ::close(fd);
    throw EImgError(kImgErrTooLarge, "File too large: \"" + path + "\"");
  }
  // An empty file is not mapped; the empty bytes then go through format detection like any other
  // data.
  if (size == 0) {
    ::close(fd);
    return ImgSourceBytes{};
  }
  // MAP_POPULATE reads the pages in at once; closing the descriptor right after leaves the mapping
  // in place.
  void* addr = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (addr == MAP_FAILED) throw EImgError(kImgErrRead, "Cannot read file \"" + path + "\"");
  // The mapping lasts until the last holder of owner, possibly an image kept for later pages, lets
  // it go.
  std::shared_ptr<const void> owner(addr, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
  return ImgSourceBytes{static_cast<const uint8_t*>(addr), static_cast<size_t>(size), std::move(owner)};
}

}  // namespace

ImgHandle ImgOpenSolo(const std::string& path, int reserved) {
  return Guard(ImgHandle(), [&] {
    if (reserved != 0) throw EImgError(kImgErrArgument, "Reserved argument must be 0");
    // The path's extension, dot included, serves as the type hint.
    return OpenBytes(MapFile(path), true, std::filesystem::path(path).extension().string());
  });
}

ImgHandle ImgOpenMem(const uint8_t* data, size_t size, const char* typeHint) {
  return Guard(ImgHandle(), [&] {
    // Null data is accepted when size is 0.
    if (data == nullptr && size != 0) throw EImgError(kImgErrArgument, "No data");
    if (size > kMaxSourceBytes) throw EImgError(kImgErrTooLarge, "Data too large");
    // typeHint is matched like a file extension, with or without its dot.
    return OpenBytes(ImgSourceBytes{data, size, nullptr}, false, typeHint ? typeHint : "");
  });
}

ImgHandle ImgFromDIB(std::vector<uint8_t> packedDib) {
  return Guard(ImgHandle(), [&] {
    auto image = std::make_unique<ImgImage>();
    image->FormatName = "DIB";
    // Uses the moving overload, so the DIB's own buffer can become the pixel store.
    image->Pixels = imglib::ParsePackedDib(std::move(packedDib));
    return ImgHandle(std::move(image));
  });
}

ImgHandle ImgFromPixels(PixelStore pixels) {
  return Guard(ImgHandle(), [&] {
    // Checked before the handle is built, so an inconsistent store gives an empty handle and a
    // status.
    imglib::NormalisePixels(pixels);
    auto image = std::make_unique<ImgImage>();
    image->Pixels = std::move(pixels);
    return ImgHandle(std::move(image));
  });
}

int ImgClose(ImgHandle& h) {
  // Always returns 1, even for an empty handle.
  imglib::ClearStatus();
  h.reset();
  return 1;
}

// ---- Pages and queries ------------------------------------------------------------

int ImgPageCount(const ImgHandle& h, int32_t& count) {
  return Guard(0, [&] {
    count = imglib::Need(h).PageCount;
    return 1;
  });
}

int ImgGetPage(const ImgHandle& h, int32_t& page) {
  return Guard(0, [&] {
    page = imglib::Need(h).Page;
    return 1;
  });
}

int ImgSetPage(ImgHandle& h, int32_t page) {
  return Guard(0, [&] {
    ImgImage& image = imglib::Need(h);
    if (page < 1 || page > image.PageCount)
      throw EImgError(kImgErrArgument, "Page " + std::to_string(page) + " does not exist");
    // The current page is decoded again only when its pixels have been taken away.
    if (page == image.Page && !image.Pixels.Empty()) return 1;
    // Decodes from the bytes and reader that OpenBytes kept for a multi-page source.
    PixelStore pixels = image.Reader->decode(image.Source.Data, image.Source.Size, page);
    imglib::NormalisePixels(pixels);
    // The old pixels and page number are replaced only after decode and NormalisePixels succeed.
    image.Pixels = std::move(pixels);
    image.Page = page;
    return 1;
  });
}

int ImgGetInfoStruct(const ImgHandle& h, TImgInfo& info, uint32_t& flags) {
  return Guard(0, [&] {
    const ImgImage& image = imglib::Need(h);
    const PixelStore& p = image.Pixels;
    // Fields not set below stay at their defaults.
    info = TImgInfo{};
    info.Width = p.Width;
    info.Height = p.Height;
    info.BitCount = static_cast<uint16_t>(p.BitsPerPixel);
    info.SizeImage = static_cast<uint32_t>(p.Data.size());
    info.XPelsPerMeter = p.XPelsPerMeter;
    info.YPelsPerMeter = p.YPelsPerMeter;
    info.ClrUsed = static_cast<uint32_t>(p.Palette.size());
    flags = 0;
    // Palette pictures get kImgInfoPalette, plus kImgInfoGray when every entry has equal red,
    // green and blue.
    if (p.BitsPerPixel <= 8) {
      flags |= kImgInfoPalette;
      if (imglib::IsGrayPalette(p.Palette)) flags |= kImgInfoGray;
    }
    if (image.PageCount > 1) flags |= kImgInfoMultiPage;
    return 1;
  });
}

int ImgDepth(const TImgInfo& info) {
  const int depth = info.BitCount * info.Planes;
  // Example: BitCount 32 or 16 with one plane reports 24; 8 stays 8.
  return depth > 15 ? 24 : depth;
}

const PixelStore& ImgPixels(const ImgHandle& h) {
  // A null handle gets this shared empty store instead of a throw.
  static const PixelStore empty;
  return h ? h.get()->Pixels : empty;
}

PixelStore ImgTakePixels(ImgHandle& h) {
  if (!h) return {};
  PixelStore taken = std::move(h.get()->Pixels);
  // The handle is left with an empty store, so ImgSetPage on the same page decodes it again.
  h.get()->Pixels = PixelStore{};
  return taken;
}

std::vector<TRGBQuad> ImgGetPalette(const ImgHandle& h) {
  // A copy of the padded palette, empty for 24-bit pictures.
  return h ? h.get()->Pixels.Palette : std::vector<TRGBQuad>{};
}

std::string ImgFormatName(const ImgHandle& h) { return h ? h.get()->FormatName : std::string(); }

}  // namespace kelvra
