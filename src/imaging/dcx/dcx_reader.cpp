/*
 * Reads DCX files: a 4-byte mark, a table of little-endian page offsets ended by zero, and PCX
 * pictures at those offsets. DcxPageTable checks the table and gives each page the bytes up to the
 * next higher start. DecodeDcxPage cuts one page out as a view and decodes it with the PCX
 * graphic. DcxReader hands these to imglib as its probe, page-count, decode and header callbacks.
 */
#include "imaging/dcx/dcx_reader.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "imaging/byte_order.h"
#include "imaging/codecs/codec_graphic.h"
#include "imaging/codecs/pcx_graphic.h"
#include "imaging/imglib/imglib.h"
#include "platform/atomic_file.h"

namespace kelvra {
namespace {

// Room a page start must leave for a PCX header.
constexpr uint64_t kPcxHeaderBytes = 128;

}  // namespace

bool IsDcxFile(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && GetLE32(bytes.data()) == kDcxMagic;
}

std::vector<TDcxPage> DcxPageTable(std::span<const uint8_t> bytes) {
  if (!IsDcxFile(bytes)) throw EDcxError("Not a DCX file");
  const uint64_t size = bytes.size();
  std::vector<TDcxPage> pages;
  // The table is read once, front to back, so offsets pointing anywhere cannot make a loop.
  for (uint64_t at = 4;; at += 4) {
    // A table that reaches the end of the file without a zero entry raises here.
    if (at + 4 > size) throw EDcxError("DCX page table runs past the end of the file");
    const uint32_t offset = GetLE32(bytes.data() + at);
    if (offset == 0) break;
    pages.push_back({offset, 0});
    // At 1023 entries reading stops, even without a terminating zero.
    if (pages.size() == kDcxMaxPages) break;
  }
  if (pages.empty()) throw EDcxError("The DCX file holds no pages");
  // Two pages give 12, so no page may start below byte 12.
  const uint64_t tableEnd = 4 + 4 * static_cast<uint64_t>(pages.size());
  std::vector<uint64_t> starts;
  for (size_t i = 0; i < pages.size(); ++i) {
    const uint64_t offset = pages[i].Offset;
    if (offset < tableEnd) throw EDcxError("DCX page " + std::to_string(i + 1) + " starts inside the page table");
    if (offset + kPcxHeaderBytes > size)
      throw EDcxError("DCX page " + std::to_string(i + 1) + " lies past the end of the file");
    starts.push_back(offset);
  }
  std::sort(starts.begin(), starts.end());
  for (TDcxPage& page : pages) {
    const auto next = std::upper_bound(starts.begin(), starts.end(), page.Offset);
    // Offsets 100 and 500 in a 900-byte file give lengths 400 and 400. A repeated offset gets the
    // same length as its twin, because upper_bound skips equal starts.
    page.Length = (next == starts.end() ? size : *next) - page.Offset;
  }
  return pages;
}

PixelStore DecodeDcxPage(std::span<const uint8_t> bytes, int index) {
  // The table is parsed again for every decoded page.
  const std::vector<TDcxPage> pages = DcxPageTable(bytes);
  if (index < 0 || static_cast<size_t>(index) >= pages.size())
    throw EDcxError("DCX page " + std::to_string(index + 1) + " does not exist");
  const TDcxPage& page = pages[static_cast<size_t>(index)];
  TPcxGraphic picture;
  TMemoryStream in = TMemoryStream::View(bytes.subspan(page.Offset, page.Length));
  picture.LoadFromStream(in);
  return picture.TakeStore();
}

ImgReader DcxReader() {
  ImgReader reader;
  reader.name = "DCX";
  reader.extensions = {"DCX"};
  reader.probe = [](const uint8_t* data, size_t size) { return IsDcxFile({data, size}); };
  reader.pageCount = [](const uint8_t* data, size_t size) {
    return static_cast<int>(DcxPageTable({data, size}).size());
  };
  // imglib numbers pages from 1, while DecodeDcxPage counts from 0.
  reader.decode = [](const uint8_t* data, size_t size, int page) { return DecodeDcxPage({data, size}, page - 1); };
  // The page table and the first page's PCX header; the pages are shown through a handle.
  reader.header = [](const std::string& path, const ImgReadOptions&) {
    const std::vector<uint8_t> bytes = ReadWholeFile(std::filesystem::path(path));
    const std::vector<TDcxPage> pages = DcxPageTable(bytes);
    // pages[0] always exists here, because DcxPageTable raises when there are no pages.
    TMemoryStream first = TMemoryStream::View(std::span<const uint8_t>(bytes).subspan(pages[0].Offset, pages[0].Length));
    const GBM gbm = GbmReadHeader(first, "File.pcx", {});
    ImgHeader h;
    h.Width = gbm.w;
    h.Height = gbm.h;
    // Depths below 16 are reported as they are; 16 bits or more are reported as 24.
    h.Depth = gbm.bpp < 16 ? gbm.bpp : 24;
    h.Pages = static_cast<int32_t>(pages.size());
    h.Paged = true;
    return h;
  };
  return reader;
}

int RegisterDcxReader() { return ImgRegisterReader(DcxReader()); }

}  // namespace kelvra
