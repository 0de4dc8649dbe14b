#pragma once

#include <string>
#include <vector>

#include "viewer/picture_loader.h"

namespace kelvra::cli {

// Library set-up shared by every command (imglib, readers, dialogs).
void SetUp();

// Why a file gives no picture, in words ("a text file, not a picture", the reader's text...).
std::string ProbeFailure(const std::string& file, const TProbeResult& probe);

// How both commands open files: the viewer's open, with fax pages kept whole rather
// than shrunk to grey.
TOpenOptions CommandOpenOptions();

int RunInfo(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);
int RunLab(const std::vector<std::string>& args);
int RunPaths(const std::vector<std::string>& args);
int RunExif(const std::vector<std::string>& args);
int RunThumbs(const std::vector<std::string>& args);

}  // namespace kelvra::cli
