/*
 * Works out, with no window involved, what opening the selected entries of a listing should do.
 * OpenKindFor sorts one record into a kind from its folder state and upper-case extension, and
 * PlanOpen turns the selection into a TOpenPlan. With one entry selected, each kind fills its own
 * field; with several, only pictures and desktop files are gathered. ThumbnailSize maps a slider
 * step to pixels, and TileWindows splits a screen rectangle between the viewer and the explorer.
 */
#include "explorer/explorer_open.h"

namespace kelvra {

// The fixed extensions are tested before the type lists, so a .VOP, .DB, .BIP, .VOV or .ZIP entry
// never reaches the picture or media tests.
TOpenKind OpenKindFor(const TFileRecord& r, bool useViewerForMedia) {
  if (r.IsFolder()) return TOpenKind::Folder;
  const std::string ext = TypeExtension(r.FileName());
  if (ext == ".VOP") return TOpenKind::Bookmarks;
  if (ext == ".DB") return TOpenKind::Nothing;
  if (ext == ".BIP" || ext == ".VOV" || ext == ".ZIP") return TOpenKind::Viewer;
  if (InTypeList(ext, kListViewerTypes)) return TOpenKind::Picture;
  // Pictures in the media list were already caught by the viewer list, so this adds only media
  // types. .WMV and .WMA go to the desktop even when the option is on.
  if (useViewerForMedia && ext != ".WMV" && ext != ".WMA" && InTypeList(ext, kListMediaTypes)) return TOpenKind::Picture;
  return TOpenKind::Desktop;
}

TOpenPlan PlanOpen(const TListing& l, const std::vector<size_t>& positions, bool useViewerForMedia) {
  TOpenPlan plan;
  // With one entry, a folder is navigated into and a .VOP list is loaded. A Nothing entry leaves
  // the plan empty.
  if (positions.size() == 1) {
    const TFileRecord& r = l.At(positions.front());
    const std::string path = l.GetItemPath(r);
    switch (OpenKindFor(r, useViewerForMedia)) {
      case TOpenKind::Folder: plan.Folder = WithSlash(path); break;
      case TOpenKind::Bookmarks: plan.Bookmarks = path; break;
      case TOpenKind::Picture:
      case TOpenKind::Viewer: plan.First = path; break;
      case TOpenKind::Desktop: plan.Desktop.push_back(path); break;
      case TOpenKind::Nothing: break;
    }
    return plan;
  }
  // This tests the listing's total entry count, not the number of entries selected.
  plan.ReplaceBookmarks = l.Count() > 2;
  for (size_t p : positions) {
    const TFileRecord& r = l.At(p);
    const std::string path = l.GetItemPath(r);
    const TOpenKind kind = OpenKindFor(r, useViewerForMedia);
    if (kind == TOpenKind::Picture) {
      // The first picture in selection order is opened, and each later one is appended after it.
      if (plan.First.empty())
        plan.First = path;
      else
        plan.MorePictures.push_back(path);
    } else if (kind == TOpenKind::Desktop) {
      plan.Desktop.push_back(path);
    }
    // Folders, lists, scripts and albums among several items stay where they are.
  }
  // For example, four desktop files exceed the limit of 3 and prompt a question, while three do
  // not.
  plan.AskBeforeDesktop = plan.Desktop.size() > kAskBeforeDesktopFiles;
  return plan;
}

// The steps run in 4:3 sizes: step 3 gives 96x72, and 0, 9 or a negative step gives 168x126.
std::pair<int, int> ThumbnailSize(int step) {
  static constexpr std::pair<int, int> kSizes[] = {{64, 48},   {80, 60},   {96, 72},   {120, 90},
                                                    {132, 99}, {144, 108}, {152, 114}, {168, 126}};
  return step >= 1 && step <= 8 ? kSizes[step - 1] : kSizes[7];
}

// half is a screen coordinate, while twoThirds is a width. For Left 0 and Right 1001, half is 500
// and twoThirds is 667. With OverlapRight the viewer spans 0..667 and the explorer 334..1001, so
// the two overlap on 334..667.
TTiledBounds TileWindows(TTileMode mode, const TWindowBounds& a) {
  const int32_t width = a.Right - a.Left;
  const int32_t half = a.Left + width / 2;
  const int32_t twoThirds = width * 2 / 3;
  TTiledBounds t;
  switch (mode) {
    case TTileMode::ViewerLeft:
      t.Viewer = {a.Left, a.Top, half, a.Bottom};
      t.Explorer = {half, a.Top, a.Right, a.Bottom};
      break;
    case TTileMode::ExplorerLeft:
      t.Explorer = {a.Left, a.Top, half, a.Bottom};
      t.Viewer = {half, a.Top, a.Right, a.Bottom};
      break;
    case TTileMode::OverlapRight:
      t.Viewer = {a.Left, a.Top, a.Left + twoThirds, a.Bottom};
      t.Explorer = {a.Right - twoThirds, a.Top, a.Right, a.Bottom};
      break;
    case TTileMode::OverlapLeft:
      t.Explorer = {a.Left, a.Top, a.Left + twoThirds, a.Bottom};
      t.Viewer = {a.Right - twoThirds, a.Top, a.Right, a.Bottom};
      break;
  }
  return t;
}

}  // namespace kelvra
