// ImgRotate and ImgMirror.
#include <cmath>
#include <cstring>
#include <numbers>

#include "imaging/imglib/image.h"

namespace kelvra {

using imglib::EImgError;

namespace {

// Source pixel of destination (dx, dy) for the three right angles.
enum class Turn { Ccw90, Half, Cw90 };

struct TurnMap {
  Turn T;
  int32_t W, H;  // source size
  void Source(int32_t dx, int32_t dy, int32_t& sx, int32_t& sy) const {
    switch (T) {
      case Turn::Ccw90: sx = W - 1 - dy; sy = dx; break;
      case Turn::Half: sx = W - 1 - dx; sy = H - 1 - dy; break;
      default: sx = dy; sy = H - 1 - dx; break;  // Turn::Cw90
    }
  }
};

PixelStore RightAngle(const PixelStore& src, Turn turn) {
  const bool swap = turn != Turn::Half;
  PixelStore dst;
  imglib::AllocatePixels(dst, swap ? src.Height : src.Width, swap ? src.Width : src.Height,
                         src.BitsPerPixel);
  dst.Palette = src.Palette;
  dst.XPelsPerMeter = swap ? src.YPelsPerMeter : src.XPelsPerMeter;
  dst.YPelsPerMeter = swap ? src.XPelsPerMeter : src.YPelsPerMeter;
  const TurnMap map{turn, src.Width, src.Height};
  const int bits = src.BitsPerPixel;
  const int32_t dstW = dst.Width;
  // Square tiles keep both the reads and the writes of a quarter turn within
  // a few cache lines per row.
  constexpr int32_t kTile = 32;
  imglib::ParallelRows(dst.Height, static_cast<uint64_t>(dstW), [&](int32_t begin, int32_t end) {
    for (int32_t ty = begin; ty < end; ty += kTile) {
      const int32_t tyEnd = std::min(end, ty + kTile);
      for (int32_t tx = 0; tx < dstW; tx += kTile) {
        const int32_t txEnd = std::min(dstW, tx + kTile);
        for (int32_t dy = ty; dy < tyEnd; ++dy) {
          uint8_t* out = dst.Row(dy);
          int32_t sx, sy;
          map.Source(tx, dy, sx, sy);
          if (bits == 1 || bits == 4) {
            for (int32_t dx = tx; dx < txEnd; ++dx) {
              map.Source(dx, dy, sx, sy);
              imglib::SetIndexAt(out, bits, dx, imglib::IndexAt(src.Row(sy), bits, sx));
            }
            continue;
          }
          // Whole bytes: walk the source with a constant step as dx grows.
          const ptrdiff_t bpp = bits / 8;
          const ptrdiff_t step = turn == Turn::Half    ? -bpp
                                 : turn == Turn::Ccw90 ? -static_cast<ptrdiff_t>(src.Stride)
                                                       : static_cast<ptrdiff_t>(src.Stride);
          const uint8_t* in = src.Row(sy) + bpp * sx;
          uint8_t* o = out + bpp * tx;
          if (bpp == 3) {
            for (int32_t dx = tx; dx < txEnd; ++dx, in += step, o += 3) {
              o[0] = in[0];
              o[1] = in[1];
              o[2] = in[2];
            }
          } else {
            for (int32_t dx = tx; dx < txEnd; ++dx, in += step) *o++ = *in;
          }
        }
      }
    }
  });
  return dst;
}

unsigned NearestEntry(const std::vector<TRGBQuad>& palette, uint8_t r, uint8_t g, uint8_t b) {
  unsigned best = 0;
  int bestDistance = INT32_MAX;
  for (unsigned i = 0; i < palette.size(); ++i) {
    const int dr = palette[i].Red - r, dg = palette[i].Green - g, db = palette[i].Blue - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// One 24-bit row of a free rotation: bilinear from the source position (X, Y) of pixel 0
// in 32.32 fixed point, stepping (stepX, stepY) a pixel. Everything arrives by value:
// the row is written through uint8_t pointers, which may alias anything, so a value
// reached through a reference would be reloaded at every pixel.
void FreeAngleRow24(const PixelStore& src, int32_t W, int32_t H, int64_t X0, int64_t Y0, int64_t stepX,
                    int64_t stepY, const uint8_t* base, ptrdiff_t stride, uint8_t bgB, uint8_t bgG, uint8_t bgR,
                    uint8_t* out, int32_t width) {
  const uint8_t bg[3] = {bgB, bgG, bgR};
  for (int32_t dx = 0; dx < width; ++dx) {
    const int64_t X = X0 + dx * stepX, Y = Y0 + dx * stepY;
    const int64_t ix = X >> 32, iy = Y >> 32;
    const int32_t fx = static_cast<int32_t>((X >> 24) & 0xFF);
    const int32_t fy = static_cast<int32_t>((Y >> 24) & 0xFF);
    uint8_t* o = out + 3 * static_cast<size_t>(dx);
    if (ix < -1 || ix >= W || iy < -1 || iy >= H) {
      o[0] = bgB;
      o[1] = bgG;
      o[2] = bgR;
      continue;
    }
    if (ix >= 0 && ix < W - 1 && iy >= 0 && iy < H - 1) {
      // All four neighbours inside; row iy + 1 lies one stride lower in memory.
      const uint8_t* p0 = base - static_cast<ptrdiff_t>(iy) * stride + 3 * ix;
      const uint8_t* p1 = p0 - stride;
      for (int ch = 0; ch < 3; ++ch) {
        const int32_t top = p0[ch] * (256 - fx) + p0[ch + 3] * fx;
        const int32_t bottom = p1[ch] * (256 - fx) + p1[ch + 3] * fx;
        o[ch] = static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
      }
      continue;
    }
    // At the edges, neighbours outside the picture are background.
    const uint8_t* p[4];
    for (int k = 0; k < 4; ++k) {
      const int64_t px = ix + (k & 1), py = iy + (k >> 1);
      p[k] = (px >= 0 && px < W && py >= 0 && py < H)
                 ? src.Row(static_cast<int32_t>(py)) + 3 * static_cast<size_t>(px)
                 : bg;
    }
    for (int ch = 0; ch < 3; ++ch) {
      const int32_t top = p[0][ch] * (256 - fx) + p[1][ch] * fx;
      const int32_t bottom = p[2][ch] * (256 - fx) + p[3][ch] * fx;
      o[ch] = static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
    }
  }
}

// Any angle: each destination pixel centre is turned back into the source.
PixelStore FreeAngle(const PixelStore& src, int32_t angle, uint8_t bgR, uint8_t bgG, uint8_t bgB) {
  const double theta = angle / 100.0 * std::numbers::pi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const double w = src.Width, h = src.Height;
  // The bounding box, without letting rounding noise add a column.
  const int64_t dstW = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(w * std::fabs(c) + h * std::fabs(s) - 1e-6)));
  const int64_t dstH = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(w * std::fabs(s) + h * std::fabs(c) - 1e-6)));
  PixelStore dst;
  imglib::AllocatePixels(dst, dstW, dstH, src.BitsPerPixel);
  dst.Palette = src.Palette;
  dst.XPelsPerMeter = src.XPelsPerMeter;
  dst.YPelsPerMeter = src.YPelsPerMeter;

  // Source position in 32.32 fixed point, in pixel-index units (centres on integers).
  constexpr double kOne = 4294967296.0;
  const int64_t stepX = std::llround(c * kOne), stepY = std::llround(s * kOne);
  const int32_t W = src.Width, H = src.Height;
  const int bits = src.BitsPerPixel;
  const unsigned bgIndex = bits == 24 ? 0 : NearestEntry(src.Palette, bgR, bgG, bgB);
  const uint8_t* base = src.Row(0);  // top row; lower rows at negative strides
  const ptrdiff_t stride = static_cast<ptrdiff_t>(src.Stride);

  imglib::ParallelRows(dst.Height, static_cast<uint64_t>(dst.Width) * 4, [&](int32_t begin, int32_t end) {
    for (int32_t dy = begin; dy < end; ++dy) {
      const double v = dy + 0.5 - dstH / 2.0;
      const double u0 = 0.5 - dstW / 2.0;
      // Source coordinates of destination pixel 0 of this row.
      const double x0 = u0 * c - v * s + w / 2.0 - 0.5;
      const double y0 = u0 * s + v * c + h / 2.0 - 0.5;
      const int64_t X0 = std::llround(x0 * kOne), Y0 = std::llround(y0 * kOne);
      uint8_t* out = dst.Row(dy);
      if (bits == 24) {
        FreeAngleRow24(src, W, H, X0, Y0, stepX, stepY, base, stride, bgB, bgG, bgR, out, dst.Width);
        continue;
      }
      for (int32_t dx = 0; dx < dst.Width; ++dx) {
        // Nearest: the pixel whose square holds the point.
        const int64_t X = X0 + dx * stepX, Y = Y0 + dx * stepY;
        const int64_t ix = (X + (int64_t{1} << 31)) >> 32, iy = (Y + (int64_t{1} << 31)) >> 32;
        const bool inside = ix >= 0 && ix < W && iy >= 0 && iy < H;
        imglib::SetIndexAt(out, bits, dx,
                           inside ? imglib::IndexAt(src.Row(static_cast<int32_t>(iy)), bits, static_cast<int32_t>(ix))
                                  : bgIndex);
      }
    }
  });
  return dst;
}

}  // namespace

PixelStore RotatePixels(const PixelStore& src, int32_t angle, uint32_t bgColor) {
  const int32_t a = static_cast<int32_t>(((int64_t{angle} % 36000) + 36000) % 36000);
  // Windows colour 0x00BBGGRR, converted here once.
  const uint8_t r = bgColor & 0xFF, g = (bgColor >> 8) & 0xFF, b = (bgColor >> 16) & 0xFF;
  switch (a) {
    case 0: return src;
    case 9000: return RightAngle(src, Turn::Ccw90);
    case 18000: return RightAngle(src, Turn::Half);
    case 27000: return RightAngle(src, Turn::Cw90);
    default: return FreeAngle(src, a, r, g, b);
  }
}

void MirrorPixels(PixelStore& p, int horizontal, int vertical) {
  if (horizontal) {
    std::vector<uint8_t> swap(p.Stride);
    for (int32_t y = 0; y < p.Height / 2; ++y) {
      uint8_t* a = p.Row(y);
      uint8_t* b = p.Row(p.Height - 1 - y);
      std::memcpy(swap.data(), a, p.Stride);
      std::memcpy(a, b, p.Stride);
      std::memcpy(b, swap.data(), p.Stride);
    }
  }
  if (vertical) {
    const int bits = p.BitsPerPixel;
    imglib::ParallelRows(p.Height, static_cast<uint64_t>(p.Width), [&](int32_t begin, int32_t end) {
      std::vector<uint8_t> copy(p.Stride);
      for (int32_t y = begin; y < end; ++y) {
        uint8_t* row = p.Row(y);
        if (bits == 24) {
          for (int32_t l = 0, r = p.Width - 1; l < r; ++l, --r)
            for (int ch = 0; ch < 3; ++ch) std::swap(row[3 * l + ch], row[3 * r + ch]);
        } else if (bits == 8) {
          std::reverse(row, row + p.Width);
        } else {
          std::memcpy(copy.data(), row, p.Stride);
          for (int32_t x = 0; x < p.Width; ++x)
            imglib::SetIndexAt(row, bits, x, imglib::IndexAt(copy.data(), bits, p.Width - 1 - x));
        }
      }
    });
  }
}

ImgHandle ImgRotate(const ImgHandle& h, int32_t angle, uint32_t bgColor) {
  return imglib::Guard(ImgHandle(), [&] {
    const ImgImage& image = imglib::Need(h);
    return imglib::MakeResult(image, RotatePixels(image.Pixels, angle, bgColor));
  });
}

int ImgMirror(ImgHandle& h, int horizontal, int vertical) {
  return imglib::Guard(0, [&] {
    MirrorPixels(imglib::Need(h).Pixels, horizontal, vertical);
    return 1;
  });
}

}  // namespace kelvra
