// libFuzzer harness for the JPEG text scan, the EXIF date and the comment and strip edits.
#include "exif_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::ExifTextsRead(data, size);
  return 0;
}
