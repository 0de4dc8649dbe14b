// The settings key and the names of its values, shared by every reader and writer.
#pragma once

#include <string_view>

namespace kelvra {

inline constexpr std::string_view kRegistryKey = "Software\\Quintara\\KELVRA";

namespace regvalue {
inline constexpr std::string_view kVControls8900 = "VControls8900";  // viewer record
inline constexpr std::string_view kEControls8900 = "EControls8900";  // explorer record
inline constexpr std::string_view kExploreDir = "ExploreDir";
inline constexpr std::string_view kOpenDir = "OpenDir";
inline constexpr std::string_view kSaveDir = "SaveDir";
inline constexpr std::string_view kCachePath = "CachePath";
inline constexpr std::string_view kJPGwiz1 = "JPGwiz1";  // JPEG settings record
inline constexpr std::string_view kHTMLset9 = "HTMLset9";
inline constexpr std::string_view kWebFolder = "WebFolder";
inline constexpr std::string_view kPageHome = "PageHome";
inline constexpr std::string_view kPageBanner = "PageBanner";
inline constexpr std::string_view kWebDir = "WebDir";
inline constexpr std::string_view kSelFX01 = "selFX01";              // slideshow effects
inline constexpr std::string_view kSControls7700 = "SControls7700";  // album window record
}  // namespace regvalue

}  // namespace kelvra
