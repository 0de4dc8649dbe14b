// kelvra-cli thumbs: builds the thumbnail cache of folders with the explorer's own
// engine and cache, so the explorer later finds every thumbnail made.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "explorer/econtrols8900.h"
#include "explorer/listing.h"
#include "explorer/thumb_cache.h"
#include "explorer/thumb_engine.h"
#include "explorer/thumb_run.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"
#include "viewer/vcontrols8900.h"

namespace kelvra::cli {

namespace {

int Usage() {
  std::fputs("usage: kelvra-cli thumbs [--threads N] [--redo] DIR...\n", stderr);
  return 2;
}

// The options the explorer would use: its records in the settings, else their defaults.
TThumbOptions StoredOptions() {
  TThumbOptions o;
  TVControls8900 v;
  if (auto b = Settings().ReadBinary(kRegistryKey, regvalue::kVControls8900))
    if (auto r = TVControls8900::Deserialize(*b)) v = *r, v.CheckAfterRead();
  o.MultiCoreThreads = v.CoreThreads;
  if (auto b = Settings().ReadBinary(kRegistryKey, regvalue::kEControls8900))
    if (auto r = TEControls8900::Deserialize(*b)) o.EmbeddedThumbs = r->EmbeddedThumbs;
  return o;
}

}  // namespace

int RunThumbs(const std::vector<std::string>& args) {
  TThumbOptions options = StoredOptions();
  bool redo = false;
  std::vector<std::string> folders;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--threads") {
      if (++i >= args.size()) return Usage();
      char* end = nullptr;
      const long n = std::strtol(args[i].c_str(), &end, 10);
      if (end == args[i].c_str() || *end != '\0' || n < 0 || n > 8) return Usage();
      // N worker threads; 0 or 1 makes every thumbnail on the main thread.
      options.MultiCoreThreads = n <= 1 ? 0 : static_cast<int>(n) - 1;
    } else if (a == "--redo") {
      redo = true;
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      folders.push_back(a);
    }
  }
  if (folders.empty()) return Usage();

  const std::string cachePath = Settings().ReadString(kRegistryKey, regvalue::kCachePath).value_or("");
  TThumbCache cache(ResolveCacheRoot(cachePath));
  int status = 0;
  for (const std::string& folder : folders) {
    const auto start = std::chrono::steady_clock::now();
    TListing listing = ListFolder(WithSlash(folder), NowMs());
    if (!listing.Readable) {
      std::fprintf(stderr, "kelvra-cli: thumbs: %s: cannot read the folder\n", folder.c_str());
      status = 1;
      continue;
    }
    try {
      cache.PrepareFolder(listing.Folder);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kelvra-cli: thumbs: %s: %s\n", folder.c_str(), e.what());
      status = 1;
      continue;
    }
    if (redo) RedoThumbs(cache, listing, {});
    TThumbQueueHost host;
    TThumbEngine engine(host, cache);
    engine.Start(listing, options);
    RunThumbsToEnd(engine, host);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const TThumbCounts& c = engine.Counts();
    for (size_t index : engine.FailedRecords())
      std::fprintf(stderr, "kelvra-cli: thumbs: %s: thumbnail failed\n",
                   listing.GetItemPath(listing.Records[index]).c_str());
    std::printf("%s: %zu files, %zu made, %zu from cache, %zu failed, %zu too large, %.3f s\n", folder.c_str(),
                c.Files, c.Made, c.FromCache, c.Failed, c.TooLarge, seconds);
    std::fflush(stdout);
    if (c.Failed > 0) status = 1;
  }
  return status;
}

}  // namespace kelvra::cli
