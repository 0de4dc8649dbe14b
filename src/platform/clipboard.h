// The desktop clipboard as far as pictures go. Pictures travel as packed DIBs: the
// 40-byte header, the colour table, then bottom-up rows padded to 4 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvra {

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual void Clear() = 0;
  virtual bool HasPicture() const = 0;
  // False when the clipboard would not take it.
  virtual bool SetPicture(const std::vector<uint8_t>& packedDib) = 0;
  virtual std::optional<std::vector<uint8_t>> GetPicture() const = 0;
};

// The clipboard in force: the one a TClipboardScope installed, else an in-memory one.
IClipboard& Clipboard();

class TClipboardScope {
 public:
  explicit TClipboardScope(IClipboard& clipboard);
  ~TClipboardScope();
  TClipboardScope(const TClipboardScope&) = delete;
  TClipboardScope& operator=(const TClipboardScope&) = delete;

 private:
  IClipboard* previous_;
};

// For tests and kelvra-cli; FailNextSet makes the next SetPicture refuse.
class TMemoryClipboard : public IClipboard {
 public:
  void Clear() override { picture_.reset(); }
  bool HasPicture() const override { return picture_.has_value(); }
  bool SetPicture(const std::vector<uint8_t>& packedDib) override;
  std::optional<std::vector<uint8_t>> GetPicture() const override { return picture_; }
  void FailNextSet() { failNext_ = true; }

 private:
  std::optional<std::vector<uint8_t>> picture_;
  bool failNext_ = false;
};

}  // namespace kelvra
