#include "platform/volume_id.h"

#include <stdexcept>

namespace kelvra {

std::string VolumeIdText(std::string_view, std::string_view) { throw std::logic_error("not built yet"); }
std::string PathInVolume(std::string_view path, std::string_view) { return std::string(path); }
const TMountEntry* MountOf(const std::vector<TMountEntry>&, std::string_view) { return nullptr; }
TVolumeIds::TVolumeIds() = default;
TVolumeIds::TVolumeIds(std::vector<TMountEntry> mounts, std::string devDiskRoot)
    : mounts_(std::move(mounts)), devDisk_(std::move(devDiskRoot)) {}
TVolumeId TVolumeIds::Query(const std::string&) const { return {}; }

}  // namespace kelvra
