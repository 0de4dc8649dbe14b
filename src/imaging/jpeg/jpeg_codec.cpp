#include "imaging/jpeg/jpeg_codec.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "imaging/jpeg/jpeg_error.h"

namespace kelvra {

static_assert(JERR_NO_QUANT_TABLE == kJpegErrNoQuantTable, "libjpeg 6.2 message numbering expected");

namespace {

std::atomic<int> g_lastJpegError{0};

// Hostile files: a cap on the memory libjpeg may take for whole-image buffers
// (progressive files), and on the number of scans it will read.
constexpr long kMaxJpegMemory = 1L << 30;
constexpr int kMaxScans = 1000;

// ---- The C-style boundary ------------------------------------------------------
// error_exit jumps back to the Guarded call that entered libjpeg. Only libjpeg's
// frames and the trivial frames of Guarded and its lambda lie between, so no C++
// destructor is skipped; the error becomes an exception after Guarded returns.

struct TErrorMgr {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TErrorMgr*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Warnings are ignored.
extern "C" void JpegEmitMessage(j_common_ptr, int) {}
extern "C" void JpegOutputMessage(j_common_ptr) {}

extern "C" void JpegProgressMonitor(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    cinfo->err->msg_code = JERR_BAD_PROGRESSION;
    cinfo->err->error_exit(cinfo);
  }
}

// Runs f (calls into libjpeg); returns 0, or the message code of the error it raised.
template <typename F>
int Guarded(TErrorMgr& err, F&& f) {
  if (setjmp(err.jump)) return err.pub.msg_code != 0 ? err.pub.msg_code : JERR_BAD_STATE;
  f();
  return 0;
}

void Check(int code) {
  if (code == 0) return;
  SetLastJpegError(code);
  throw EJpegError(code);
}

// A source over bytes in memory that treats running out of data as the error it is,
// so a truncated file fails instead of decoding grey rows.
extern "C" void SourceInit(j_decompress_ptr) {}
extern "C" boolean SourceFill(j_decompress_ptr cinfo) {
  ERREXIT(cinfo, JERR_INPUT_EOF);
  return FALSE;
}
extern "C" void SourceSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  if (static_cast<unsigned long>(count) > src->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EOF);
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}
extern "C" void SourceTerm(j_decompress_ptr) {}

class TDecompressor {
 public:
  explicit TDecompressor(std::span<const uint8_t> bytes) {
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = JpegErrorExit;
    err_.pub.emit_message = JpegEmitMessage;
    err_.pub.output_message = JpegOutputMessage;
    Check(Guarded(err_, [&] { jpeg_create_decompress(&cinfo_); }));
    created_ = true;
    cinfo_.mem->max_memory_to_use = kMaxJpegMemory;
    progress_.progress_monitor = JpegProgressMonitor;
    cinfo_.progress = &progress_;
    source_.init_source = SourceInit;
    source_.fill_input_buffer = SourceFill;
    source_.skip_input_data = SourceSkip;
    source_.resync_to_restart = jpeg_resync_to_restart;
    source_.term_source = SourceTerm;
    source_.next_input_byte = bytes.data();
    source_.bytes_in_buffer = bytes.size();
    cinfo_.src = &source_;
  }
  ~TDecompressor() {
    if (created_) jpeg_destroy_decompress(&cinfo_);
  }
  TDecompressor(const TDecompressor&) = delete;
  TDecompressor& operator=(const TDecompressor&) = delete;

  jpeg_decompress_struct& Info() { return cinfo_; }
  TErrorMgr& Err() { return err_; }

  // Any failure to read the header is reported as kJpegErrNoHeader.
  void ReadHeader() {
    int result = JPEG_SUSPENDED;
    const int code = Guarded(err_, [&] { result = jpeg_read_header(&cinfo_, TRUE); });
    if (code != 0 || result != JPEG_HEADER_OK) Check(kJpegErrNoHeader);
  }

 private:
  jpeg_decompress_struct cinfo_{};
  TErrorMgr err_{};
  jpeg_progress_mgr progress_{};
  jpeg_source_mgr source_{};
  bool created_ = false;
};

TJpegHeader HeaderOf(jpeg_decompress_struct& cinfo) {
  TJpegHeader h;
  h.Width = static_cast<int32_t>(cinfo.image_width);
  h.Height = static_cast<int32_t>(cinfo.image_height);
  h.Progressive = jpeg_has_multiple_scans(&cinfo) != 0;
  h.Depth = cinfo.num_components == 1 ? 8 : 24;
  return h;
}

void ApplyOptions(TDecompressor& d, const TJpegDecodeOptions& o) {
  jpeg_decompress_struct& c = d.Info();
  c.scale_num = 1;
  c.scale_denom = 1u << std::clamp(o.Scale, 0, 3);
  c.do_block_smoothing = o.Smoothing ? TRUE : FALSE;
  if (o.Grayscale) {
    c.out_color_space = JCS_GRAYSCALE;
  } else if (o.EightBit) {
    // The colour map rows are red, green, blue for JCS_RGB.
    c.out_color_space = JCS_RGB;
    c.quantize_colors = TRUE;
    c.desired_number_of_colors = kJpegQuantColors;
    c.two_pass_quantize = FALSE;
    c.dither_mode = o.Dither == jdOrdered ? JDITHER_ORDERED
                    : o.Dither == jdFloydSteinberg ? JDITHER_FS
                                                   : JDITHER_NONE;
  } else {
    c.out_color_space = JCS_EXT_BGR;
  }
  if (o.Fast) {
    c.dct_method = JDCT_IFAST;
    c.two_pass_quantize = FALSE;
    c.dither_mode = JDITHER_ORDERED;
  }
  c.buffered_image = (o.ProgressiveDisplay && jpeg_has_multiple_scans(&c)) ? TRUE : FALSE;
  // Buffered-image mode only sets up the quantiser it is told it will use.
  if (c.buffered_image && c.quantize_colors) c.enable_1pass_quant = TRUE;
}

void PrepareBitmap(TBitmap& bitmap, int32_t width, int32_t height, int bits, bool grey) {
  const PixelStore& s = bitmap.Store();
  if (s.Width != width || s.Height != height || s.BitsPerPixel != bits || s.Data.empty()) {
    PixelStore store;
    store.Allocate(width, height, bits);
    if (bits == 8) store.Palette.resize(256);
    bitmap.AdoptStore(std::move(store));
  }
  // A reused bitmap may still carry the colours of an earlier picture.
  if (grey) {
    std::vector<TRGBQuad> palette(256);
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<uint8_t>(i);
      palette[i] = TRGBQuad{v, v, v, 0};
    }
    if (bitmap.Palette() != palette) bitmap.SetPalette(std::move(palette));
  }
}

// The quantiser's colours become the palette (the map exists once an output pass is set up).
void TakeColormap(jpeg_decompress_struct& c, TBitmap& bitmap) {
  if (!c.quantize_colors) return;
  if (c.colormap == nullptr || c.actual_number_of_colors < 1 || c.actual_number_of_colors > 256)
    Check(JERR_QUANT_COMPONENTS);
  std::vector<TRGBQuad> palette(static_cast<size_t>(c.actual_number_of_colors));
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = TRGBQuad{c.colormap[2][i], c.colormap[1][i], c.colormap[0][i], 0};
  bitmap.SetPalette(std::move(palette));
}

// Reads one output pass into the bitmap's rows. False when progress aborted.
bool ReadPass(TDecompressor& d, TBitmap& bitmap, const TJpegProgress& progress) {
  jpeg_decompress_struct& c = d.Info();
  constexpr int kBatch = 16;
  JSAMPROW rows[kBatch];
  const auto height = static_cast<JDIMENSION>(bitmap.Height());
  while (c.output_scanline < height) {
    const JDIMENSION first = c.output_scanline;
    const JDIMENSION want = std::min<JDIMENSION>(kBatch, height - first);
    for (JDIMENSION i = 0; i < want; ++i) rows[i] = bitmap.ScanLine(static_cast<int32_t>(first + i));
    JDIMENSION got = 0;
    Check(Guarded(d.Err(), [&] { got = jpeg_read_scanlines(&c, rows, want); }));
    if (got == 0) Check(JERR_INPUT_EOF);
    if (progress) {
      try {
        progress(static_cast<int>(static_cast<uint64_t>(c.output_scanline) * 100 / height));
      } catch (const EJpegAbort&) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

EJpegError::EJpegError(int code) : std::runtime_error("JPEG error #" + std::to_string(code)), code_(code) {}

int LastJpegError() { return g_lastJpegError.load(); }
void SetLastJpegError(int code) { g_lastJpegError.store(code); }

TJpegHeader ReadJpegHeaderBytes(std::span<const uint8_t> bytes) {
  TDecompressor d(bytes);
  d.ReadHeader();
  return HeaderOf(d.Info());
}

void JpegOutputSize(std::span<const uint8_t> bytes, const TJpegDecodeOptions& options, int32_t& width,
                    int32_t& height) {
  TDecompressor d(bytes);
  d.ReadHeader();
  ApplyOptions(d, options);
  Check(Guarded(d.Err(), [&] { jpeg_calc_output_dimensions(&d.Info()); }));
  width = static_cast<int32_t>(d.Info().output_width);
  height = static_cast<int32_t>(d.Info().output_height);
}

bool DecodeJpegBytes(std::span<const uint8_t> bytes, const TJpegDecodeOptions& options, TBitmap& bitmap,
                     const TJpegProgress& progress) {
  TDecompressor d(bytes);
  d.ReadHeader();
  ApplyOptions(d, options);
  jpeg_decompress_struct& c = d.Info();
  Check(Guarded(d.Err(), [&] { jpeg_calc_output_dimensions(&c); }));
  const bool paletted = c.out_color_space == JCS_GRAYSCALE || c.quantize_colors;
  PrepareBitmap(bitmap, static_cast<int32_t>(c.output_width), static_cast<int32_t>(c.output_height),
                paletted ? 8 : 24, c.out_color_space == JCS_GRAYSCALE);

  Check(Guarded(d.Err(), [&] { jpeg_start_decompress(&c); }));
  bool complete = true;
  if (c.buffered_image) {
    bool finalPass = false;
    while (!finalPass && complete) {
      finalPass = jpeg_input_complete(&c) != 0;
      Check(Guarded(d.Err(), [&] { jpeg_start_output(&c, c.input_scan_number); }));
      TakeColormap(c, bitmap);
      complete = ReadPass(d, bitmap, progress);
      if (complete) Check(Guarded(d.Err(), [&] { jpeg_finish_output(&c); }));
    }
  } else {
    TakeColormap(c, bitmap);
    complete = ReadPass(d, bitmap, progress);
  }
  // Once every row is out, a missing end marker does not spoil the picture.
  if (complete) (void)Guarded(d.Err(), [&] { jpeg_finish_decompress(&c); });
  SetLastJpegError(0);
  return complete;
}

std::vector<uint8_t> EncodeJpegBitmap(const TBitmap& source, const TJpegEncodeOptions& o) {
  const TBitmap* rowsFrom = &source;
  TBitmap converted;
  if (source.PixelFormat() != pf24bit) {
    converted.Assign(source);
    converted.SetPixelFormat(pf24bit);
    rowsFrom = &converted;
  }

  jpeg_compress_struct c{};
  TErrorMgr err{};
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.emit_message = JpegEmitMessage;
  err.pub.output_message = JpegOutputMessage;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  struct TCleanup {
    jpeg_compress_struct* c;
    unsigned char** buffer;
    bool created = false;
    ~TCleanup() {
      if (created) jpeg_destroy_compress(c);
      std::free(*buffer);
    }
  } cleanup{&c, &buffer};

  Check(Guarded(err, [&] { jpeg_create_compress(&c); }));
  cleanup.created = true;
  Check(Guarded(err, [&] {
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(std::max(rowsFrom->Width(), 0));
    c.image_height = static_cast<JDIMENSION>(std::max(rowsFrom->Height(), 0));
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    if (o.Grayscale) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    jpeg_set_linear_quality(&c, o.Setting, TRUE);
    c.optimize_coding = o.Optimize ? TRUE : FALSE;
    if (o.FloatDct) c.dct_method = JDCT_FLOAT;
    if (!o.Subsample) {
      c.comp_info[0].h_samp_factor = 1;
      c.comp_info[0].v_samp_factor = 1;
    }
    c.smoothing_factor = o.Smoothing;
    if (o.Progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
  }));
  for (int32_t y = 0; y < rowsFrom->Height(); ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(rowsFrom->ScanLine(y));
    Check(Guarded(err, [&] { jpeg_write_scanlines(&c, &row, 1); }));
  }
  Check(Guarded(err, [&] { jpeg_finish_compress(&c); }));
  return std::vector<uint8_t>(buffer, buffer + size);
}

}  // namespace kelvra
