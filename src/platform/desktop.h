// Handing a file or web address to the desktop's associated program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvra {

class IDesktop {
 public:
  virtual ~IDesktop() = default;
  // Start the program and return without waiting; false when it could not be started.
  virtual bool OpenFile(const std::filesystem::path& file) = 0;
  virtual bool OpenUrl(const std::string& url) = 0;
};

// Runs xdg-open with an argument list, never through a shell.
class TXdgOpenDesktop : public IDesktop {
 public:
  explicit TXdgOpenDesktop(std::string program = "xdg-open") : program_(std::move(program)) {}
  bool OpenFile(const std::filesystem::path& file) override;
  bool OpenUrl(const std::string& url) override;

  // The argument vectors the two calls run; empty when the target is refused
  // (an empty address, or one that the program would read as an option).
  std::vector<std::string> FileCommand(const std::filesystem::path& file) const;
  std::vector<std::string> UrlCommand(const std::string& url) const;

 private:
  std::string program_;
};

// Starts argv[0] (searched in PATH) with the rest as its arguments and reaps it in the
// background. Returns false when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

// The process-wide instance; the Qt front end sets its own. The default runs xdg-open.
IDesktop& Desktop();
void SetDesktop(IDesktop* desktop);  // nullptr restores the default

}  // namespace kelvra
