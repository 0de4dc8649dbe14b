/*
 * Holds one constant table of viewer menu rows and answers queries over it. The rows cover the
 * main menu, the picture pop-up and the close menu, each naming its parent, so the rows form trees
 * that the queries climb by name through FindViewerMenuItem. The queries list the rows, pick out
 * disabled main-menu rows, decide by a command's top-level menu whether UsesFullSizePicture is
 * true, list a set of shortcuts, and compute pop-up visibility from a TPopupContext. Nothing is
 * mutable, so calls need no order, and each MainMenuPopupStates call builds a fresh vector.
 */
#include "viewer/viewer_menus.h"

#include <algorithm>
#include <array>

namespace kelvra {
namespace {

using K = TMenuKind;
// Short aliases keep each row on one line. Rows that stop before the kind field get the struct's
// default for the fields they leave out, so a row that needs the trailing "same as" name must
// spell out K::Item, as the pop-up rows do.
constexpr K kSub = K::Submenu;
constexpr K kChk = K::Check;
constexpr K kSep = K::Separator;

// Name, caption, parent, shortcut, enabled now, kind, same as.
constexpr TMenuItemDef kItems[] = {
    // The nine top items.
    {"mnuFile", "&File", kMainMenu, "", true, kSub},
    {"mnuEdit", "&Edit", kMainMenu, "", true, kSub},
    {"mnuView", "&View", kMainMenu, "", true, kSub},
    {"mnuImage", "&Image", kMainMenu, "", true, kSub},
    {"homeLab", "&Lab", kMainMenu, "", true, kSub},
    {"mnuEnhance", "E&nhance", kMainMenu, "", true, kSub},
    {"mnuTools", "&Tools", kMainMenu, "", true, kSub},
    {"mnuHelp", "&Help", kMainMenu, "", true, kSub},
    {"mnufname", ".", kMainMenu, "", true},

    // File
    {"mnuOpenV", "&Open", "mnuFile", "", true},
    {"mnuReload", "Re&Load", "mnuFile", "", true},
    {"mnuEmbedded", "Load &Embedded", "mnuFile", "", true},
    {"mnuNew", "&New", "mnuFile", "", true},
    {"N1", "-", "mnuFile", "", true, kSep},
    {"mnuSave", "&Save as", "mnuFile", "Ctrl+S", true},
    {"mnuPrint", "&Print", "mnuFile", "Ctrl+P", true},
    {"N2", "-", "mnuFile", "", true, kSep},
    {"mnuBookmarks", "&Bookmarks", "mnuFile", "", true, kSub},
    {"HomeCompress1", "Batch &files", "mnuFile", "", true, kSub},
    {"N3", "-", "mnuFile", "", true, kSep},
    {"mnuFCopy", "Cop&y to", "mnuFile", "Ctrl+Y", true},
    {"mnuFMove", "&Move to", "mnuFile", "", true},
    {"mnuDeleteV", "&Delete", "mnuFile", "Shift+Del", true},
    {"mnuRecycle", "[Recyle]", "mnuFile", "Del", true},
    {"N4", "-", "mnuFile", "", true, kSep},
    {"mnuWallpaper", "&Wallpaper", "mnuFile", "", true, kSub},
    {"mnuTWAIN", "T&WAIN", "mnuFile", "", true, kSub},
    {"N5", "-", "mnuFile", "", true, kSep},
    {"mnuQuit", "&Exit Kelvra 8.9", "mnuFile", "", true},

    // File, Bookmarks
    {"mnuBookmarksView", "&View", "mnuBookmarks", "Ctrl+B", true},
    {"mnuBookmarksRun", "&Run", "mnuBookmarks", "Ctrl+R", false},
    {"mnuBookmarkUnmark", "&Unmark", "mnuBookmarks", "Ctrl+X", true},
    {"mnuHistoryClear", "&Clear", "mnuBookmarks", "Alt+End", true},
    {"mnuHistorySort", "&Sort +", "mnuBookmarks", "", true},
    {"mnuHistorySortReverse", "S&ort -", "mnuBookmarks", "", true},
    {"mnuHistoryLoad", "&Load", "mnuBookmarks", "", true},
    {"mnuHistorySave", "S&ave", "mnuBookmarks", "", true},
    {"mnuHistoryAlbum", "Albu&m", "mnuBookmarks", "", false},
    {"N6", "-", "mnuBookmarks", "", true, kSep},
    {"mnuBookmarkUp", "Move &Up", "mnuBookmarks", "Ctrl+PgUp", true},
    {"mnuBookmarkDn", "Move &Dn", "mnuBookmarks", "Ctrl+PgDown", true},
    {"HistoryFocus", "HistoryFocus", "mnuBookmarks", "Alt+D", true},

    // File, Batch files
    {"mnuBatchJPG1", "to &JPG", "HomeCompress1", "", false},
    {"mnuBatchBMP1", "to &BMP", "HomeCompress1", "", false},
    {"mnuBatchPNG1", "to PN&G", "HomeCompress1", "", false},
    {"mnuBatchTIF1", "to &TIF", "HomeCompress1", "", false},
    {"mnuBatchTGA1", "to TG&A", "HomeCompress1", "", false},
    {"mnuBatchPCX1", "to PC&X", "HomeCompress1", "", false},
    {"N7", "-", "HomeCompress1", "", true, kSep},
    {"mnuDateName", "Date&Name", "HomeCompress1", "", false},
    {"mnuBatchRename1", "&Rename", "HomeCompress1", "", false},
    {"N8", "-", "HomeCompress1", "", true, kSep},
    {"mnuBatchMove", "&Move", "HomeCompress1", "", true},
    {"mnuBatchDelete", "&Delete", "HomeCompress1", "Ctrl+Del", true},

    // File, Wallpaper and TWAIN
    {"mnuWallpaperSet1", "&Set", "mnuWallpaper", "", true},
    {"mnuWallpaperClear1", "&Clear", "mnuWallpaper", "", true},
    {"mnuTWAIN_Select1", "&Select", "mnuTWAIN", "", false},
    {"mnuTWAIN_Acquire1", "&Acquire", "mnuTWAIN", "", false},

    // Edit
    {"mnuUndo", "&Undo", "mnuEdit", "Ctrl+Z", true},
    {"N9", "-", "mnuEdit", "", true, kSep},
    {"mnuCopyMenu", "&Copy", "mnuEdit", "", true, kSub},
    {"mnuPasteMenu", "&Paste", "mnuEdit", "", true, kSub},
    {"N10", "-", "mnuEdit", "", true, kSep},
    {"mnuRegion1", "&Marquee", "mnuEdit", "", true},
    {"mnuSelectall", "Select &all", "mnuEdit", "", true},
    {"mnuCrop", "C&rop", "mnuEdit", "", true},
    {"mnuTrim1", "&Trim", "mnuEdit", "", true},
    {"mnuCopyImage", "&Image", "mnuCopyMenu", "Ctrl+C", true},
    {"mnuCopyViewport", "&Viewport", "mnuCopyMenu", "Ctrl+Shift+C", true},
    {"mnuCopyMask", "&Selection", "mnuCopyMenu", "", true},
    {"mnuPreset_Region", "&Grid", "mnuCopyMenu", "", true},
    {"mnuPaste", "&Image", "mnuPasteMenu", "Ctrl+V", true},
    {"mnuPasteMask1", "&Selection", "mnuPasteMenu", "", true},
    {"mnuPreset_Region2", "&Grid", "mnuPasteMenu", "", true},
    {"N11", "-", "mnuPasteMenu", "", true, kSep},
    {"mnuEmpty", "&Empty", "mnuPasteMenu", "", true},

    // View
    {"mnuFitWindow1", "&Fit-to-window", "mnuView", "Ctrl+F", true, kChk},
    {"mnuZoom1", "&Zoom to", "mnuView", "Alt+Z", true},
    {"mnuZoomRegion", "Zoom &region", "mnuView", "", true},
    {"mnuFullScrn", "Full screen", "mnuView", "", true},
    {"mnuOptimizeWindow", "Adjust window", "mnuView", "", true},
    {"mnuAdjustViewport", "&Viewport", "mnuView", "", true},
    {"mnuAspect", "&Aspect", "mnuView", "", true, kSub},
    {"mnuViewGamma", "&Gamma", "mnuView", "Ctrl+G", true, kChk},
    {"mnuUpsampling", "&Upsampled Fit", "mnuView", "", true, kChk},
    {"mnuScaleJPEG", "&Half JPEG  mode", "mnuView", "", true, kChk},
    {"N12", "-", "mnuView", "", true, kSep},
    {"HomeImage1", "M&edia", "mnuView", "", true, kSub},
    {"N13", "-", "mnuView", "", true, kSep},
    {"mnuToolBar", "&Tool bar", "mnuView", "", true, kChk},
    {"mnuStatusBar", "&Status bar", "mnuView", "", true, kChk},
    {"mnuMenuBar", "&Menu bar", "mnuView", "", true, kChk},
    {"mnuImagingBar", "&Imaging bar", "mnuView", "", true, kChk},
    {"mnuPathBox", "&Path box", "mnuView", "", true, kChk},
    {"mnuScreenBar", "M&erge Tool bar and Path box", "mnuView", "", true, kChk},
    {"N14", "-", "mnuView", "", true, kSep},
    {"mnuOptionsV", "&Options...", "mnuView", "Alt+O", true},
    {"mnuAspect1", " &1:1 Monitor", "mnuAspect", "", true, kChk},
    {"mnuAspectWidth", " 1:1 Fit &width", "mnuAspect", "", true, kChk},
    {"mnuAspectBest", " 1:1 &Best fit", "mnuAspect", "", true, kChk},
    {"mnuAspect43", " &4:3 TV", "mnuAspect", "", true, kChk},
    {"mnuAspect169", "16:&9 Wide", "mnuAspect", "", true, kChk},
    {"mnuAspectCustom", " n:1 &Custom", "mnuAspect", "", true, kChk},
    {"mnuNextImage1", "&Next", "HomeImage1", "PgDown", true},
    {"mnuPrevImage1", "&Previous", "HomeImage1", "PgUp", true},
    {"mnuFirstImage1", "&First", "HomeImage1", "Home", true},
    {"mnuLastImage1", "&Last", "HomeImage1", "End", true},

    // Image
    {"mnuImageInfo", "&Info", "mnuImage", "", true},
    {"mnuHistogram1", "&Histogram", "mnuImage", "Ctrl+H", false},
    {"mnuAnalyze", "&Analyze", "mnuImage", "", false},
    {"mnuJPEG", "&JPEG", "mnuImage", "", true, kSub},
    {"N15", "-", "mnuImage", "", true, kSep},
    {"mnuPromote", "&Promote to", "mnuImage", "", true, kSub},
    {"mnuReduce", "Red&uce to", "mnuImage", "", true, kSub},
    {"N16", "-", "mnuImage", "", true, kSep},
    {"mnuRotate", "R&otate", "mnuImage", "", true, kSub},
    {"mnuFlip", "&Flip", "mnuImage", "", true, kSub},
    {"HomeResize", "Resi&ze", "mnuImage", "", true, kSub},
    {"N17", "-", "mnuImage", "", true, kSep},
    {"mnuBorder1", "&Border", "mnuImage", "", false},
    {"mnuTextMark", "Te&xt mark", "mnuImage", "", true, kSub},
    {"mnuJpegText", "E&XIF/ Comments", "mnuJPEG", "", true},
    {"mnuAdvancedCompression", "&Compression", "mnuJPEG", "", true},
    {"mnuPromote241", "16&M colors", "mnuPromote", "", true},
    {"mnuPromote81", "&256 colors", "mnuPromote", "", true},
    {"mnuPromote41", "&16 colors", "mnuPromote", "", true},
    {"mnu8bpp1", "&256 colors (dither)", "mnuReduce", "", true},
    {"mnu8poster", "2&56 colors (poster)", "mnuReduce", "", true},
    {"mnu8gray", "256 grays (dither)", "mnuReduce", "", true},
    {"mnu4bpp1", "&16 colors (dither)", "mnuReduce", "", true},
    {"mnu4poster", "1&6 colors (poster)", "mnuReduce", "", true},
    {"mnu1bpp1", "&B/W", "mnuReduce", "", true},
    {"mnuRotate90", "&90 deg.", "mnuRotate", "", true},
    {"mnuRotate270", "&270 deg.", "mnuRotate", "", true},
    {"mnuRotateNormal", "&Normal", "mnuRotate", "", true},
    {"mnuRotateFine", "&Fine", "mnuRotate", "", true},
    {"mnuMirrorVert", "&Vertical", "mnuFlip", "", true},
    {"mnuMirrorHorz", "&Horizontal", "mnuFlip", "", true},
    {"mnuResize", "&Interpolate (fast)", "HomeResize", "", true},
    {"mnuResample", "&Resample (smooth)", "HomeResize", "", true},
    {"mnuDistill", "&Distill (smooth)", "HomeResize", "", true},
    {"N18", "-", "HomeResize", "", true, kSep},
    {"mnuMosaic1", "&Mosaic (tile)", "HomeResize", "", true},
    {"mnuDelace", "De&Lace", "HomeResize", "", true},
    {"mnuDeScreen", "De&Screen", "HomeResize", "", true},
    {"mnuTextTopLeft", "&Top Left", "mnuTextMark", "", false},
    {"mnuTextTopRight", "Top &Right", "mnuTextMark", "", false},
    {"mnuTextBottomLeft", "Bottom &Left", "mnuTextMark", "", false},
    {"mnuTextBottomRight", "&Bottom Right", "mnuTextMark", "", false},
    {"N19", "-", "mnuTextMark", "", true, kSep},
    {"mnuChangeFont", "&Properties", "mnuTextMark", "", false},
    {"mnuOutlineColor", "&Outline color", "mnuTextMark", "", false},

    // Lab
    {"mnuBatchEditor1", "&Edit script", "homeLab", "Alt+B", true},
    {"mnuPerformBatch1", "&Perform script", "homeLab", "F9", true},
    {"N20", "-", "homeLab", "", true, kSep},
    {"mnuDuplicate", "&Duplicate", "homeLab", "Ctrl+D", false},
    {"mnuSwap", "S&wap image", "homeLab", "", false},
    {"mnuCompute", "&Compute", "homeLab", "", true, kSub},
    {"N21", "-", "homeLab", "", true, kSep},
    {"mnuMaskLevels", "Mask &Levels", "homeLab", "", false},
    {"mnuMaskEdges", "Mask &Edges", "homeLab", "", false},
    {"mnuMaskColors", "Mask Color&s", "homeLab", "", false},
    {"mnuCreateMask", "Create &Mask", "homeLab", "", false},
    {"N22", "-", "homeLab", "", true, kSep},
    {"mnuExperiment", "E&xperiment", "homeLab", "", true, kSub},
    {"mnuAdvanced", "&Advanced", "homeLab", "", true, kSub},
    {"mnuComparisons", "C&omparisons", "homeLab", "", true, kSub},
    {"mnuAverage1", "&Average", "mnuCompute", "", false},
    {"mnuInterLace1", "&Interlace", "mnuCompute", "", false},
    {"mnuMultiply1", "Multipl&y", "mnuCompute", "", false},
    {"mnuMinimum1", "Mi&nimum", "mnuCompute", "", false},
    {"mnuMaximum1", "Ma&ximum", "mnuCompute", "", false},
    {"mnuDifference1", "Diffe&rence", "mnuCompute", "", false},
    {"mnuSubtract", "S&ubtract", "mnuCompute", "", false},
    {"mnuNegative", "&Negative", "mnuExperiment", "", true},
    {"mnuHardLimit", "&Posterize", "mnuExperiment", "", true},
    {"mnuRandomNoise", "&Random noise", "mnuExperiment", "", true},
    {"mnuArtifacts", "Add &Artifacts", "mnuExperiment", "", true},
    {"mnuCopyToBackup", "Copy &To Backup", "mnuAdvanced", "", false},
    {"mnuCopyFromBackup", "Copy &From Backup", "mnuAdvanced", "", false},
    {"N23", "-", "mnuAdvanced", "", true, kSep},
    {"mnuConformInfo", "Conform &info", "mnuAdvanced", "", true},
    {"mnuConformGet", "&Get Conform data", "mnuAdvanced", "", true},
    {"mnuConformUse", "&Use Conform data", "mnuAdvanced", "", true},
    {"mnuConformSat", "Conform &saturation", "mnuAdvanced", "", true},
    {"N24", "-", "mnuAdvanced", "", true, kSep},
    {"mnuInitialize1", "&Zero map", "mnuAdvanced", "", true},
    {"mnuCenter1", "C&enter", "mnuAdvanced", "", true},
    {"mnuCompareActivate", "&Activate", "mnuComparisons", "Ctrl+Q", true},
    {"mnuCompareLeft", "Send to &Left Pane (A)", "mnuComparisons", "", true},
    {"mnuCompareRight", "Send to &Right Pane (B)", "mnuComparisons", "", true},

    // Enhance
    {"mnuAutoFix", "Auto &Fix", "mnuEnhance", "", true, kSub},
    {"N25", "-", "mnuEnhance", "", true, kSep},
    {"mnuFixUnderExposure", "Fix &UnderExposure", "mnuEnhance", "", false},
    {"mnuFixOverExposure", "Fix &OverExposure", "mnuEnhance", "", false},
    {"mnuFixContrast", "Fix Contrast &Levels", "mnuEnhance", "", false},
    {"mnuLevelsRGB", "R&GB Levels", "mnuEnhance", "", false},
    {"mnuParametricEQ", "Parametric E&Q", "mnuEnhance", "", false},
    {"N26", "-", "mnuEnhance", "", true, kSep},
    {"mnuColorBalance", "Color &Balance", "mnuEnhance", "", true},
    {"mnuSaturation", "Color &Saturation", "mnuEnhance", "", true},
    {"mnuColorTemperature", "Color &Temperature", "mnuEnhance", "", true},
    {"N27", "-", "mnuEnhance", "", true, kSep},
    {"mnuSharpen", "&Details / Sharpen", "mnuEnhance", "", true},
    {"mnuNoiseRemoval", "&Clean / Soften", "mnuEnhance", "", true},
    {"mnuDePixelate", "De&Pixelate (CCD)", "mnuEnhance", "", true},
    {"mnuRedEye1", "Fix &Red eye", "mnuEnhance", "", true},
    {"mnuAutoReference", "&Auto Reference", "mnuAutoFix", "", true},
    {"mnuAutoContrast", "Auto &Contrast", "mnuAutoFix", "", true},
    {"mnuAutoLighting", "Auto &Lighting", "mnuAutoFix", "", true},
    {"mnuAutoSaturate", "Auto &Saturate", "mnuAutoFix", "", true},
    {"mnuAutoBalance", "Auto &Balance", "mnuAutoFix", "", true},
    {"mnuAutoGamma", "Auto &Gamma", "mnuAutoFix", "", true},
    {"mnuAutoFlash", "Auto &Flash", "mnuAutoFix", "", true},
    {"mnuAutoWhite", "Auto &White", "mnuAutoFix", "", true},

    // Tools
    {"mnuExplore", "E&xplore", "mnuTools", "Ctrl+E", true},
    {"mnuSlideAlbum", "&Slide Album", "mnuTools", "Alt+S", false},
    {"N28", "-", "mnuTools", "", true, kSep},
    {"mnuHistorySlideshow", "Slideshow", "mnuTools", "", false},
    {"mnuSlideshow", "&Play VOV script", "mnuTools", "", false},
    {"mnuSlideEffects", "Slide &effects", "mnuTools", "", false},
    {"N29", "-", "mnuTools", "", true, kSep},
    {"mnuAssociations", "File &types", "mnuTools", "", true, kSub},
    {"mnuMemory", "Memo&ry", "mnuTools", "", false},
    {"mnuAssociationsSet", "&Set", "mnuAssociations", "", true},
    {"mnuAssociationsChange", "&Change", "mnuAssociations", "", true},

    // Help
    {"mnuHelpContents", "&Contents", "mnuHelp", "F1", true},
    {"N30", "-", "mnuHelp", "", true, kSep},
    {"mnuAbout", "&About Kelvra 8.9", "mnuHelp", "", true},

    // The pop-up menu of the picture area, the tool bars, the status bar and the bookmark edit.
    {"mnuOpenP", "&Open", kMainMenuPopup, "", true, K::Item, "mnuOpenV"},
    {"mnuEditP", "&Edit", kMainMenuPopup, "", true, kSub},
    {"HomeImage", "&View", kMainMenuPopup, "", true, kSub},
    {"mnuPageP", "&Page", kMainMenuPopup, "", true, kSub},
    {"mnuSlideshowP", "Slideshow", kMainMenuPopup, "", false, K::Item, "mnuHistorySlideshow"},
    {"mnuFullScrnP", "Full screen", kMainMenuPopup, "", true, K::Item, "mnuFullScrn"},
    {"mnuFitWindowP", "Fit to &window", kMainMenuPopup, "", true, kChk, "mnuFitWindow1"},
    {"mnuZoomP", "&Zoom to", kMainMenuPopup, "", true, K::Item, "mnuZoom1"},
    {"mnuAV_Play", "&Play/pause", kMainMenuPopup, "", false},
    {"mnuAV_Stop", "&Stop", kMainMenuPopup, "", false},
    {"mnuDeleteP", "&Delete", kMainMenuPopup, "", true, K::Item, "mnuDeleteV"},
    {"mnuUnmarkP", "&Unmark", kMainMenuPopup, "", true, K::Item, "mnuBookmarkUnmark"},
    {"mnuClearP", "&Clear", kMainMenuPopup, "", true, K::Item, "mnuHistoryClear"},
    {"mnuSortP", "&Sort", kMainMenuPopup, "", true, K::Item, "mnuHistorySort"},
    {"N31", "-", kMainMenuPopup, "", true, kSep},
    {"mnuToolBarP", "&Tool bar", kMainMenuPopup, "", true, kChk, "mnuToolBar"},
    {"mnuStatusBarP", "&Status bar", kMainMenuPopup, "", true, kChk, "mnuStatusBar"},
    {"mnuMenuBarP", "&Menu bar", kMainMenuPopup, "", true, kChk, "mnuMenuBar"},
    {"mnuImagingBarP", "&Imaging bar", kMainMenuPopup, "", true, kChk, "mnuImagingBar"},
    {"mnuPathBoxP", "&Path box", kMainMenuPopup, "", true, kChk, "mnuPathBox"},
    {"N32", "-", kMainMenuPopup, "", true, kSep},
    {"mnuOptionsP", "Options...", kMainMenuPopup, "", true, K::Item, "mnuOptionsV"},
    {"mnuUndoP", "&Undo", "mnuEditP", "", true, K::Item, "mnuUndo"},
    {"mnuCopyP", "&Copy", "mnuEditP", "", true, K::Item, "mnuCopyImage"},
    {"mnuPasteP", "&Paste", "mnuEditP", "", true, kSub},
    {"mnuEmptyP", "&Empty", "mnuEditP", "", true, K::Item, "mnuEmpty"},
    {"mnuPastePImage", "&Image", "mnuPasteP", "", true, K::Item, "mnuPaste"},
    {"mnuPastePEmpty", "&Empty", "mnuPasteP", "", true, K::Item, "mnuEmpty"},
    {"mnuNextImage", "&Next", "HomeImage", "", true},
    {"mnuPrevImage", "&Previous", "HomeImage", "", true},
    {"mnuFirstImage", "&First", "HomeImage", "", true},
    {"mnuLastImage", "&Last", "HomeImage", "", true},
    {"mnuPageNext", "&Next page", "mnuPageP", "", true},
    {"mnuPagePrev", "&Previous page", "mnuPageP", "", true},

    // The menu that a refused close opens at the mouse.
    {"mnuHideViewer", "&Hide Viewer", kCloseMenu, "", true},
    {"mnuExitViewer", "&Exit", kCloseMenu, "", true},
    {"mnuPromptOnClose", "&Prompt on Close", kCloseMenu, "", true},
};

// Pairs 19 item names with the same shortcut text those items carry in kItems, for example mnuUndo
// with Ctrl+Z. Items with shortcuts that are left out here include mnuSave (Ctrl+S), mnuPrint
// (Ctrl+P), mnuExplore (Ctrl+E) and mnuHelpContents (F1).
constexpr TShortCutDef kSwitched[] = {
    {"mnuNextImage1", "PgDown"},     {"mnuPrevImage1", "PgUp"},
    {"mnuFirstImage1", "Home"},      {"mnuLastImage1", "End"},
    {"mnuDeleteV", "Shift+Del"},     {"mnuRecycle", "Del"},
    {"mnuPaste", "Ctrl+V"},          {"mnuCopyImage", "Ctrl+C"},
    {"mnuCopyViewport", "Ctrl+Shift+C"}, {"mnuUndo", "Ctrl+Z"},
    {"mnuOptionsV", "Alt+O"},        {"mnuSlideAlbum", "Alt+S"},
    {"mnuHistogram1", "Ctrl+H"},     {"mnuFitWindow1", "Ctrl+F"},
    {"mnuHistoryClear", "Alt+End"},  {"mnuBookmarksView", "Ctrl+B"},
    {"mnuZoom1", "Alt+Z"},           {"mnuBookmarkUnmark", "Ctrl+X"},
    {"mnuBatchDelete", "Ctrl+Del"},
};

// Tells whether a row hangs, at any depth, under kMainMenu. Example: mnuBatchJPG1 climbs to
// HomeCompress1, then to mnuFile, whose parent is kMainMenu, so the result is true. A chain that
// reaches a parent naming no row in the table ends with false instead.
bool InMainMenu(const TMenuItemDef& item) {
  // The loop has no exit condition of its own and ends only through the two returns below, so it
  // keeps climbing one parent per pass.
  for (const TMenuItemDef* p = &item;;) {
    if (std::string_view(p->Parent) == kMainMenu) return true;
    // Moves to the parent's row by name. A parent string such as a root constant that matches no
    // row gives null here.
    p = FindViewerMenuItem(p->Parent);
    if (!p) return false;
  }
}

}  // namespace

// Exposes the whole table in declaration order. The rows have static storage, so pointers into the
// span stay valid for the life of the program.
std::span<const TMenuItemDef> ViewerMenuItems() { return kItems; }

// Hands the lookup to FindMenuItem over every row. Callers in this file treat a null result as
// meaning no row has that name.
const TMenuItemDef* FindViewerMenuItem(std::string_view name) { return FindMenuItem(kItems, name); }

// Collects the rows that start disabled and belong to the main-menu tree, in table order. Disabled
// rows under another root, such as mnuSlideshowP in the pop-up, are left out by the InMainMenu
// test.
std::vector<const TMenuItemDef*> DisabledViewerMenuItems() {
  std::vector<const TMenuItemDef*> out;
  // The separator test comes before the parent walk, so separator rows never cost a climb. Every
  // separator row in the table is also enabled.
  for (const auto& d : kItems)
    if (!d.EnabledNow && d.Kind != TMenuKind::Separator && InMainMenu(d)) out.push_back(&d);
  return out;
}

// Answers true for a command row whose top-level ancestor is Edit, Image, Lab or Enhance, unless
// the row is in kNotWorking, and always answers true for mnuPrint. Example: mnuResample climbs to
// HomeResize and then to mnuImage, which sits in kWorking, so the answer is true. mnuOpenV reaches
// mnuFile and gives false.
bool UsesFullSizePicture(std::string_view item) {
  // These are the top-level menu names that count. A row is tested against them only by the Name
  // of its top-level ancestor.
  static constexpr std::string_view kWorking[] = {"mnuEdit", "mnuImage", "homeLab", "mnuEnhance"};
  // Looking, selecting, replacing the whole picture and the script editor need no pixels
  // of the file.
  static constexpr std::string_view kNotWorking[] = {
      "mnuUndo",         "mnuRegion1",       "mnuSelectall", "mnuPaste",
      "mnuEmpty",        "mnuImageInfo",     "mnuHistogram1", "mnuAnalyze",       "mnuJpegText",
      "mnuBatchEditor1", "mnuConformInfo",   "mnuCompareActivate"};
  // mnuPrint lives under File, which the ancestor test would reject, so it is accepted by name
  // before any lookup.
  if (item == "mnuPrint") return true;
  const TMenuItemDef* d = FindViewerMenuItem(item);
  // Names that match no row, along with submenu and separator rows, give false. Only command rows
  // can answer true.
  if (d == nullptr || d->Kind == TMenuKind::Submenu || d->Kind == TMenuKind::Separator) return false;
  // Listed commands give false even though they sit under a counted menu, for example mnuUndo
  // under Edit and mnuImageInfo under Image.
  if (std::find(std::begin(kNotWorking), std::end(kNotWorking), item) != std::end(kNotWorking)) return false;
  // The depth cap bounds the climb, and the deepest rows in the table sit three levels down, as
  // mnuPastePImage under mnuPasteP under mnuEditP does. Pop-up rows never reach kMainMenu, so they
  // end at a parent that matches no row, or at the cap, and give false.
  for (int depth = 0; d != nullptr && depth < 8; ++depth) {
    // Once the current row's parent is kMainMenu, the current row is the top-level menu, and its
    // own Name decides the answer.
    if (std::string_view(d->Parent) == kMainMenu)
      return std::find(std::begin(kWorking), std::end(kWorking), std::string_view(d->Name)) != std::end(kWorking);
    d = FindViewerMenuItem(d->Parent);
  }
  // Reached when the climb finds no row or runs past the cap without meeting kMainMenu.
  return false;
}

// Exposes the shortcut pairs in declaration order, with the same static lifetime as the item
// table.
std::span<const TShortCutDef> SwitchedShortCuts() { return kSwitched; }

// Builds one state per affected row from the context: first the pop-up's own items, then the bar
// switches in both menus, then the clipboard-driven paste rows, then the depth-driven commands.
// Rows this function never names get no entry in the result.
std::vector<TMenuItemState> MainMenuPopupStates(const TPopupContext& c) {
  std::vector<TMenuItemState> out;
  // Appends a state and takes the caption from the table, using an empty caption when the name
  // matches no row. Enabled defaults to true, so most calls only set visibility.
  auto set = [&](const char* name, bool visible, bool enabled = true) {
    const TMenuItemDef* d = FindViewerMenuItem(name);
    out.push_back({name, visible, enabled, d ? d->Caption : ""});
    // The returned pointer points into the vector and holds only until the next push_back, which
    // may reallocate, so it must be used before set is called again.
    return &out.back();
  };

  // A media player counts as the picture area too, so onMedia rows are a subset of the onPicture
  // rows. Example: MediaPlayer with 3 bookmarks shows mnuOpenP, HomeImage and mnuAV_Play, but
  // hides mnuEditP and mnuDeleteP.
  const bool onPicture = c.Source == TPopupSource::Picture || c.Source == TPopupSource::MediaPlayer;
  const bool onMedia = c.Source == TPopupSource::MediaPlayer;
  const bool onBar = c.Source == TPopupSource::ToolBar || c.Source == TPopupSource::StatusBar;
  const bool onEdit = c.Source == TPopupSource::BookmarkEdit;
  // The bookmark count sets thresholds below. One bookmark is enough for edit, page and unmark,
  // while navigation and slideshow need at least two.
  const int n = c.BookmarkCount;

  // The pop-up's own items, by the control it opened on.
  set("mnuOpenP", onPicture);
  set("mnuEditP", onPicture && !onMedia && n >= 1);
  set("HomeImage", onPicture && n >= 2);
  set("mnuPageP", onPicture && c.PageControlsActive && n >= 1);
  set("mnuSlideshowP", onPicture && n >= 2);
  set("mnuFullScrnP", onPicture);
  set("mnuFitWindowP", onPicture);
  set("mnuZoomP", onPicture);
  set("mnuAV_Play", onMedia);
  set("mnuAV_Stop", onMedia, c.MediaPlaying);
  set("mnuDeleteP", onPicture && !onMedia);
  set("mnuOptionsP", onPicture);
  set("mnuUnmarkP", onPicture && n >= 1);
  set("mnuClearP", onEdit && n >= 1);
  set("mnuSortP", onEdit && n >= 1);

  // Bar switches: always on the bars; on the picture only in full screen that keeps them.
  const bool bars = onBar || (onPicture && c.FullScreen && !c.FullScreenHidesBars);
  // When the tool bar is merged, the tool-bar switch is hidden and the path-box switch stands in
  // for it under the caption "&Tool bar".
  const bool merged = c.ToolBarMerged;
  // The first pass covers the main-menu rows, and the second covers their pop-up copies, whose
  // names add "P".
  for (const char* suffix : {"", "P"}) {
    // Only the pop-up pass has a non-empty suffix.
    const bool inPopup = *suffix != 0;
    // Main-menu switches stay visible on every pass. The pop-up copies appear only when bars is
    // true.
    const bool show = !inPopup || bars;
    // Builds a row name from a base and the suffix. The result is a temporary string, so each call
    // below passes the table's own Name pointer to set instead, and that pointer outlives the
    // temporary.
    auto name = [&](const char* base) { return std::string(base) + suffix; };
    set(FindViewerMenuItem(name("mnuToolBar"))->Name, show && !merged);
    set(FindViewerMenuItem(name("mnuStatusBar"))->Name, show);
    set(FindViewerMenuItem(name("mnuMenuBar"))->Name, show);
    set(FindViewerMenuItem(name("mnuImagingBar"))->Name, show);
    // The pointer is kept only to change the caption on the next line, before any other set call
    // can move the vector's storage.
    TMenuItemState* pathBox = set(FindViewerMenuItem(name("mnuPathBox"))->Name, show);
    // This overrides the table caption "&Path box" only in this result, and the table itself is
    // never changed.
    if (merged) pathBox->Caption = "&Tool bar";
  }

  // Whatever the control: paste needs a bitmap on the clipboard.
  for (const char* name : {"mnuPasteMenu", "mnuPaste", "mnuEmpty", "mnuPasteP", "mnuPastePImage",
                           "mnuPastePEmpty", "mnuEmptyP"})
    set(name, true, c.ClipboardHasBitmap);

  // The depth commands follow the picture's depth.
  const int d = c.PictureDepth;
  set("mnuNegative", d > 7 || d == 1);
  set("mnuPromote", d < 24);
  set("mnuPromote241", d < 24);
  set("mnuPromote81", d < 8);
  set("mnuPromote41", d < 4);
  set("mnuReduce", d != 1);
  set("mnu8bpp1", d > 8);
  set("mnu8poster", d > 8);
  set("mnu4bpp1", d > 4);
  set("mnu4poster", d > 4);
  // Entries come out in the order of the set calls above, with each row named once.
  return out;
}

}  // namespace kelvra
