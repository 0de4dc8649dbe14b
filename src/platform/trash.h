// The recycle bin: items moved here can be restored by the desktop's file manager.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvra {

class ITrash {
 public:
  virtual ~ITrash() = default;
  // On failure returns false with a message in `error`; the item stays where it was.
  virtual bool MoveToTrash(const std::filesystem::path& item, std::string& error) = 0;
};

// The freedesktop.org home trash: the item goes to files/ under a name not yet used there,
// with info/<name>.trashinfo giving its old path and the time of deletion.
class TFreedesktopTrash : public ITrash {
 public:
  TFreedesktopTrash();  // $XDG_DATA_HOME/Trash
  explicit TFreedesktopTrash(std::filesystem::path trashDir);

  bool MoveToTrash(const std::filesystem::path& item, std::string& error) override;
  const std::filesystem::path& TrashDir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// A path as the Path= line of a .trashinfo file holds it: bytes other than letters,
// digits, '/', '-', '_', '.' and '~' as %XX.
std::string TrashInfoPath(std::string_view path);

}  // namespace kelvra
