// The program's names as the user sees them.
#pragma once

namespace kelvra {

inline constexpr const char* kCaption = "Kelvra 8.9";
// The application title: custom message boxes carry it as their caption.
inline constexpr const char* kApplicationTitle = "Zo Ridevad Explorer";
// The maker's web address, named in the JPEG comments the program writes.
inline constexpr const char* kMakerWebAddress = "https://www.kelvra.org/";
// The desktop's id of the program: its desktop entry, icon and metainfo are named so.
inline constexpr const char* kAppId = "org.kelvra.Kelvra";

}  // namespace kelvra
