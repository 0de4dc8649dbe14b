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
#include "platform/atomic_file.h"
#include "platform/large_buffer.h"
#include "platform/read_file.h"

namespace kelvra {

static_assert(JERR_NO_QUANT_TABLE == kJpegErrNoQuantTable, "libjpeg 6.2 message numbering expected");

namespace {

std::atomic<int> g_lastJpegError{0};

// Hostile files: a cap on the memory libjpeg may take for whole-image buffers
// (progressive files), and on the number of scans it will read.
constexpr long kMaxJpegMemory = 1L << 30;
constexpr int kMaxScans = 1000;
// What a file source reads at a time: small enough to stay in the cache.
constexpr size_t kFileBufferBytes = 64 * 1024;

// ---- The C-style boundary ------------------------------------------------------
// error_exit jumps back to the Guarded call that entered libjpeg. Only libjpeg's
// frames and the trivial frames of Guarded and its lambda lie between, so no C++
// destructor is skipped; the error becomes an exception after Guarded returns.

struct TErrorMgr {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];  // the library's words for the last error
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TErrorMgr*>(cinfo->err);
  err->pub.format_message(cinfo, err->text);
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

// As Check, with the library's text for the error as the reason.
void CheckDecode(const TErrorMgr& err, int code) {
  if (code == 0) return;
  SetLastJpegError(code);
  throw EJpegError(code, err.text);
}

// A source over bytes in memory, or over a file read a buffer at a time. Running out of
// data inside the header is the error it is; once the header is read the data ends in an
// inserted end marker (libjpeg then warns and decodes the rest as blank blocks) and the
// place it ran out is noted, so the rows read before it are kept.
struct TSource {
  jpeg_source_mgr pub;
  TFileReader* file = nullptr;
  std::span<uint8_t> buffer;  // for the file
  bool allowEnd = false;
  bool ranOut = false;
  int scanAtEnd = 0;
  JDIMENSION iMcuRowAtEnd = 0;
};
constexpr JOCTET kFakeEnd[2] = {0xFF, JPEG_EOI};

extern "C" void SourceInit(j_decompress_ptr) {}
extern "C" boolean SourceFill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<TSource*>(cinfo->src);
  if (src->file != nullptr) {
    const ptrdiff_t n = src->file->Read(src->buffer);
    if (n < 0) ERREXIT(cinfo, JERR_FILE_READ);
    if (n > 0) {
      src->pub.next_input_byte = src->buffer.data();
      src->pub.bytes_in_buffer = static_cast<size_t>(n);
      return TRUE;
    }
  }
  if (!src->allowEnd) ERREXIT(cinfo, JERR_INPUT_EOF);
  if (!src->ranOut) {
    src->ranOut = true;
    src->scanAtEnd = cinfo->input_scan_number;
    src->iMcuRowAtEnd = cinfo->input_iMCU_row;
  }
  WARNMS(cinfo, JWRN_JPEG_EOF);
  src->pub.next_input_byte = kFakeEnd;
  src->pub.bytes_in_buffer = sizeof kFakeEnd;
  return TRUE;
}
extern "C" void SourceSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  auto* source = reinterpret_cast<TSource*>(src);
  // Large segments (camera data, thumbnails) are passed over in the file, not read.
  if (source->file != nullptr && static_cast<unsigned long>(count) > src->bytes_in_buffer) {
    const uint64_t beyond = static_cast<uint64_t>(count) - src->bytes_in_buffer;
    src->bytes_in_buffer = 0;
    if (!source->file->Skip(beyond)) ERREXIT(cinfo, JERR_FILE_READ);
    return;
  }
  while (static_cast<unsigned long>(count) > src->bytes_in_buffer) {
    count -= static_cast<long>(src->bytes_in_buffer);
    src->bytes_in_buffer = 0;
    (void)src->fill_input_buffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}
extern "C" void SourceTerm(j_decompress_ptr) {}

class TDecompressor {
 public:
  explicit TDecompressor(std::span<const uint8_t> bytes) : TDecompressor() {
    source_.pub.next_input_byte = bytes.data();
    source_.pub.bytes_in_buffer = bytes.size();
  }
  // Reads the file as libjpeg asks for it, through buffer.
  TDecompressor(TFileReader& file, std::span<uint8_t> buffer) : TDecompressor() {
    source_.file = &file;
    source_.buffer = buffer;
  }
  TDecompressor() {
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = JpegErrorExit;
    err_.pub.emit_message = JpegEmitMessage;
    err_.pub.output_message = JpegOutputMessage;
    Check(Guarded(err_, [&] { jpeg_create_decompress(&cinfo_); }));
    created_ = true;
    cinfo_.mem->max_memory_to_use = kMaxJpegMemory;
    progress_.progress_monitor = JpegProgressMonitor;
    cinfo_.progress = &progress_;
    source_.pub.init_source = SourceInit;
    source_.pub.fill_input_buffer = SourceFill;
    source_.pub.skip_input_data = SourceSkip;
    source_.pub.resync_to_restart = jpeg_resync_to_restart;
    source_.pub.term_source = SourceTerm;
    cinfo_.src = &source_.pub;
  }
  ~TDecompressor() {
    if (created_) jpeg_destroy_decompress(&cinfo_);
  }
  TDecompressor(const TDecompressor&) = delete;
  TDecompressor& operator=(const TDecompressor&) = delete;

  jpeg_decompress_struct& Info() { return cinfo_; }
  TErrorMgr& Err() { return err_; }
  const TSource& Source() const { return source_; }

  // Any failure to read the header is reported as kJpegErrNoHeader.
  void ReadHeader() {
    int result = JPEG_SUSPENDED;
    const int code = Guarded(err_, [&] { result = jpeg_read_header(&cinfo_, TRUE); });
    if (code != 0 || result != JPEG_HEADER_OK) CheckDecode(err_, kJpegErrNoHeader);
    source_.allowEnd = true;
  }

 private:
  jpeg_decompress_struct cinfo_{};
  TErrorMgr err_{};
  jpeg_progress_mgr progress_{};
  TSource source_{};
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

bool FourColour(const jpeg_decompress_struct& c) {
  return c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
}

void ApplyOptions(TDecompressor& d, const TJpegDecodeOptions& o) {
  jpeg_decompress_struct& c = d.Info();
  c.scale_num = 1;
  c.scale_denom = 1u << std::clamp(o.Scale, 0, 3);
  c.do_block_smoothing = o.Smoothing ? TRUE : FALSE;
  if (FourColour(c)) {
    // libjpeg turns YCCK into CMYK but goes no further; the rows become colours
    // (or grey) here, so print files come out 24-bit even when 8-bit is asked.
    c.out_color_space = JCS_CMYK;
  } else if (o.Grayscale) {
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
  if (c.out_color_space == JCS_CMYK) c.quantize_colors = FALSE;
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

// One colour of ink coverage as seen on white. Adobe's files store the inks
// inverted (0 is full ink), so there the stored values are already the light.
inline uint8_t InkLight(uint8_t ink, uint8_t black, bool inverted) {
  const unsigned a = inverted ? ink : 255u - ink;
  const unsigned k = inverted ? black : 255u - black;
  return static_cast<uint8_t>((a * k + 127) / 255);
}

// CMYK rows into blue-green-red rows, or grey rows for an 8-bit bitmap.
void CmykToRow(const uint8_t* cmyk, uint8_t* out, JDIMENSION width, bool inverted, bool grey) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
    const uint8_t r = InkLight(cmyk[0], cmyk[3], inverted);
    const uint8_t g = InkLight(cmyk[1], cmyk[3], inverted);
    const uint8_t b = InkLight(cmyk[2], cmyk[3], inverted);
    if (grey) {
      *out++ = static_cast<uint8_t>((r * 299u + g * 587u + b * 114u + 500u) / 1000u);
    } else {
      *out++ = b;
      *out++ = g;
      *out++ = r;
    }
  }
}

// Reads one output pass into the bitmap's rows. False when progress aborted.
bool ReadPass(TDecompressor& d, TBitmap& bitmap, const TJpegProgress& progress) {
  jpeg_decompress_struct& c = d.Info();
  constexpr int kBatch = 16;
  JSAMPROW rows[kBatch];
  const auto height = static_cast<JDIMENSION>(bitmap.Height());
  const bool cmyk = c.out_color_space == JCS_CMYK;
  std::vector<uint8_t> inks(cmyk ? static_cast<size_t>(c.output_width) * 4 * kBatch : 0);
  while (c.output_scanline < height) {
    const JDIMENSION first = c.output_scanline;
    const JDIMENSION want = std::min<JDIMENSION>(kBatch, height - first);
    for (JDIMENSION i = 0; i < want; ++i)
      rows[i] = cmyk ? inks.data() + static_cast<size_t>(i) * c.output_width * 4
                     : bitmap.ScanLine(static_cast<int32_t>(first + i));
    JDIMENSION got = 0;
    CheckDecode(d.Err(), Guarded(d.Err(), [&] { got = jpeg_read_scanlines(&c, rows, want); }));
    if (got == 0) Check(JERR_INPUT_EOF);
    if (cmyk)
      for (JDIMENSION i = 0; i < got; ++i)
        CmykToRow(rows[i], bitmap.ScanLine(static_cast<int32_t>(first + i)), c.output_width,
                  c.saw_Adobe_marker != FALSE, bitmap.PixelFormat() == pf8bit);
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

// The output rows that came from the file's data before it ran out. A single-scan
// file stops at the row of blocks it was in; a multi-scan file that finished its first
// scan has every row at least coarsely.
int32_t RowsBeforeTheEnd(const jpeg_decompress_struct& c, const TSource& source, bool multiScan) {
  const auto height = static_cast<int32_t>(c.output_height);
  if (!source.ranOut) return height;
  if (multiScan && source.scanAtEnd > 1) return height;
#if JPEG_LIB_VERSION >= 70
  const int blockRows = c.min_DCT_v_scaled_size;
#else
  const int blockRows = c.min_DCT_scaled_size;
#endif
  const int64_t rows = static_cast<int64_t>(source.iMcuRowAtEnd) * c.max_v_samp_factor * blockRows;
  return static_cast<int32_t>(std::min<int64_t>(rows, height));
}

// Rows from first on become mid grey (the palette's nearest colour to it).
void FillGrey(TBitmap& bitmap, int32_t first) {
  uint8_t value = 128;
  if (bitmap.PixelFormat() == pf8bit) {
    const std::vector<TRGBQuad>& palette = bitmap.Palette();
    int best = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
      const TRGBQuad& q = palette[i];
      const int distance = std::abs(q.Red - 128) + std::abs(q.Green - 128) + std::abs(q.Blue - 128);
      if (distance < best) best = distance, value = static_cast<uint8_t>(i);
    }
  }
  const size_t bytes = static_cast<size_t>(bitmap.Width()) * (bitmap.PixelFormat() == pf8bit ? 1 : 3);
  for (int32_t y = std::max(first, 0); y < bitmap.Height(); ++y) std::fill_n(bitmap.ScanLine(y), bytes, value);
}

}  // namespace

EJpegError::EJpegError(int code, const std::string& reason)
    : std::runtime_error("JPEG error #" + std::to_string(code) + (reason.empty() ? "" : "\n" + reason)),
      code_(code) {}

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
  CheckDecode(d.Err(), Guarded(d.Err(), [&] { jpeg_calc_output_dimensions(&d.Info()); }));
  width = static_cast<int32_t>(d.Info().output_width);
  height = static_cast<int32_t>(d.Info().output_height);
}

namespace {

bool DecodeWith(TDecompressor& d, const TJpegDecodeOptions& options, TBitmap& bitmap, const TJpegProgress& progress,
                TJpegDecodeReport* report) {
  d.ReadHeader();
  ApplyOptions(d, options);
  jpeg_decompress_struct& c = d.Info();
  CheckDecode(d.Err(), Guarded(d.Err(), [&] { jpeg_calc_output_dimensions(&c); }));
  const bool grey = c.out_color_space == JCS_GRAYSCALE || (c.out_color_space == JCS_CMYK && options.Grayscale);
  const bool paletted = grey || c.quantize_colors;
  PrepareBitmap(bitmap, static_cast<int32_t>(c.output_width), static_cast<int32_t>(c.output_height),
                paletted ? 8 : 24, grey);

  CheckDecode(d.Err(), Guarded(d.Err(), [&] { jpeg_start_decompress(&c); }));
  const bool multiScan = jpeg_has_multiple_scans(&c) != 0;
  bool complete = true;
  if (c.buffered_image) {
    bool finalPass = false;
    while (!finalPass && complete) {
      finalPass = jpeg_input_complete(&c) != 0;
      CheckDecode(d.Err(), Guarded(d.Err(), [&] { jpeg_start_output(&c, c.input_scan_number); }));
      TakeColormap(c, bitmap);
      complete = ReadPass(d, bitmap, progress);
      if (complete) CheckDecode(d.Err(), Guarded(d.Err(), [&] { jpeg_finish_output(&c); }));
    }
  } else {
    TakeColormap(c, bitmap);
    complete = ReadPass(d, bitmap, progress);
  }
  // Taken before finishing, which resets the decoder's state.
  const int32_t good = RowsBeforeTheEnd(c, d.Source(), multiScan);
  // Once every row is out, a missing end marker does not spoil the picture.
  if (complete) (void)Guarded(d.Err(), [&] { jpeg_finish_decompress(&c); });
  if (complete && d.Source().ranOut) {
    FillGrey(bitmap, good);
    if (report) *report = {true, good};
  } else if (report) {
    *report = {false, bitmap.Height()};
  }
  SetLastJpegError(0);
  return complete;
}

// Where the last marker segment after the first scan's data begins (entropy data
// holds 0xFF only as FF 00 or a restart marker); 0 when there is none.
size_t LastSegmentStart(std::span<const uint8_t> b) {
  size_t firstScan = 0;
  for (size_t at = 2; at + 4 <= b.size(); at += 2 + ((b[at + 2] << 8) | b[at + 3])) {
    if (b[at] != 0xFF) return 0;
    if (b[at + 1] == 0xDA) {
      firstScan = at + 2 + ((b[at + 2] << 8) | b[at + 3]);
      break;
    }
  }
  if (firstScan == 0) return 0;
  for (size_t at = b.size() - 1; at-- > firstScan;) {
    const uint8_t m = b[at + 1];
    if (b[at] == 0xFF && m != 0x00 && m != 0xFF && (m < 0xD0 || m > 0xD7)) return at;
  }
  return 0;
}

bool DecodeOnce(std::span<const uint8_t> bytes, const TJpegDecodeOptions& options, TBitmap& bitmap,
                const TJpegProgress& progress, TJpegDecodeReport* report, bool& ranOut) {
  TDecompressor d(bytes);
  try {
    return DecodeWith(d, options, bitmap, progress, report);
  } catch (const EJpegError&) {
    ranOut = d.Source().ranOut;
    throw;
  }
}

}  // namespace

bool DecodeJpegBytes(std::span<const uint8_t> bytes, const TJpegDecodeOptions& options, TBitmap& bitmap,
                     const TJpegProgress& progress, TJpegDecodeReport* report) {
  bool ranOut = false;
  try {
    return DecodeOnce(bytes, options, bitmap, progress, report, ranOut);
  } catch (const EJpegError&) {
    // Data that ends inside a marker segment between scans (a table, a scan header):
    // without that segment the scans before it make the picture.
    const size_t end = ranOut ? LastSegmentStart(bytes) : 0;
    if (end == 0) throw;
    return DecodeOnce(bytes.first(end), options, bitmap, progress, report, ranOut);
  }
}

bool DecodeJpegFile(const std::filesystem::path& file, const TJpegDecodeOptions& options, TBitmap& bitmap,
                    const TJpegProgress& progress, TJpegDecodeReport* report) {
  {
    TFileReader reader(file);
    std::vector<uint8_t> buffer(kFileBufferBytes);
    TDecompressor d(reader, buffer);
    try {
      return DecodeWith(d, options, bitmap, progress, report);
    } catch (const EJpegError&) {
      if (!d.Source().ranOut) throw;
    }
  }
  // Cut short between scans: the whole file lets the decoder drop the last segment.
  return DecodeJpegBytes(ReadWholeFile(file), options, bitmap, progress, report);
}

TJpegHeader ReadJpegHeaderFile(const std::filesystem::path& file) {
  // The markers before the first scan almost always fit in the start of the file.
  constexpr size_t kHeaderBytes = 256 * 1024;
  const std::vector<uint8_t> start = ReadFileStart(file, kHeaderBytes);
  try {
    return ReadJpegHeaderBytes(start);
  } catch (const EJpegError&) {
    if (start.size() < kHeaderBytes) throw;
  }
  TFileReader reader(file);
  std::vector<uint8_t> buffer(kFileBufferBytes);
  TDecompressor d(reader, buffer);
  d.ReadHeader();
  return HeaderOf(d.Info());
}

namespace {

// An optimised or progressive encode keeps every coefficient in arrays libjpeg allocates
// at the start and fills once, in order. Asking huge pages for them spares the page
// faults of filling them: tens of thousands for a large photograph.
struct THugeCoefficients {
  struct TArray {
    jvirt_barray_ptr Handle;
    size_t Bytes;
  };
  decltype(jpeg_memory_mgr::request_virt_barray) Request = nullptr;
  decltype(jpeg_memory_mgr::realize_virt_arrays) Realize = nullptr;
  std::vector<TArray> Arrays;

  static jvirt_barray_ptr RequestArray(j_common_ptr c, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                       JDIMENSION rows, JDIMENSION maxAccess) {
    auto* self = static_cast<THugeCoefficients*>(c->client_data);
    const jvirt_barray_ptr handle = self->Request(c, pool, preZero, blocksPerRow, rows, maxAccess);
    self->Arrays.push_back({handle, size_t{blocksPerRow} * rows * sizeof(JBLOCK)});
    return handle;
  }

  static void RealizeArrays(j_common_ptr c) {
    auto* self = static_cast<THugeCoefficients*>(c->client_data);
    self->Realize(c);
    // Each array lies in one block (libjpeg allocates up to 1e9 bytes at once); taking
    // its first row for writing only marks that row as begun, as the encoder does.
    for (const TArray& a : self->Arrays)
      if (a.Bytes < 1000000000) AdviseHugePages(c->mem->access_virt_barray(c, a.Handle, 0, 1, TRUE)[0], a.Bytes);
  }

  void Install(jpeg_compress_struct& c) {
    Request = c.mem->request_virt_barray;
    Realize = c.mem->realize_virt_arrays;
    c.client_data = this;
    c.mem->request_virt_barray = RequestArray;
    c.mem->realize_virt_arrays = RealizeArrays;
  }
};

// Encodes rowsFrom top row first. With consume set, rowsFrom is the caller's to spend:
// the memory of rows already fed is handed back to the system as the encoder goes, so
// the picture and the encoder's coefficients are never both whole in memory.
std::vector<uint8_t> EncodeRows(TBitmap* rowsFrom, const TJpegEncodeOptions& o, bool consume) {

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
  THugeCoefficients coefficients;
  coefficients.Install(c);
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
  constexpr int32_t kReleaseEvery = 64;
  const int32_t height = rowsFrom->Height();
  for (int32_t y = 0; y < height; ++y) {
    JSAMPROW row = rowsFrom->ScanLine(y);
    Check(Guarded(err, [&] { jpeg_write_scanlines(&c, &row, 1); }));
    // Rows lie bottom-up, so the rows fed so far are the end of the store.
    if (consume && ((y + 1) % kReleaseEvery == 0 || y + 1 == height)) {
      const uint8_t* end = rowsFrom->ScanLine(0) + rowsFrom->Store().Stride;
      ReleasePages(rowsFrom->ScanLine(y), static_cast<size_t>(end - rowsFrom->ScanLine(y)));
    }
  }
  if (consume) *rowsFrom = TBitmap();
  Check(Guarded(err, [&] { jpeg_finish_compress(&c); }));
  return std::vector<uint8_t>(buffer, buffer + size);
}

}  // namespace

std::vector<uint8_t> EncodeJpegBitmap(const TBitmap& source, const TJpegEncodeOptions& options) {
  if (source.PixelFormat() == pf24bit) return EncodeRows(const_cast<TBitmap*>(&source), options, false);
  TBitmap converted;
  converted.Assign(source);
  converted.SetPixelFormat(pf24bit);
  return EncodeRows(&converted, options, true);
}

std::vector<uint8_t> EncodeJpegBitmap(TBitmap&& source, const TJpegEncodeOptions& options) {
  TBitmap taken = std::move(source);
  taken.SetPixelFormat(pf24bit);
  return EncodeRows(&taken, options, true);
}

}  // namespace kelvra
