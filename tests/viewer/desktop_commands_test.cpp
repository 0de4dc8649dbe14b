// The wallpaper and file-type commands, with the outside programs replaced by a recorder:
// no test reaches the real desktop's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imaging/codecs/codec_registry.h"
#include "imaging/imglib/imglib.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "support/temp_home.h"
#include "viewer/file_types.h"
#include "viewer/wallpaper.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

// Reads the whole file as raw bytes. A missing file gives an empty string.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records every program run; answers gsettings by the key it sets, anything else with 0.
struct TRecordingRunner {
  std::vector<Argv> Runs;
  int ProbeStatus = 0, SetStatus = 0, DarkStatus = 0;
  // The lambda captures this. Assigning a new TRecordingRunner into the same member keeps the
  // address valid, so routes made earlier still record into it.
  TProgramRunner Runner() {
    return [this](const Argv& argv) {
      Runs.push_back(argv);
      // Any "get" call is the gsettings probe, whose status says whether gsettings can be used at
      // all.
      if (argv.size() > 1 && argv[1] == "get") return ProbeStatus;
      // Only the picture-uri-dark key gets its own status, so a desktop that lacks it can be
      // simulated.
      if (argv.size() > 3 && argv[3] == "picture-uri-dark") return DarkStatus;
      return SetStatus;
    };
  }
};

// Records every URI offered. When refusing, it fills the error text that the failure message then
// shows.
struct TFakePortal : IWallpaperPortal {
  bool Present = true, Accepts = true;
  std::vector<std::string> Uris;
  bool Available() override { return Present; }
  bool SetWallpaperUri(const std::string& uri, std::string& error) override {
    Uris.push_back(uri);
    if (!Accepts) error = "Access denied";
    return Accepts;
  }
};

class WallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureReaders(); }

  // Opens a w x h picture and edits it, so the document has a modified flag and an undo copy to keep.
  void OpenEdited(int w, int h) {
    TBitmap b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 3; ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(x ^ y);
    const fs::path file = test::MakeTestDir("wallpaper") / "pic.bmp";
    SavePictureFile(file, b, "BMP");
    ASSERT_TRUE(doc.Open(file.string(), {}).ok());
    ASSERT_TRUE(doc.Flip(true));
  }

  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  TPictureDocument doc;
  TRecordingRunner runner;
  TFakePortal portal;
  // With no portal here, the fixture's routes go straight to gsettings.
  TWallpaperRoutes routes{nullptr, runner.Runner()};
};

TEST_F(WallpaperTest, GsettingsGetsTheFileFittedToTheScreenAndThePictureStaysAsItWas) {
  fs::remove(WallpaperFile());
  OpenEdited(400, 300);
  const PixelStore before = doc.Bitmap().Store();
  ASSERT_TRUE(SetWallpaper(doc, {1000, 500}, routes));

  // The picture is written to a fixed file under the test home, and gsettings gets its file URI in
  // single quotes.
  const std::string uri = "file://" + (test::TestHome() / "home" / "VO_Wallpaper.Bmp").string();
  const std::string schema = "org.gnome.desktop.background";
  // The probe comes first, then the picture, the scaling option and the dark-mode picture, in that
  // order.
  EXPECT_EQ(runner.Runs, (std::vector<Argv>{{"gsettings", "get", schema, "picture-uri"},
                                            {"gsettings", "set", schema, "picture-uri", "'" + uri + "'"},
                                            {"gsettings", "set", schema, "picture-options", "'scaled'"},
                                            {"gsettings", "set", schema, "picture-uri-dark", "'" + uri + "'"}}));
  ImgHandle written = ImgOpenSolo(WallpaperFile().string().c_str(), 0);
  ASSERT_TRUE(written);
  // The 400x300 picture is scaled by height, 500 / 300, which gives a width of 666.7 written as
  // 667.
  EXPECT_EQ(ImgPixels(written).Width, 667);  // 400 x 300 fitted into 1000 x 500
  EXPECT_EQ(ImgPixels(written).Height, 500);
  EXPECT_EQ(ImgPixels(written).BitsPerPixel, 24);
  // The wallpaper is written from a copy. The document's pixels, Modified flag and undo copy all
  // stay as they were.
  EXPECT_EQ(doc.Bitmap().Store().Data, before.Data);
  EXPECT_TRUE(doc.Modified());
  EXPECT_TRUE(doc.UndoAvailable());
  EXPECT_TRUE(dialogs.RecordsOf(TDialogKind::MsgBox).empty());
}

TEST_F(WallpaperTest, RoutesAndTheirFailures) {
  struct Case {
    const char* Name;
    bool Portal, PortalAccepts;
    int Probe, Set, Dark;
    bool Done;
    size_t PortalCalls;
    const char* Message;  // "" for none
  };
  // A failure from the dark key alone still counts as success. A failure on setting picture-uri
  // shows a message and returns false.
  const Case cases[] = {
      {"the portal first", true, true, 0, 0, 0, true, 1, ""},
      {"the portal refuses", true, false, 0, 0, 0, false, 1, "The desktop did not take the wallpaper.\n\nAccess denied"},
      {"no portal, gsettings", false, true, 0, 0, 0, true, 0, ""},
      {"an older desktop without the dark key", false, true, 0, 0, 1, true, 0, ""},
      {"gsettings refuses", false, true, 0, 1, 0, false, 0, "The desktop did not take the wallpaper."},
      {"neither", false, true, kProgramNotStarted, 0, 0, false, 0,
       "The desktop wallpaper cannot be changed here:\nneither the desktop portal nor gsettings is available."},
  };
  OpenEdited(200, 150);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    dialogs.ClearRecords();
    // The fakes are reset in place, so the address captured by each runner stays valid.
    portal = TFakePortal{};
    portal.Present = c.Portal;
    portal.Accepts = c.PortalAccepts;
    runner = TRecordingRunner{};
    runner.ProbeStatus = c.Probe, runner.SetStatus = c.Set, runner.DarkStatus = c.Dark;
    TWallpaperRoutes r{&portal, runner.Runner()};
    EXPECT_EQ(SetWallpaper(doc, {800, 600}, r), c.Done);
    EXPECT_EQ(portal.Uris.size(), c.PortalCalls);
    // When a portal is present, gsettings must not even be probed, whether the portal accepts or
    // refuses.
    if (c.Portal) {
      EXPECT_TRUE(runner.Runs.empty());
    }
    const auto shown = dialogs.RecordsOf(TDialogKind::MsgBox);
    if (*c.Message) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, c.Message);
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

TEST_F(WallpaperTest, SmallPicturesAreNotWallpaper) {
  // A side of 128 pixels or less is refused before any program runs, while 129x129 is accepted.
  for (const auto& [w, h] : {std::pair{640, 100}, std::pair{128, 500}, std::pair{500, 128}}) {
    OpenEdited(w, h);
    EXPECT_FALSE(SetWallpaper(doc, {1000, 800}, routes)) << w << "x" << h;
  }
  EXPECT_TRUE(runner.Runs.empty());
  EXPECT_TRUE(WallpaperSizeAccepted(129, 129));
}

TEST_F(WallpaperTest, ClearingTakesThePictureAwayThroughGsettingsOnly) {
  TWallpaperRoutes r{&portal, runner.Runner()};
  // Clearing goes through gsettings even with a portal given. It sets empty URIs and the option
  // 'none'.
  ASSERT_TRUE(ClearWallpaper(r));
  const std::string schema = "org.gnome.desktop.background";
  EXPECT_EQ(runner.Runs, (std::vector<Argv>{{"gsettings", "get", schema, "picture-uri"},
                                            {"gsettings", "set", schema, "picture-uri", "''"},
                                            {"gsettings", "set", schema, "picture-options", "'none'"},
                                            {"gsettings", "set", schema, "picture-uri-dark", "''"}}));
  EXPECT_TRUE(portal.Uris.empty());
  // A failing probe means there is no usable route, and the message is the shared no-route text.
  runner.ProbeStatus = 1;
  EXPECT_FALSE(ClearWallpaper(r));
  ASSERT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).size(), 1u);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox)[0].text, kNoWallpaperRoute);
}

TEST(WallpaperUri, EveryUnsafeByteIsEncoded) {
  // Space, apostrophe, backslash and percent become %20, %27, %5C and %25, while the slashes are
  // kept.
  EXPECT_EQ(FileUri("/home/u/a b/it's\\%.bmp"), "file:///home/u/a%20b/it%27s%5C%25.bmp");
}

// ---- File types ----

TEST(FileTypes, SetWritesTheDesktopEntryAndRemoveTakesEveryClaimBack) {
  const fs::path entry = ApplicationsFolder() / kDesktopFileName;
  fs::remove(entry);
  fs::remove(MimeAppsFile());
  TRecordingRunner recorder;
  const TProgramRunner run = recorder.Runner();
  const std::vector<Argv>& runs = recorder.Runs;
  std::string error;
  // MimeTypesOf turns menu labels into MIME types, and each call passes xdg-mime only the types of
  // that call.
  ASSERT_TRUE(SetFileTypes(MimeTypesOf({".JPG (JPEG images)", ".PNG (Portable Network Graphics)"}), run, error)) << error;
  ASSERT_TRUE(SetFileTypes(MimeTypesOf({".TIF (Tagged Image File Format)", ".JPG (JPEG images)"}), run, error));
  EXPECT_EQ(entry, test::TestHome() / "data" / "applications" / "org.kelvra.Kelvra.desktop");
  // After the second call, the MimeType line holds the union of both calls in order, with jpeg
  // listed once.
  EXPECT_EQ(Read(entry),
            "[Desktop Entry]\nType=Application\nName=Kelvra\nGenericName=Picture Viewer\n"
            "Comment=View, edit and organise pictures\nExec=kelvra %f\nIcon=org.kelvra.Kelvra\nTerminal=false\n"
            "Categories=Graphics;Viewer;\nMimeType=image/jpeg;image/png;image/tiff;\n");
  EXPECT_EQ(runs, (std::vector<Argv>{{"xdg-mime", "default", "org.kelvra.Kelvra.desktop", "image/jpeg", "image/png"},
                                     {"xdg-mime", "default", "org.kelvra.Kelvra.desktop", "image/jpeg", "image/tiff"}}));

  // What xdg-mime wrote, with another program's claims beside ours.
  std::ofstream(MimeAppsFile()) << "[Default Applications]\nimage/jpeg=org.kelvra.Kelvra.desktop;\nimage/png=other.desktop;org.kelvra.Kelvra.desktop;\n"
                                   "text/plain=org.kelvra.Kelvra.desktop;\n[Added Associations]\nimage/jpeg=org.kelvra.Kelvra.desktop;gimp.desktop;\n";
  // Removal drops this program from each named type's lines and drops lines left empty. It leaves
  // other programs and text/plain alone.
  ASSERT_TRUE(RemoveFileTypes({"image/jpeg", "image/png"}, error)) << error;
  EXPECT_EQ(DesktopFileMimeTypes(Read(entry)), std::vector<std::string>{"image/tiff"});
  EXPECT_EQ(Read(MimeAppsFile()), "[Default Applications]\nimage/png=other.desktop;\ntext/plain=org.kelvra.Kelvra.desktop;\n"
                                  "[Added Associations]\nimage/jpeg=gimp.desktop;\n");
  // Once the last type is removed, the desktop entry file itself is deleted.
  ASSERT_TRUE(RemoveFileTypes({"image/tiff"}, error)) << error;
  EXPECT_FALSE(fs::exists(entry));
}

TEST(FileTypes, XdgMimeFailureIsSaid) {
  std::string error;
  // kProgramNotStarted from the runner turns into a message naming xdg-mime.
  EXPECT_FALSE(SetFileTypes({"image/png"}, [](const Argv&) { return kProgramNotStarted; }, error));
  EXPECT_EQ(error, "xdg-mime could not be started.");
}

TEST(FileTypes, TheCommandOffersTheListAndDoesOnlyWhatWasKept) {
  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  TRecordingRunner recorder;
  const TProgramRunner run = recorder.Runner();
  const std::vector<Argv>& runs = recorder.Runs;
  // List result 0 with the kept items. Only the BMP label yields xdg-mime types, so .VOV adds
  // nothing to the run.
  dialogs.QueueListResult(0, std::vector<std::string>{".BMP and .DIB (Windows Bitmaps)", ".VOV (Vo Slideshow)"});
  AssociationsCommand(false, run);
  // A list result of -1 cancels the Change command before it runs anything.
  dialogs.QueueListResult(-1);
  AssociationsCommand(true, run);
  const auto lists = dialogs.RecordsOf(TDialogKind::List);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].caption, "Set File Associations");
  EXPECT_EQ(lists[1].caption, "Change File Associations");
  EXPECT_EQ(lists[0].mode, 200);
  EXPECT_EQ(lists[0].helpContext, 888);
  // The offered list has 11 entries and starts with .VOV.
  EXPECT_EQ(lists[0].items.size(), 11u);
  EXPECT_EQ(lists[0].items.front(), ".VOV (Vo Slideshow)");
  EXPECT_EQ(runs, (std::vector<Argv>{{"xdg-mime", "default", "org.kelvra.Kelvra.desktop", "image/bmp", "image/x-bmp",
                                      "image/x-ms-bmp"}}));
}

// A user folder and a system folder of desktop entries, as XDG_DATA_HOME and XDG_DATA_DIRS give them.
std::vector<fs::path> AppFolders() {
  // Entries use CRLF line ends and carry a trailing action section whose Name must not be taken as
  // the program's name.
  const fs::path root = test::MakeTestDir("apps");
  const fs::path user = root / "user", system = root / "system";
  fs::create_directories(user);
  fs::create_directories(system);
  const auto entry = [](const fs::path& file, const std::string& keys) {
    std::ofstream(file) << "[Desktop Entry]\r\nType=Application\r\n" << keys << "\r\n[Desktop Action new]\r\nName=Not this\r\n";
  };
  entry(system / "gimp.desktop", "Name=GIMP\r\nMimeType=image/png;image/jpeg;");
  entry(system / "viewer.desktop", "Name=Another Viewer\r\nNoDisplay=true\r\nMimeType=image/jpeg;");
  entry(system / "old.desktop", "Name=Old\r\nMimeType=image/jpeg;");
  // A user-folder entry with Hidden=true masks the system entry of the same file name.
  entry(user / "old.desktop", "Name=Old\r\nHidden=true\r\nMimeType=image/jpeg;");  // the user hid it
  entry(system / "org.kelvra.Kelvra.desktop", "Name=Kelvra\r\nMimeType=image/jpeg;");
  entry(system / "notes.desktop", "Name=Notes\r\nMimeType=text/plain;");
  // A Type=Link entry claims image/jpeg but is not an application, so it must not be offered.
  std::ofstream(system / "link.desktop") << "[Desktop Entry]\nType=Link\nName=Web\nMimeType=image/jpeg;\n";
  return {user, system};
}

TEST(FileTypes, TheProgramsThatOpenATypeFollowTheDesktopsRules) {
  const std::vector<fs::path> folders = AppFolders();
  // Hidden, Link and this program's own entry are left out. NoDisplay is still offered, and the
  // list is ordered by display name.
  EXPECT_EQ(AppsForTypes({"image/jpeg"}, folders),
            (std::vector<TDesktopApp>{{"viewer.desktop", "Another Viewer"}, {"gimp.desktop", "GIMP"}}));
  // A program matches if it claims any of the given types.
  EXPECT_EQ(AppsForTypes({"image/png", "image/x-png"}, folders), (std::vector<TDesktopApp>{{"gimp.desktop", "GIMP"}}));
  EXPECT_TRUE(AppsForTypes({"image/x-photo-cd"}, folders).empty());
  EXPECT_EQ(SelectAppCaption(".BMP and .DIB (Windows Bitmaps)"), "Select Associated App for BMP file");
}

TEST(FileTypes, ChangeGivesTheKeptTypesToTheChosenProgram) {
  const std::vector<fs::path> folders = AppFolders();
  fs::remove(ApplicationsFolder() / kDesktopFileName);
  std::string error;
  const TProgramRunner ok = [](const Argv&) { return 0; };
  ASSERT_TRUE(SetFileTypes({"image/jpeg", "image/png"}, ok, error)) << error;

  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  TRecordingRunner recorder;
  const TProgramRunner run = recorder.Runner();
  const std::vector<Argv>& runs = recorder.Runs;
  dialogs.QueueListResult(0, std::vector<std::string>{".JPG (JPEG images)", ".PCD (Kodak Photo-CD)"});
  // Index 1 in the program list, ordered by display name, is GIMP.
  dialogs.QueueListResult(1);  // GIMP
  AssociationsCommand(true, run, folders);

  // Only jpeg is handed to GIMP, and the program's own desktop entry keeps png.
  EXPECT_EQ(runs, (std::vector<Argv>{{"xdg-mime", "default", "gimp.desktop", "image/jpeg"}}));
  EXPECT_EQ(DesktopFileMimeTypes(Read(ApplicationsFolder() / kDesktopFileName)), std::vector<std::string>{"image/png"});
  const auto lists = dialogs.RecordsOf(TDialogKind::List);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1].caption, "Select Associated App for JPG file");
  EXPECT_EQ(lists[1].mode, 1);
  EXPECT_EQ(lists[1].items, (std::vector<std::string>{"Another Viewer", "GIMP"}));
  const auto said = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(said.size(), 1u);
  // .PCD has no other program in these folders, so the user is told instead of being shown a list.
  EXPECT_EQ(said[0].text, "No other program on this desktop opens .PCD files.");
}

}  // namespace
}  // namespace kelvra
