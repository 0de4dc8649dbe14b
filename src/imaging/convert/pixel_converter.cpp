/*
 * Converts rows of pixel samples from one colour model, depth and layout into another. The setters
 * record the source and target description and mark the converter stale. ConvertRow runs Prepare
 * on the first use after such a change; Prepare fixes the alpha flags from the models and picks
 * one routine. ConvertPixel reads samples through ReadSample (interleaved or planar; packed, 8-bit
 * or two-byte), maps them sample by sample or through 8-bit red, green and blue, and stores them
 * with WriteSample. The palette builders and SetUpPsdConverter work from the same description.
 */
#include "imaging/convert/pixel_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/numeric.h"

namespace kelvra {

namespace {

[[noreturn]] void Raise(const char* text) { throw EColorConversionError(text); }

// A grey-with-alpha source counts as indexed while a grey-with-alpha target does not, so Prepare
// lets such a source go only to an indexed or grey target.
bool HasAlpha(int model) { return model == cmGrayAlpha || model == cmRGBA || model == cmBGRA; }
bool SourceIndexed(int model) { return model == cmIndexed || model == cmGray || model == cmGrayAlpha; }
bool TargetIndexed(int model) { return model == cmIndexed || model == cmGray; }
bool RgbOrder(int model) { return model == cmRGB || model == cmRGBA; }
bool BgrOrder(int model) { return model == cmBGR || model == cmBGRA; }

// MaxOf(8) is 255 and MaxOf(16) is 65535.
uint32_t MaxOf(int bits) { return (uint32_t{1} << bits) - 1; }

// v x (2^m - 1) div (2^n - 1), in 64 bits so 16-bit samples cannot overflow.
uint32_t Rescale(uint32_t v, int fromBits, int toBits) {
  if (fromBits == toBits) return v;
  // 65535 at 16 bits gives 65535 x 255 / 65535 = 255 at 8 bits; 9 at 4 bits gives 9 x 255 / 15 =
  // 153.
  return static_cast<uint32_t>(uint64_t{v} * MaxOf(toBits) / MaxOf(fromBits));
}

uint8_t Clamp255(int64_t v) { return static_cast<uint8_t>(Clamp<int64_t>(v, 0, 255)); }

}  // namespace

TPixelConverter::TPixelConverter() {
  for (int i = 0; i < 256; ++i) tone_[i] = static_cast<uint8_t>(i);
}

// The shape and model setters mark the converter so that the next ConvertRow prepares it again.
// Models are not checked here: an unknown model leaves the routine at None, which ConvertRow then
// reports.
void TPixelConverter::SetSourceBits(int bits) {
  if (bits < 1 || bits > 16) Raise("Invalid color depth.");
  srcBits_ = bits;
  Changed();
}

void TPixelConverter::SetTargetBits(int bits) {
  if (bits < 1 || bits > 16) Raise("Invalid color depth.");
  dstBits_ = bits;
  Changed();
}

void TPixelConverter::SetSourceSamples(int samples) {
  if (samples < 1 || samples > 4) Raise("Invalid pixel depth and target samples.");
  srcSamples_ = samples;
  Changed();
}

void TPixelConverter::SetTargetSamples(int samples) {
  if (samples < 1 || samples > 4) Raise("Invalid pixel depth and target samples.");
  dstSamples_ = samples;
  Changed();
}

void TPixelConverter::SetSourceModel(int model) {
  srcModel_ = model;
  Changed();
}

void TPixelConverter::SetTargetModel(int model) {
  dstModel_ = model;
  Changed();
}

// Setting flags does not mark the converter stale. The alpha bit set here is replaced from the
// model the next time Prepare runs.
void TPixelConverter::SetSourceFlags(uint8_t flags) { srcFlags_ = flags; }
void TPixelConverter::SetTargetFlags(uint8_t flags) { dstFlags_ = flags; }

void TPixelConverter::Prepare() {
  // This check runs before any routine is chosen, so a mismatched pair raises its own text rather
  // than "Color conversion failed.".
  if (SourceIndexed(srcModel_) != TargetIndexed(dstModel_))
    Raise("Indexed and non-indexed conversion not supported.");
  // The alpha bits follow the models alone, whatever the caller put in the flags.
  srcFlags_ = static_cast<uint8_t>(HasAlpha(srcModel_) ? srcFlags_ | cfAlpha : srcFlags_ & ~cfAlpha);
  dstFlags_ = static_cast<uint8_t>(HasAlpha(dstModel_) ? dstFlags_ | cfAlpha : dstFlags_ & ~cfAlpha);
  const bool src16 = srcBits_ == 16, dst16 = dstBits_ == 16;
  const bool toRgb = RgbOrder(dstModel_), toBgr = BgrOrder(dstModel_);
  Routine r = Routine::None;
  switch (srcModel_) {
    case cmIndexed:
      // Indexed sources choose Copy16 when both ends are 16-bit, Rescale16 when one end is, and
      // Packed otherwise. All three share the sample-by-sample path in ConvertPixel.
      r = src16 && dst16 ? Routine::Copy16 : (src16 || dst16) ? Routine::Rescale16 : Routine::Packed;
      break;
    case cmGray:
      // A grey source with 16 bits at one end converts only when both ends have at least 8 bits;
      // for example, 16-bit into 4-bit leaves None.
      if (!src16 && !dst16)
        r = Routine::Packed;
      else if (srcBits_ >= 8 && dstBits_ >= 8)
        r = Routine::SampleRescale;
      break;
    case cmGrayAlpha:
      // Grey with alpha converts only between depths of exactly 8 or 16 bits.
      if ((srcBits_ == 8 || src16) && (dstBits_ == 8 || dst16)) r = Routine::SampleRescale;
      break;
    case cmRGB:
    case cmRGBA:
      // The target must have RGB or BGR order, with or without alpha. Any other target model
      // leaves None.
      r = toRgb ? Routine::RgbToRgb : toBgr ? Routine::RgbToBgr : Routine::None;
      break;
    case cmBGR:
    case cmBGRA:
      r = toRgb ? Routine::BgrToRgb : toBgr ? Routine::BgrToBgr : Routine::None;
      break;
    case cmCMYK:
      r = toRgb ? Routine::CmykToRgb : toBgr ? Routine::CmykToBgr : Routine::None;
      break;
    case cmLab:
      r = toRgb ? Routine::LabToRgb : toBgr ? Routine::LabToBgr : Routine::None;
      break;
    default: break;
  }
  routine_ = r;
  needsPreparing_ = false;
}

// In planar data each sample has its own buffer indexed by pixel, and a sample with no plane reads
// as 0. Interleaved data indexes pixel x samples + sample in planes[0].
uint32_t TPixelConverter::ReadSample(const uint8_t* const* planes, int planeCount, int64_t pixel,
                                     int sample) const {
  const uint8_t* buf = planes[0];
  uint64_t index = static_cast<uint64_t>(pixel) * srcSamples_ + sample;
  if (planeCount > 1) {
    if (sample >= planeCount) return 0;
    buf = planes[sample];
    index = static_cast<uint64_t>(pixel);
  }
  if (srcBits_ == 8) return buf[index];
  // Depths 9 to 15 are also read as two bytes, in the byte order that cfBigEndian selects.
  if (srcBits_ > 8) {
    const uint8_t* p = buf + 2 * index;
    return (srcFlags_ & cfBigEndian) ? (uint32_t{p[0]} << 8) | p[1] : (uint32_t{p[1]} << 8) | p[0];
  }
  // Packed samples are read most significant bit first. With 2-bit samples, index 5 starts at bit
  // 10: byte 1, shifts 5 and then 4.
  const uint64_t pos = index * srcBits_;
  uint32_t v = 0;
  for (int k = 0; k < srcBits_; ++k) {
    const uint64_t bit = pos + k;
    v = (v << 1) | ((buf[bit >> 3] >> (7 - (bit & 7))) & 1u);
  }
  return v;
}

// Output is always interleaved. Two-byte samples are written low byte first, whatever the target
// flags hold.
void TPixelConverter::WriteSample(uint8_t* dest, int64_t pixel, int sample, uint32_t value) const {
  const uint64_t index = static_cast<uint64_t>(pixel) * dstSamples_ + sample;
  if (dstBits_ == 8) {
    dest[index] = static_cast<uint8_t>(value);
    return;
  }
  if (dstBits_ > 8) {
    dest[2 * index] = static_cast<uint8_t>(value);
    dest[2 * index + 1] = static_cast<uint8_t>(value >> 8);
    return;
  }
  const uint64_t pos = index * dstBits_;
  // Bits are set or cleared one by one, so neighbouring samples sharing the byte keep their
  // values.
  for (int k = 0; k < dstBits_; ++k) {
    const uint64_t bit = pos + k;
    const auto m = static_cast<uint8_t>(0x80 >> (bit & 7));
    if ((value >> (dstBits_ - 1 - k)) & 1u)
      dest[bit >> 3] |= m;
    else
      dest[bit >> 3] &= static_cast<uint8_t>(~m);
  }
}

// A source sample at 8 bits.
uint8_t TPixelConverter::To8(uint32_t v) const { return static_cast<uint8_t>(Rescale(v, srcBits_, 8)); }

// An 8-bit result at the target depth, through the tone table when asked.
uint32_t TPixelConverter::FromTone8(uint8_t v) const {
  // The tone table applies only to an 8-bit target; other depths are rescaled from 8 bits and skip
  // the table.
  if (dstBits_ == 8) return (dstFlags_ & cfToneTable) ? tone_[v] : v;
  return Rescale(v, 8, dstBits_);
}

void TPixelConverter::ConvertPixel(const uint8_t* const* planes, int planeCount, int64_t pixel,
                                   uint8_t* dest) const {
  auto sample = [&](int s) { return ReadSample(planes, planeCount, pixel, s); };
  const bool bothAlpha = (srcFlags_ & cfAlpha) && (dstFlags_ & cfAlpha);
  switch (routine_) {
    case Routine::Copy16:
    case Routine::Rescale16:
    case Routine::Packed:
    case Routine::SampleRescale: {
      // Alpha is taken to be the last sample on each side that has the alpha flag.
      const int srcAlpha = (srcFlags_ & cfAlpha) ? srcSamples_ - 1 : -1;
      const int dstAlpha = (dstFlags_ & cfAlpha) ? dstSamples_ - 1 : -1;
      // Only the colour samples both sides have are converted. For example, grey with alpha (2
      // samples) into grey (1 sample) converts one sample and drops alpha.
      const int colours = std::min(srcAlpha >= 0 ? srcSamples_ - 1 : srcSamples_,
                                   dstAlpha >= 0 ? dstSamples_ - 1 : dstSamples_);
      for (int s = 0; s < colours; ++s) {
        uint32_t v = Rescale(sample(s), srcBits_, dstBits_);
        // On this path the tone table is used only for 16-bit to 8-bit conversion; the rescaled
        // value is then at most 255.
        if (srcBits_ == 16 && dstBits_ == 8 && (dstFlags_ & cfToneTable)) v = tone_[v];
        WriteSample(dest, pixel, s, v);
      }
      // Alpha is carried over only when both sides have it.
      if (bothAlpha) WriteSample(dest, pixel, dstAlpha, Rescale(sample(srcAlpha), srcBits_, dstBits_));
      return;
    }
    default: break;
  }
  uint8_t r = 0, g = 0, b = 0;
  switch (routine_) {
    case Routine::RgbToRgb:
    case Routine::RgbToBgr:
      r = To8(sample(0)), g = To8(sample(1)), b = To8(sample(2));
      break;
    case Routine::BgrToRgb:
    case Routine::BgrToBgr:
      b = To8(sample(0)), g = To8(sample(1)), r = To8(sample(2));
      break;
    case Routine::CmykToRgb:
    case Routine::CmykToBgr: {
      // 16-bit inks use their own formula; other depths work at 8 bits.
      const bool deep = srcBits_ == 16;
      // 8-bit inks: C 100 with K 50 gives 255 - 100 - 50 + 5000 / 255 = 124. 16-bit: full ink with
      // K 0 gives 255 - 255 = 0.
      auto ink = [&](int s) { return deep ? int64_t{sample(s)} : int64_t{To8(sample(s))}; };
      const int64_t k = ink(3);
      uint8_t out[3];
      for (int i = 0; i < 3; ++i) {
        const int64_t x = ink(i);
        out[i] = deep ? Clamp255(255 - ((x + k - x * k / 65535) * 255 / 65535)) : Clamp255(255 - x - k + (x * k / 255));
      }
      r = out[0], g = out[1], b = out[2];
      break;
    }
    case Routine::LabToRgb:
    case Routine::LabToBgr: {
      const uint8_t ls = To8(sample(0)), as = To8(sample(1)), bs = To8(sample(2));
      // With cfLabL255, L 255 becomes 100. Without cfLabOffset128, a and b are read as signed
      // bytes, so 200 gives -56.
      const long double L = (srcFlags_ & cfLabL255) ? ls * 100.0L / 255.0L : ls;
      const long double A = (srcFlags_ & cfLabOffset128) ? as - 128.0L : static_cast<int8_t>(as);
      const long double B = (srcFlags_ & cfLabOffset128) ? bs - 128.0L : static_cast<int8_t>(bs);
      const long double fy = (L + 16) / 116;
      long double X, Y, Z;
      // Two formulas are used, switching at L 7.9996; both give X, Y and Z for the matrix below.
      if (L < 7.9996L) {
        Y = L / 903.3L;
        X = Y + A / 3893.5L;
        Z = Y - B / 1557.4L;
      } else {
        const long double fx = fy + A / 500, fz = fy - B / 200;
        X = fx * fx * fx, Y = fy * fy * fy, Z = fz * fz * fz;
      }
      auto channel = [](long double v) {
        // Each channel is scaled to 0..255, rounded to the nearest value and clamped.
        return Clamp255(static_cast<int64_t>(std::nearbyint(v * 255)));
      };
      r = channel(2.998L * X - 1.458L * Y - 0.541L * Z);
      g = channel(-0.952L * X + 1.893L * Y + 0.059L * Z);
      b = channel(0.099L * X - 0.198L * Y + 1.099L * Z);
      break;
    }
    default: break;
  }
  const bool toRgb = routine_ == Routine::RgbToRgb || routine_ == Routine::BgrToRgb ||
                     routine_ == Routine::CmykToRgb || routine_ == Routine::LabToRgb;
  // An RGB-order target gets red as sample 0; a BGR-order target gets blue.
  WriteSample(dest, pixel, 0, FromTone8(toRgb ? r : b));
  WriteSample(dest, pixel, 1, FromTone8(g));
  WriteSample(dest, pixel, 2, FromTone8(toRgb ? b : r));
  const bool rgbFamily = routine_ == Routine::RgbToRgb || routine_ == Routine::RgbToBgr ||
                         routine_ == Routine::BgrToRgb || routine_ == Routine::BgrToBgr;
  // Alpha passes only in the RGB and BGR routines, and only when both sides have it and at least
  // four samples; CMYK and Lab write three samples.
  if (rgbFamily && bothAlpha && dstSamples_ >= 4 && srcSamples_ >= 4)
    WriteSample(dest, pixel, 3, Rescale(sample(3), srcBits_, dstBits_));
}

void TPixelConverter::ConvertRow(const uint8_t* const* planes, int planeCount, uint8_t mask, int count,
                                 uint8_t* dest) {
  // Preparing lazily means any number of setter calls cost one Prepare. The routine check comes
  // before the count check, so an unusable setup raises even for an empty row.
  if (needsPreparing_) Prepare();
  if (routine_ == Routine::None) Raise("Color conversion failed.");
  if (count <= 0) return;
  if (routine_ == Routine::Packed && mask == 255 && planeCount <= 1 && srcBits_ == dstBits_ &&
      srcSamples_ == dstSamples_) {
    // Bytes are rounded up: 10 pixels of one 4-bit sample copy 40 bits, which is 5 bytes; 3
    // one-bit pixels copy 1 byte.
    std::memcpy(dest, planes[0], (static_cast<uint64_t>(count) * srcSamples_ * srcBits_ + 7) / 8);
    return;
  }
  for (int64_t i = 0; i < count; ++i)
    if ((mask >> (7 - (i & 7))) & 1) ConvertPixel(planes, planeCount, i, dest);
}

TConverterPixelFormat TPixelConverter::TargetPixelFormat() const {
  using F = TConverterPixelFormat;
  // One sample gives pf1bit at 1 bit, pf4bit at 2 to 4 bits, pf8bit at 8 or more, and pfCustom at
  // 5 to 7. Three samples give pf15bit up to 5 bits and pf24bit above that. Four samples give
  // pf32bit from 8 bits. Two samples always give pfCustom.
  switch (dstSamples_) {
    case 1:
      if (dstBits_ == 1) return F::pf1bit;
      if (dstBits_ <= 4) return F::pf4bit;
      if (dstBits_ >= 8) return F::pf8bit;
      return F::pfCustom;
    case 3: return dstBits_ <= 5 ? F::pf15bit : F::pf24bit;
    case 4: return dstBits_ > 7 ? F::pf32bit : F::pfCustom;
    default: return F::pfCustom;
  }
}

std::vector<TGdiPaletteEntry> TPixelConverter::MakePalette(const uint8_t* const* planes, int planeCount,
                                                           bool reverse, int count, int layout) const {
  const int n = std::clamp(count, 0, 256);
  std::vector<TGdiPaletteEntry> out(static_cast<size_t>(n));
  const uint8_t* d = planes[0];
  for (int i = 0; i < n; ++i) {
    uint8_t c[3];
    for (int k = 0; k < 3; ++k) {
      switch (layout) {
        case 0: c[k] = d[3 * i + k]; break;
        case 1: c[k] = d[4 * i + k]; break;
        // In the single-buffer planar layout each plane is n bytes long, n being the clamped
        // count, so blue for entry i is at 2n + i.
        default: c[k] = planeCount >= 3 ? planes[k][i] : d[k * n + i]; break;
      }
      if (dstFlags_ & cfToneTable) c[k] = tone_[c[k]];
    }
    // Reverse swaps only the first and third components; the flags byte is always 0.
    out[i] = reverse ? TGdiPaletteEntry{c[2], c[1], c[0], 0} : TGdiPaletteEntry{c[0], c[1], c[2], 0};
  }
  return out;
}

std::vector<TGdiPaletteEntry> TPixelConverter::MakeGrayPalette(bool inverted) const {
  // Bits are capped at 8. A 4-bit target gives 16 levels in steps of 17 (0, 17, ..., 255), and a
  // 1-bit target gives 0 and 255.
  const int bits = std::min(dstBits_ * dstSamples_, 8);
  const int n = 1 << bits;
  const int step = 255 / (n - 1);
  std::vector<TGdiPaletteEntry> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    uint8_t level = static_cast<uint8_t>(i * step);
    if (dstFlags_ & cfToneTable) level = tone_[level];
    // Inverted stores level i at n - 1 - i, so entry 0 is white.
    out[inverted ? n - 1 - i : i] = TGdiPaletteEntry{level, level, level, 0};
  }
  return out;
}

// The source flags are replaced outright (big-endian, plus the Lab bits), and the target flags are
// left alone. For example, 16-bit RGB with 5 channels becomes 4 samples at 16 bits into 8-bit
// BGRA, which is pf32bit.
TConverterPixelFormat SetUpPsdConverter(TPixelConverter& c, const TPsdLayout& psd) {
  uint8_t srcFlags = cfBigEndian;
  c.SetSourceBits(psd.Bits);
  c.SetTargetBits(psd.Bits == 16 ? 8 : psd.Bits);
  const int samples = std::min(psd.Channels, 4);
  c.SetSourceSamples(samples);
  c.SetTargetSamples(samples);
  c.SetSourceModel(psd.ColorKind);
  switch (psd.ColorKind) {
    case cmIndexed:
    case cmGray: c.SetTargetModel(psd.ColorKind); break;
    case cmRGB: c.SetTargetModel(psd.Channels == 3 ? cmBGR : cmBGRA); break;
    case cmCMYK:
      c.SetTargetModel(cmBGR);
      // CMYK drops its fourth sample on the target side, so 8-bit CMYK gives pf24bit.
      c.SetTargetSamples(3);
      break;
    case cmLab:
      c.SetTargetModel(cmBGR);
      srcFlags |= cfLabL255 | cfLabOffset128;
      break;
    default: c.SetTargetModel(psd.ColorKind); break;
  }
  c.SetSourceFlags(srcFlags);
  return c.TargetPixelFormat();
}

}  // namespace kelvra
