// DCX files: up to 1023 PCX pictures behind a table of page offsets. The imglib
// reader "DCX" opens them with one page per picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "imaging/imglib/imglib.h"
#include "imaging/pixel_store.h"

namespace kelvra {

class EDcxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr uint32_t kDcxMagic = 987654321;
inline constexpr int kDcxMaxPages = 1023;

struct TDcxPage {
  uint64_t Offset = 0;
  uint64_t Length = 0;  // up to the next page's start, or the end of the file
};

bool IsDcxFile(std::span<const uint8_t> bytes);

// The pages in table order. Raises EDcxError for a file without the mark, a table that
// runs past the end of the file, no pages, or a page starting inside the table or too
// close to the end of the file to hold a PCX header.
std::vector<TDcxPage> DcxPageTable(std::span<const uint8_t> bytes);

// Page index (from 0) decoded by the PCX reader; its errors pass through.
PixelStore DecodeDcxPage(std::span<const uint8_t> bytes, int index);

// The reader "DCX" (extension DCX): measured by its page table and first page's
// header, decoded only through a handle with pages.
ImgReader DcxReader();
// Registers (or re-registers) it; call after ImgInit. Nonzero when accepted.
int RegisterDcxReader();

}  // namespace kelvra
