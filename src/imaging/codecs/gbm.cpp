/*
 * A small BMP, PCX and TGA codec behind a C-style interface: each entry point checks its
 * arguments, picks the format by its index and runs the format's step inside Guarded, which turns
 * every exception into a GBM_ERR code and a reason in gbm->Reason. A read goes header, palette,
 * data, and each step relies on the header step having filled gbm.priv. Format readers fail
 * through gbm::Fail and read through the helpers here, which turn a short stream into
 * GBM_ERR_READ. The format index is a position in kFormats, found from a file name's extension.
 */
#include "imaging/codecs/gbm.h"

#include <cctype>
#include <new>

#include "imaging/codecs/gbm_formats.h"

namespace kelvra {

namespace gbm {

void ReadBytes(TStream& fd, void* buffer, size_t n) {
  // Any short read, not only at the end of the stream, counts as the file ending early.
  if (fd.Read(buffer, n) != n) Fail(GBM_ERR_READ, kEndsEarly);
}

void SeekTo(TStream& fd, uint64_t position) {
  // Seeking exactly to the end is allowed; only a later read there fails.
  if (position > fd.Size()) Fail(GBM_ERR_READ, kEndsEarly);
  fd.SetPosition(position);
}

void WriteBytes(TStream& fd, const void* buffer, size_t n) {
  if (fd.Write(buffer, n) != n) Fail(GBM_ERR_WRITE);
}

void ByteSource::Refill() {
  len_ = fd_.Read(buffer_.data(), buffer_.size());
  pos_ = 0;
  // An empty refill means the stream is exhausted, so the data ends before the decoder's end mark.
  if (len_ == 0) Fail(GBM_ERR_READ, kEndsEarly);
}

void ByteSink::Put(const uint8_t* p, size_t n) {
  buffer_.insert(buffer_.end(), p, p + n);
  // Bytes under kBlock wait in buffer_ and reach the stream only through Flush.
  if (buffer_.size() >= kBlock) Flush();
}

void ByteSink::Flush() {
  WriteBytes(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

}  // namespace gbm

namespace {

struct FormatInfo {
  const char* LongName;
  const char* Extensions;
};

// The order must follow GbmFileType, because gbm_guess_filetype returns the index of the matching
// row.
constexpr FormatInfo kFormats[] = {
    {"OS/2 1.1, 1.2, 2.0 / Windows 3.0 bitmap", "BMP VGA BGA RLE DIB RL4 RL8"},
    {"ZSoft PC Paintbrush Image format", "PCX PCC"},
    {"Truevision Targa/Vista bitmap", "TGA VST AFI"},
};
// Must match the rows of kFormats and the tags in GbmFormatTag; ValidType bounds every lookup with
// it.
constexpr int kFormatCount = 3;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Runs body and turns every failure into a code; a reader's reason goes into gbm.
template <typename Body>
int Guarded(int ft, GBM* gbm, Body&& body) noexcept {
  // noexcept: nothing raised by a format step may escape to the C-style callers.
  int code = GBM_ERR_OK;
  std::string reason;
  try {
    body();
    return GBM_ERR_OK;
  } catch (const gbm::GbmFail& f) {
    code = f.Code;
    reason = f.Reason;
  } catch (const std::bad_alloc&) {
    code = GBM_ERR_MEM;
    reason = "not enough memory for the picture";
  } catch (const EStreamError&) {
    // A stream exception means a read or seek beyond the data, reported like a short read.
    code = GBM_ERR_READ;
    reason = gbm::kEndsEarly;
  } catch (...) {
    // An unknown failure gets a code but no reason, so the message has no second line.
    code = GBM_ERR_BAD_ARG;
  }
  if (gbm && !reason.empty()) {
    // Guarded so that a failed string allocation cannot escape this noexcept function; the code is
    // still returned without a reason.
    try {
      gbm->Reason = std::string(GbmFormatTag(ft)) + ": " + reason;
    } catch (...) {
    }
  }
  return code;
}

bool ValidType(int ft) { return ft >= 0 && ft < kFormatCount; }

}  // namespace

uint64_t GbmRowStride(int w, int bpp) {
  // Widened to 64 bits so large pictures do not overflow. Example: w 3 at 24 bits is 72 bits,
  // rounded up to 3 words, so 12 bytes; w 10 at 1 bit gives 4 bytes; a negative w gives 0.
  return ((static_cast<uint64_t>(w < 0 ? 0 : w) * static_cast<uint64_t>(bpp) + 31) / 32) * 4;
}

bool GbmFindWord(std::string_view opt, std::string_view word) {
  size_t i = 0;
  while (i < opt.size()) {
    while (i < opt.size() && IsSeparator(opt[i])) ++i;
    size_t j = i;
    while (j < opt.size() && !IsSeparator(opt[j])) ++j;
    // Only whole words match: in "inv,trunc", "inv" matches but "in" does not.
    if (j > i && EqualNoCase(opt.substr(i, j - i), word)) return true;
    i = j;
  }
  return false;
}

const char* GbmFormatTag(int ft) {
  static constexpr const char* kTags[] = {"BMP", "PCX", "TGA"};
  return ValidType(ft) ? kTags[ft] : "";
}

const char* GbmFormatLongName(int ft) { return ValidType(ft) ? kFormats[ft].LongName : ""; }
const char* GbmFormatExtensions(int ft) { return ValidType(ft) ? kFormats[ft].Extensions : ""; }

int gbm_guess_filetype(std::string_view fileName, int* ft) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  // The dot must come after the last slash, so "dir.x/file" has no extension. ft is left untouched
  // on every failure.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return GBM_ERR_NOT_FOUND;
  const std::string_view ext = fileName.substr(dot + 1);
  if (ext.empty()) return GBM_ERR_NOT_FOUND;
  for (int i = 0; i < kFormatCount; ++i)
    if (GbmFindWord(kFormats[i].Extensions, ext)) {
      *ft = i;
      return GBM_ERR_OK;
    }
  return GBM_ERR_NOT_FOUND;
}

int gbm_read_header(std::string_view, TStream& fd, int ft, GBM* gbm, std::string_view opt) {
  if (!ValidType(ft) || !gbm) return GBM_ERR_BAD_ARG;
  return Guarded(ft, gbm, [&] {
    *gbm = GBM{};
    // The whole GBM was reset just above, so a reused GBM keeps no earlier file's fields.
    gbm->priv.Inv = GbmFindWord(opt, "inv");
    gbm->priv.Trunc = GbmFindWord(opt, "trunc");
    // Every read starts at position 0, which is why callers hand in a stream starting at the
    // picture.
    fd.SetPosition(0);
    switch (ft) {
      case GBM_FT_BMP: gbm::BmpReadHeader(fd, *gbm); break;
      case GBM_FT_PCX: gbm::PcxReadHeader(fd, *gbm); break;
      default: gbm::TgaReadHeader(fd, *gbm); break;
    }
  });
}

uint64_t gbm_min_file_size(int ft, const GBM& gbm) {
  switch (ft) {
    case GBM_FT_BMP: return gbm::BmpMinFileSize(gbm);
    case GBM_FT_PCX: return gbm::PcxMinFileSize(gbm);
    case GBM_FT_TGA: return gbm::TgaMinFileSize(gbm);
    // An unknown type has no minimum, so the size check never refuses it.
    default: return 0;
  }
}

int gbm_read_palette(TStream& fd, int ft, GBM* gbm, GBMRGB* gbmrgb) {
  if (!ValidType(ft) || !gbm || !gbmrgb) return GBM_ERR_BAD_ARG;
  return Guarded(ft, gbm, [&] {
    // Pictures without a palette succeed without touching gbmrgb.
    if (gbm->bpp > 8) return;
    // Cleared first so entries the file does not fill stay black; 1 << 8 means gbmrgb must hold
    // 256 entries.
    for (int i = 0; i < (1 << gbm->bpp); ++i) gbmrgb[i] = GBMRGB{};
    switch (ft) {
      case GBM_FT_BMP: gbm::BmpReadPalette(fd, *gbm, gbmrgb); break;
      case GBM_FT_PCX: gbm::PcxReadPalette(fd, *gbm, gbmrgb); break;
      default: gbm::TgaReadPalette(fd, *gbm, gbmrgb); break;
    }
  });
}

int gbm_read_data(TStream& fd, int ft, GBM* gbm, uint8_t* data) {
  if (!ValidType(ft) || !gbm || !data) return GBM_ERR_BAD_ARG;
  return Guarded(ft, gbm, [&] {
    switch (ft) {
      case GBM_FT_BMP: gbm::BmpReadData(fd, *gbm, data); break;
      case GBM_FT_PCX: gbm::PcxReadData(fd, *gbm, data); break;
      default: gbm::TgaReadData(fd, *gbm, data); break;
    }
  });
}

int gbm_write(std::string_view, TStream& fd, int ft, const GBM* gbm, const GBMRGB* gbmrgb,
              const uint8_t* data, std::string_view) {
  if (!ValidType(ft) || !gbm || !gbmrgb || !data) return GBM_ERR_BAD_ARG;
  // Size and depth are checked outside Guarded, so these return codes carry no reason.
  if (gbm->w <= 0 || gbm->h <= 0) return GBM_ERR_BAD_SIZE;
  if (gbm->bpp != 1 && gbm->bpp != 4 && gbm->bpp != 8 && gbm->bpp != 24) return GBM_ERR_NOT_SUPP;
  // No GBM to store a reason in, so a write failure gives only its code.
  return Guarded(ft, nullptr, [&] {
    switch (ft) {
      case GBM_FT_BMP: gbm::BmpWrite(fd, *gbm, gbmrgb, data); break;
      case GBM_FT_PCX: gbm::PcxWrite(fd, *gbm, gbmrgb, data); break;
      default: gbm::TgaWrite(fd, *gbm, gbmrgb, data); break;
    }
  });
}

}  // namespace kelvra
