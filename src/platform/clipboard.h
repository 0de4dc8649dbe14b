// The desktop clipboard for pictures. Core reaches it only through IClipboard; the
// application installs the Qt one, tests and kelvra-cli use the in-memory one.
//
// Pictures travel as packed DIBs: a 40-byte BITMAPINFOHEADER, the colour table of
// (blue, green, red, 0) entries, then the rows bottom-up, each padded to 4 bytes, at
// 1, 4, 8 or 24 bits per pixel, uncompressed. That is what imglib's ImgFromDIB reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvra {

inline constexpr size_t kDibInfoHeaderSize = 40;

// Where the parts of a checked packed DIB lie.
struct TPackedDibLayout {
  int32_t Width = 0, Height = 0;
  int Bits = 0;         // 1, 4, 8 or 24
  uint32_t Colors = 0;  // entries in the colour table
  size_t Stride = 0;    // bytes per row
  size_t PixelOffset = 0;
  // Offset of row y counted from the top.
  size_t RowOffset(int32_t y) const { return PixelOffset + static_cast<size_t>(Height - 1 - y) * Stride; }
  friend bool operator==(const TPackedDibLayout&, const TPackedDibLayout&) = default;
};

// nullopt unless dib is a packed DIB as above whose colour table and rows are all present.
// A zero colours-used field means the full table for 1, 4 and 8 bits and none for 24.
std::optional<TPackedDibLayout> ReadPackedDibLayout(const std::vector<uint8_t>& dib);

// A packed DIB of that size and depth with colors table entries, everything else zero,
// ready to be filled at ReadPackedDibLayout's offsets. A bad shape throws
// std::invalid_argument, a picture beyond 2 GiB std::length_error.
std::vector<uint8_t> NewPackedDib(int32_t width, int32_t height, int bits, uint32_t colors);

class IClipboard {
 public:
  virtual ~IClipboard() = default;

  virtual void Clear() = 0;
  virtual bool HasPicture() const = 0;
  // Replaces the clipboard's contents. False when the picture could not be placed (not a
  // packed DIB as above, or refused); the clipboard is then empty.
  virtual bool SetPicture(std::vector<uint8_t> packedDib) = 0;
  // The picture on the clipboard, whoever put it there, as a packed DIB as above.
  virtual std::optional<std::vector<uint8_t>> GetPicture() const = 0;
};

// The current clipboard (a process-wide in-memory one until another is set).
IClipboard& Clipboard();
void SetClipboard(IClipboard* clipboard);  // nullptr restores the in-memory one

// Installs a clipboard for one scope and puts the previous one back.
class TClipboardScope {
 public:
  explicit TClipboardScope(IClipboard& clipboard);
  ~TClipboardScope();
  TClipboardScope(const TClipboardScope&) = delete;
  TClipboardScope& operator=(const TClipboardScope&) = delete;

 private:
  IClipboard* previous_;
};

// Tests and kelvra-cli: the picture is kept in the process. SetFailing makes it refuse
// every picture, as a desktop clipboard does with one too large for it.
class TMemoryClipboard : public IClipboard {
 public:
  void Clear() override { picture_.reset(); }
  bool HasPicture() const override { return picture_.has_value(); }
  bool SetPicture(std::vector<uint8_t> packedDib) override;
  std::optional<std::vector<uint8_t>> GetPicture() const override;

  void SetFailing(bool failing) { failing_ = failing; }

 private:
  std::optional<std::vector<uint8_t>> picture_;
  bool failing_ = false;
};

}  // namespace kelvra
