// Global atoms between instances: a lock file named after the atom, held with flock while
// the owning object lives. The kernel drops the lock when the process ends, however it ends.
#pragma once

#include <filesystem>
#include <string_view>

namespace kelvra {

// Kept while an instance plays an album slideshow; a new instance that finds it ends at once.
inline constexpr std::string_view kVovRunningAtom = "VOV running";

// The lock file of an atom: in $XDG_RUNTIME_DIR, else in the system temp folder with the
// user id in its name. Characters other than letters, digits, '-' and '_' are %-encoded,
// so a name cannot reach outside that folder.
std::filesystem::path GlobalAtomFile(std::string_view name);

// True while any process (this one included) holds the atom.
bool GlobalAtomExists(std::string_view name);

class TGlobalAtom {
 public:
  // Takes the atom unless another holder has it; see Held().
  explicit TGlobalAtom(std::string_view name);
  ~TGlobalAtom();
  TGlobalAtom(const TGlobalAtom&) = delete;
  TGlobalAtom& operator=(const TGlobalAtom&) = delete;

  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  std::filesystem::path file_;
  int fd_ = -1;
};

}  // namespace kelvra
