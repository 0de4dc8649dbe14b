#include "imaging/pcd/pcd_reader.h"

#include "imaging/imglib/imglib.h"
#include "imaging/pcd/pcd_image.h"

namespace kelvra {

int RegisterPcdReader() {
  ImgReader reader;
  reader.name = "PCD";
  reader.extensions = {"PCD"};
  reader.probe = [](const uint8_t* data, size_t size) { return IsPcdImagePack({data, size}); };
  reader.decode = [](const uint8_t* data, size_t size, int) { return DecodePcdStep({data, size}, kPcdStepBase); };
  return ImgRegisterReader(std::move(reader));
}

}  // namespace kelvra
