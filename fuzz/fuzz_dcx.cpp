// libFuzzer harness: DCX page tables and the PCX pages behind them, through imglib.
#include "dcx_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::DcxEntry(data, size);
  return 0;
}
