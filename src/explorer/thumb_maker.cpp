#include "explorer/thumb_maker.h"

#include <stdexcept>

namespace kelvra {

namespace {
[[noreturn]] void NotYet() { throw std::logic_error("not built yet"); }
}  // namespace

void BlankThumb(TBitmap&) { NotYet(); }
bool RenderThumb(const TBitmap&, TBitmap&) { NotYet(); }
void MakeIconThumb(const TBitmap&, TBitmap&) { NotYet(); }
void GenericFileIcon(TBitmap&) { NotYet(); }
void WarningIcon(TBitmap&) { NotYet(); }
void ShrinkThumb(TBitmap&, int32_t, int32_t) { NotYet(); }
void SelectionOverlay(TBitmap&, uint8_t, uint8_t, uint8_t) { NotYet(); }
TJpegThumbResult DecodeJpegThumb(std::span<const uint8_t>, bool, bool, TBitmap&) { return {}; }
TJpegThumbResult MakeJpegThumb(const std::filesystem::path&, bool, TBitmap&) { return {}; }
TPictureThumbResult MakePictureThumb(const std::filesystem::path&, std::string_view, TBitmap&) { return {}; }

}  // namespace kelvra
