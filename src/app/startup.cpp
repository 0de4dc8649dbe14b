#include "app/startup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kelvra {

namespace fs = std::filesystem;

TCommandLineState ParseCommandLine(const std::vector<std::string>& params,
                                   const std::function<bool(const std::string&)>& probeJpeg) {
  TCommandLineState s;
  if (params.empty()) return s;
  std::string name;
  for (const auto& p : params) {
    if (!name.empty()) name += ' ';
    name += p;
  }
  std::error_code ec;
  if (!fs::is_regular_file(name, ec)) return s;
  s.CmdLineFile = fs::absolute(name, ec).lexically_normal().string();
  if (ec) s.CmdLineFile = name;
  s.Ext = fs::path(s.CmdLineFile).extension().string();
  std::transform(s.Ext.begin(), s.Ext.end(), s.Ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (s.Ext != ".JPEG" && s.Ext != ".JPG")
    s.OpenPending = true;
  else
    s.JpegGiven = probeJpeg && probeJpeg(s.CmdLineFile);
  return s;
}

}  // namespace kelvra
