// A private folder for one test process; KELVRA_HOME and the XDG folders point into it.
#pragma once

#include <filesystem>

namespace kelvra::test {

// The folder the shared test main made for this process.
const std::filesystem::path& TestHome();

// A fresh empty folder under TestHome() for one test.
std::filesystem::path MakeTestDir(const std::string& name);

}  // namespace kelvra::test
