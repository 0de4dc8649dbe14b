/*
 * Works out the program's folders from environment variables, falling back to folders under the
 * home folder, and creates the writable ones when they are asked for. It also keeps the run's
 * temporary folder and the run tag. Each path getter reads the environment again on every call.
 * The temporary folder sits in a function-local static behind a mutex and is tied to the process
 * id that made it. The run tag is built once, on first use, from a random number and
 * RunWindowId().
 */
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <system_error>

#include "platform/hex_text.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

// An environment value that is set, non-empty and absolute.
std::optional<fs::path> AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  fs::path p(v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

fs::path HomeDir() {
  if (auto home = AbsoluteEnv("HOME")) return *home;
  // Reached when HOME is unset, empty or relative; the password database entry comes next and "/"
  // is the last resort.
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/";
}

fs::path Ensure(fs::path dir) {
  std::error_code ec;
  // create_directories also makes missing parents and succeeds when the folder already exists; the
  // error code stays unread.
  fs::create_directories(dir, ec);
  return dir;
}

fs::path ProgramFolderPath() {
  if (auto home = AbsoluteEnv("KELVRA_HOME")) return *home;
  return XdgDataHome() / "kelvra";
}

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The run's temporary folder. Only the process that made it removes it, so a forked
// child that exits normally leaves its parent's folder alone; the child gets its own.
class TTempFolder {
 public:
  ~TTempFolder() { Remove(); }

  fs::path Get() {
    std::lock_guard lock(mutex_);
    // A new folder is made on first use and again in a forked child, whose pid differs from
    // owner_, so the child never writes into its parent's folder.
    if (path_.empty() || owner_ != getpid()) {
      // mkdtemp fills in the six X's in place and creates the folder with mode 0700, so it needs
      // the writable buffer from data().
      std::string tmpl = (SystemTempDir() / "kelvra-XXXXXX").string();
      if (mkdtemp(tmpl.data()) == nullptr)
        throw EFolderError("Cannot create the temporary folder in \"" + SystemTempDir().string() +
                           "\": " + std::strerror(errno));
      path_ = tmpl;
      owner_ = getpid();
    }
    return path_;
  }

  void Remove() {
    std::lock_guard lock(mutex_);
    if (!path_.empty() && owner_ == getpid()) {
      std::error_code ec;
      fs::remove_all(path_, ec);
    }
    // The path is cleared even when another process owns it, so this process's next Get() makes
    // its own folder.
    path_.clear();
  }

 private:
  std::mutex mutex_;
  fs::path path_;
  pid_t owner_ = 0;
};

TTempFolder& TheTempFolder() {
  // Constructed on the first call and destroyed at normal exit, which runs Remove().
  static TTempFolder folder;
  return folder;
}

struct TRunTag {
  std::string random;
  std::string tag;
};

const TRunTag& TheRunTag() {
  static const TRunTag tag = [] {
    std::random_device rd;
    // The range holds the value to at most 7 hex digits, so after padding to 8 the first digit is
    // always 0, e.g. 0x0FFFFFFF gives "0FFFFFFF".
    std::uniform_int_distribution<uint32_t> dist(0, 0x0FFFFFFF);
    TRunTag t;
    t.random = IntToHex(dist(rd), 8);
    // The window id is below 0x10000, so it always fills exactly 4 digits and the tag is 13
    // characters: "_", 8 digits, then 4.
    t.tag = "_" + t.random + IntToHex(RunWindowId(), 4);
    return t;
  }();
  return tag;
}

}  // namespace

fs::path XdgDataHome() {
  if (auto p = AbsoluteEnv("XDG_DATA_HOME")) return *p;
  return HomeDir() / ".local" / "share";
}

fs::path XdgConfigHome() {
  if (auto p = AbsoluteEnv("XDG_CONFIG_HOME")) return *p;
  return HomeDir() / ".config";
}

std::optional<fs::path> XdgRuntimeDir() { return AbsoluteEnv("XDG_RUNTIME_DIR"); }

fs::path SystemTempDir() {
  if (auto p = AbsoluteEnv("TMPDIR")) return *p;
  return "/tmp";
}

fs::path ProgramFolder() { return Ensure(ProgramFolderPath()); }

fs::path DataFolder() { return Ensure(ProgramFolderPath() / "data"); }

fs::path RecentFolder() { return Ensure(ProgramFolderPath() / "recent"); }

fs::path ConfigFolder() {
  if (auto home = AbsoluteEnv("KELVRA_HOME")) return Ensure(*home);
  return Ensure(XdgConfigHome() / "kelvra");
}

fs::path ResourceFolder() {
  if (auto res = AbsoluteEnv("KELVRA_RESOURCES")) return *res;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For example, /usr/bin/kelvra resolves to /usr/share/kelvra.
    const fs::path installed = (exe.parent_path() / ".." / "share" / "kelvra").lexically_normal();
    if (IsDirectory(installed / "help")) return installed;
  }
  return KELVRA_SOURCE_DIR;
}

fs::path TempFolder() { return TheTempFolder().Get(); }

void RemoveTempFolder() { TheTempFolder().Remove(); }

const std::string& RunTag() { return TheRunTag().tag; }

std::string_view RunTagRandom() { return TheRunTag().random; }

uint32_t RunWindowId() { return static_cast<uint32_t>(getpid()) & 0xFFFFu; }

std::string RunTempFileName(std::string_view suffix) {
  std::string name(RunTagRandom());
  // Here the window id takes 8 digits, not the 4 it has in RunTag(); id 0x1234 gives "00001234".
  name += IntToHex(RunWindowId(), 8);
  name += suffix;
  return name;
}

}  // namespace kelvra
