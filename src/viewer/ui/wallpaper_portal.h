// The freedesktop wallpaper portal over the session bus.
#pragma once

#include "viewer/wallpaper.h"

namespace kelvra {

// Without Qt DBus in the build there is no portal: Available() is false and gsettings is
// the one route.
class TDBusWallpaperPortal : public IWallpaperPortal {
 public:
  bool Available() override;
  bool SetWallpaperUri(const std::string& uri, std::string& error) override;
};

}  // namespace kelvra
