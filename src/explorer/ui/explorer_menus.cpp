/*
 * Defines the explorer window's menus as one constant table and exposes it through lookups by
 * name. Each entry names its parent, either kMainMenu for the six top menus or the name of a
 * submenu entry. Each parent appears above its children. Two short name lists pick out the
 * view-style check items and the slideshow commands so callers can act on them as a group.
 */
#include "explorer/ui/explorer_menus.h"

#include <algorithm>

namespace kelvra {
namespace {

using K = TMenuKind;
// Short aliases keep the table rows on one line. Rows that leave out the kind use the struct's
// default.
constexpr K kSub = K::Submenu;
constexpr K kChk = K::Check;
constexpr K kSep = K::Separator;

// Name, caption, parent, shortcut, enabled now, kind.
constexpr TMenuItemDef kItems[] = {
    {"mnuFile", "&File", kMainMenu, "", true, kSub},
    {"mnuEdit", "&Edit", kMainMenu, "", true, kSub},
    {"mnuView", "&View", kMainMenu, "", true, kSub},
    {"mnuGo", "&Go", kMainMenu, "", true, kSub},
    {"mnuTools", "&Tools", kMainMenu, "", true, kSub},
    {"mnuHelp", "&Help", kMainMenu, "", true, kSub},

    // File: the file operations.
    {"mnuFCopy", "Cop&y to", "mnuFile", "Ctrl+Y", false},
    {"mnuFMove", "&Move to", "mnuFile", "Ctrl+Ins", false},
    {"mnuFDelete", "&Delete", "mnuFile", "Del", false},
    {"mnuFRename", "&Rename", "mnuFile", "F2", false},
    {"N1", "-", "mnuFile", "", true, kSep},
    {"mnuNewfolder", "Ne&w Folder", "mnuFile", "", false},
    {"mnuDateName", "Dat&ename", "mnuFile", "", false},
    {"mnuAddExt", "Add e&xtension", "mnuFile", "", false},
    {"N2", "-", "mnuFile", "", true, kSep},
    {"mnuComment", "&Add or edit comment", "mnuFile", "", false},
    {"mnuFOpenContainer", "Open Conta&ining Folder", "mnuFile", "", false},
    {"mnuProperties", "&Properties", "mnuFile", "", false},
    {"mnuInfo", "I&nfo", "mnuFile", "", false},

    // Edit: selection and finding.
    {"mnuSelectAll", "Select &All", "mnuEdit", "Ctrl+A", false},
    {"mnuSelectFiles", "Select All &Files", "mnuEdit", "Ctrl+Shift+A", false},
    {"mnuSelectImages", "Select All Imag&es", "mnuEdit", "Ctrl+Alt+A", false},
    {"mnuInvertSelection", "&Invert selection", "mnuEdit", "", false},
    {"N3", "-", "mnuEdit", "", true, kSep},
    {"mnuImages", "&Images", "mnuEdit", "", false},
    {"mnuImagesView", "Images + &view", "mnuEdit", "", false},
    {"N4", "-", "mnuEdit", "", true, kSep},
    {"mnuFind", "&Find filename", "mnuEdit", "Ctrl+F", false},

    // View: styles, orders, sizes and the bars.
    {"mnuThumbnails", "&Thumbnails", "mnuView", "", false, kChk},
    {"mnuIcons", "&Icons", "mnuView", "", false, kChk},
    {"mnuList", "&List", "mnuView", "", false, kChk},
    {"mnuDetails", "&Details", "mnuView", "", false, kChk},
    {"N5", "-", "mnuView", "", true, kSep},
    {"mnuArrange", "&Arrange by", "mnuView", "", true, kSub},
    {"mnuThumbSize", "Thumb si&ze", "mnuView", "", false},
    {"mnuFont", "&Font", "mnuView", "", false},
    {"N6", "-", "mnuView", "", true, kSep},
    {"mnuToolBar", "&Tool bar", "mnuView", "", true, kChk},
    {"mnuButtonText", "Tool bar te&xt", "mnuView", "", true, kChk},
    {"mnuStatusBar", "&Status bar", "mnuView", "", true, kChk},
    {"mnuFolderTree", "Folder t&ree", "mnuView", "", true, kChk},

    // View, Arrange by
    {"mnuSortName", "&Name +", "mnuArrange", "", false},
    {"mnuSortNameDown", "Na&me -", "mnuArrange", "", false},
    {"mnuSortSize", "&Size   +", "mnuArrange", "", false},
    {"mnuSortSizeDown", "Si&ze   -", "mnuArrange", "", false},
    {"mnuSortDate", "&Date  +", "mnuArrange", "", false},
    {"mnuSortDateDown", "D&ate  -", "mnuArrange", "", false},
    {"mnuSortType", "&Type", "mnuArrange", "", false},
    {"mnuSortFamily", "&Family", "mnuArrange", "", false},
    {"mnuSortComment", "Comment", "mnuArrange", "", false},

    // Go: navigation.
    {"mnuBack", "&Back", "mnuGo", "Alt+Left", false},
    {"mnuNext", "&Next", "mnuGo", "Alt+Right", false},
    {"mnuUp", "&Up", "mnuGo", "", false},
    {"N7", "-", "mnuGo", "", true, kSep},
    {"mnuHistory", "&History", "mnuGo", "", false},
    {"mnuRecent", "&Recent", "mnuGo", "", false},
    {"mnuGotoFolder", "&To ..", "mnuGo", "", false},
    {"mnuWindows", "&Windows", "mnuGo", "", true, kSub},
    {"mnuWindowsDocuments", "&Documents", "mnuWindows", "", false},
    {"mnuWindowsRecent", "&Recent Files", "mnuWindows", "", false},
    {"mnuWindowsFavorites", "&Favorites", "mnuWindows", "", false},

    // Tools: recent folders, the cache, slides and the window tiling.
    {"mnuRecentTools", "&Recent", "mnuTools", "", true, kSub},
    {"mnuCache", "&Cache", "mnuTools", "", true, kSub},
    {"mnuRedoThumbs", "Redo thumbs", "mnuTools", "", false},
    {"N8", "-", "mnuTools", "", true, kSep},
    {"mnuInstantSlideshow", "&Instant slideshow", "mnuTools", "", false},
    {"mnuSlideAlbumAdd", "Slide &album (add)", "mnuTools", "", false},
    {"mnuSlideAlbumNew", "Slid&e album (new)", "mnuTools", "", false},
    {"N9", "-", "mnuTools", "", true, kSep},
    {"mnuTileViewerLeft", "Viewer left - &Explorer right", "mnuTools", "", false},
    {"mnuTileExplorerLeft", "Explorer left - &Viewer right", "mnuTools", "", false},
    {"mnuOverlapRight", "Overlapped &right", "mnuTools", "", false},
    {"mnuOverlapLeft", "Overlapped &left", "mnuTools", "", false},
    {"mnuRecentAdd", "&Add", "mnuRecentTools", "", false},
    {"mnuRecentClear", "&Clear", "mnuRecentTools", "", false},
    {"mnuCacheInfo", "&Info", "mnuCache", "", false},
    {"mnuCacheClear", "&Clear", "mnuCache", "", false},
    {"mnuCacheChange", "Cha&nge", "mnuCache", "", false},

    // Help
    {"mnuHelpContents", "&Contents", "mnuHelp", "F1", true},
};

// The four style check items, Thumbnails through Details, in menu order.
constexpr const char* kViewMenu[] = {"mnuThumbnails", "mnuIcons", "mnuList", "mnuDetails"};
// The three slideshow commands from the Tools menu.
constexpr const char* kSlideMenu[] = {"mnuInstantSlideshow", "mnuSlideAlbumAdd", "mnuSlideAlbumNew"};

}  // namespace

// A view of the whole table in declaration order, which is also the order of items within each
// menu.
std::span<const TMenuItemDef> ExplorerMenuItems() { return kItems; }

// Looks the name up in kItems through FindMenuItem. Every name is unique, including the separators
// N1 to N9.
const TMenuItemDef* FindExplorerMenuItem(std::string_view name) { return FindMenuItem(kItems, name); }

// Both lists hold names only, and each name has an entry in kItems.
std::span<const char* const> ExplorerViewMenuItems() { return kViewMenu; }
std::span<const char* const> ExplorerSlideMenuItems() { return kSlideMenu; }

}  // namespace kelvra
