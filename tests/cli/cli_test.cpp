#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "imaging/dib_graphic.h"
#include "platform/le_bytes.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

struct RunResult {
  int exitCode;
  std::string out;
  std::string err;
};

RunResult RunCli(const std::string& args) {
  const auto dir = test::TestHome();
  const std::string errFile = (dir / "cli-stderr.txt").string();
  const std::string cmd = std::string(KELVRA_CLI) + " " + args + " 2>" + errFile;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  std::ifstream in(errFile);
  std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err};
}

// A BMP file: the 14-byte file header before the picture's packed DIB.
void WriteBmp(const std::filesystem::path& file, const TDibGraphic& picture) {
  const auto dib = picture.CreateDibHandle();
  std::vector<uint8_t> bytes(14);
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutU32(bytes, 2, static_cast<uint32_t>(14 + dib.size()));
  const uint32_t colours = GetU32(dib, 32);
  PutU32(bytes, 10, 14 + 40 + 4 * colours);
  bytes.insert(bytes.end(), dib.begin(), dib.end());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(Cli, HelpAndBadUsage) {
  const auto help = RunCli("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("info FILE..."), std::string::npos);
  EXPECT_EQ(RunCli("").exitCode, 2);
  EXPECT_EQ(RunCli("frobnicate").exitCode, 2);
  EXPECT_EQ(RunCli("info").exitCode, 2);
}

TEST(Cli, InfoPrintsOneLinePerFileAndGoesOnAfterAFailure) {
  const auto dir = test::MakeTestDir("cli-info");
  TDibGraphic colour, grey;
  colour.NewImage(37, 21, dfTrueColor, nullptr, 0, 0);
  grey.NewImage(8, 3, dfGray256, nullptr, 0, 0);
  WriteBmp(dir / "colour.bmp", colour);
  WriteBmp(dir / "grey.BMP", grey);
  std::ofstream(dir / "broken.bmp") << "BM not really";

  const auto r = RunCli("info " + (dir / "colour.bmp").string() + " " + (dir / "broken.bmp").string() + " " +
                        (dir / "grey.BMP").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, (dir / "colour.bmp").string() + " width=37 height=21 bits=24 pages=1 format=BMP\n" +
                       (dir / "grey.BMP").string() + " width=8 height=3 bits=8 pages=1 format=BMP\n");
  EXPECT_NE(r.err.find((dir / "broken.bmp").string() + ": "), std::string::npos);
}

}  // namespace
}  // namespace kelvra
