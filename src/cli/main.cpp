// kelvra-cli: the headless front end. Each subcommand reuses the core paths
// of the window commands.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"info", "info [--check] FILE...\n"
             "                        one line per file from its header: width, height, bits, pages, format\n"
             "                        (by the contents when the name's format refuses them); then one line for\n"
             "                        each further page; --check also decodes each file, naming a damaged one\n"
             "                        on stderr and failing on one that cannot be decoded",
     kelvra::cli::RunInfo},
    {"convert",
     "convert --to jpg|bmp|pcx|tga|png|tif | --format N [--quality N] [--progressive] [--page N] [--out DIR]\n"
     "        [--overwrite] FILE...\n"
     "                        write NAME.EXT beside each file (or into DIR) as the viewer's Save as does;\n"
     "                        --format N: its entry N (1..12); JPEG setting N 1..255, default 48;\n"
     "                        --progressive also makes interlaced PNG; --page N writes page N (default 1)\n"
     "                        of a multi-page file; a damaged file is written with a warning",
     kelvra::cli::RunConvert},
    {"lab",
     "lab SCRIPT.bip [--out DIR] [--to EXT] [--overwrite] [--passes N] FILE...\n"
     "                        run a Lab script on each file and write the result as NAME.EXT beside it (or\n"
     "                        into DIR; EXT is the file's own unless --to names one) unless the script saved\n"
     "                        it; questions take their default answer (\"Abort batch processing?\": Yes);\n"
     "                        a LOOP makes at most N passes (default 1)",
     kelvra::cli::RunLab},
    {"exif",
     "exif [--date] FILE...\n"
     "                        the EXIF fields and comments of each JPEG file, as the JPEG Text window lists\n"
     "                        them (the file's name first when there are several); --date prints the EXIF\n"
     "                        date alone (\"Taken = \" or \"Edited = \" and the date, or an empty line), one\n"
     "                        line per file",
     kelvra::cli::RunExif},
    {"thumbs",
     "thumbs [--threads N] [--redo] DIR...\n"
     "                        build the explorer's thumbnail cache of each folder with its own engine and\n"
     "                        files; one line per folder: files, made, from cache, failed, too large and\n"
     "                        seconds; a file whose thumbnail failed is named on stderr; --threads N\n"
     "                        decodes JPEG files on N threads (0..8, 0 and 1 none; default the viewer's\n"
     "                        setting); --redo deletes the folder's cached thumbnails first",
     kelvra::cli::RunThumbs},
    {"paths",
     "paths                   where this user's settings and data live and where the help pages are read\n"
     "                        from; fails when the help pages are missing",
     kelvra::cli::RunPaths},
};

void PrintUsage(FILE* out) {
  std::fputs("usage: kelvra-cli COMMAND [ARGS]\n       kelvra-cli --help | --version\n\ncommands:\n", out);
  for (const auto& c : kCommands) std::fprintf(out, "  %s\n", c.usage);
  std::fputs("\nexit codes: 0 success, 1 a file failed, 2 bad usage\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return 0;
  }
  if (name == "--version") {
    std::puts("kelvra-cli " KELVRA_VERSION);
    return 0;
  }
  kelvra::cli::SetUp();
  for (const auto& c : kCommands) {
    if (name == c.name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "kelvra-cli: unknown command '%s'\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}
