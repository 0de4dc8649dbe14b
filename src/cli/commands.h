#pragma once

#include <string>
#include <vector>

namespace kelvra::cli {

// Library set-up shared by every command (imglib, readers, dialogs).
void SetUp();

int RunInfo(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);

}  // namespace kelvra::cli
