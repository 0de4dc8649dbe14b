#include "platform/clipboard.h"

namespace kelvra {
namespace {

IClipboard* g_clipboard = nullptr;

}  // namespace

IClipboard& Clipboard() {
  static TMemoryClipboard fallback;
  return g_clipboard ? *g_clipboard : fallback;
}

TClipboardScope::TClipboardScope(IClipboard& clipboard) : previous_(g_clipboard) { g_clipboard = &clipboard; }
TClipboardScope::~TClipboardScope() { g_clipboard = previous_; }

bool TMemoryClipboard::SetPicture(const std::vector<uint8_t>& packedDib) {
  if (failNext_) {
    failNext_ = false;
    return false;
  }
  picture_ = packedDib;
  return true;
}

}  // namespace kelvra
