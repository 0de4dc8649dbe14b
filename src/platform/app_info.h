// The program's names as the user sees them.
#pragma once

namespace kelvra {

inline constexpr const char* kCaption = "Kelvra 8.9";
// The application title: custom message boxes carry it as their caption.
inline constexpr const char* kApplicationTitle = "Zo Ridevad Explorer";

// The maker's web address, as comments written into files give it.
inline constexpr const char* kMakerWebAddress = "www.kelvra.org";

}  // namespace kelvra
