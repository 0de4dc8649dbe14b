/*
 * Checks BuildExceptionReport. It takes an exception message, whether the failure came from
 * decoding, the file involved, whether album or script work is open, and a context line. From
 * these it builds the action, the dialog text, type and buttons, and whether the picture is
 * dropped. The tests cover three paths: picture warnings, the not-played note for media files, and
 * the fatal report.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_exception.h"
#include "platform/dialogs.h"

namespace kelvra {
namespace {

// Each case warns with the message, the file name and its folder, and only decode failures drop
// the picture. The metafile case shows a message that is not about JPEG taking the same path. The
// context argument never shows up in these texts.
TEST(AppException, JpegFailuresWarnAndDropOnlyPicturesThatWouldNotDecode) {
  struct Case { std::string message; bool decode; std::string file; bool drop; };
  const Case cases[] = {
      {"JPEG error #42", true, "/pics/a.jpg", true},
      {"Not a JPEG file: starts with 0x89 0x50", true, "/pics/b.jpg", true},
      {"JPEG error #40", false, "/pics/c.jpg", false},  // a failed encode keeps the picture
      {"metafile unreadable", true, "/pics/d.WMF", true},
  };
  for (const auto& c : cases) {
    const auto r = BuildExceptionReport(c.message, c.decode, c.file, false, "BMP direct load");
    EXPECT_EQ(r.Action, TExceptionAction::PictureWarning) << c.message;
    EXPECT_EQ(r.DropPicture, c.drop) << c.message;
    const std::filesystem::path f(c.file);
    // Location is the parent path, so /pics/a.jpg gives Filename:a.jpg and Location:/pics.
    EXPECT_EQ(r.Text, c.message + "\nFilename:" + f.filename().string() + "\nLocation:/pics");
    EXPECT_EQ(r.DlgType, mtWarning);
    EXPECT_EQ(r.Buttons, mbOK);
  }
}

// An unspecified error from a file with a media extension becomes a NotPlayable note naming that
// file; for any other file the text stays empty. The picture is dropped either way.
TEST(AppException, UnspecifiedErrorNamesMediaFilesOnly) {
  auto media = BuildExceptionReport("unspecified error", false, "/m/song.mp3", false, "");
  EXPECT_EQ(media.Action, TExceptionAction::NotPlayable);
  EXPECT_TRUE(media.DropPicture);
  EXPECT_EQ(media.Text,
            "song.mp3 could not be played.\nAn updated CODEC may be required or file is corrupted; see FAQ.");
  // ".M" is not a media extension even though ".MP3" starts with it.
  for (const char* other : {"/m/pic.png", "/m/x.m", "/m/y.MP"}) {
    const auto r = BuildExceptionReport("unspecified error", false, other, false, "");
    EXPECT_TRUE(r.Text.empty()) << other;
    EXPECT_TRUE(r.DropPicture);
  }
}

// The fatal text puts the context line before the message. With work open, a paragraph about
// saving is inserted, and Ignore is added and made the default button.
TEST(AppException, FatalReportCarriesTheContextAndOffersIgnoreWhenWorkIsOpen) {
  const auto plain = BuildExceptionReport("Access violation", false, "/p/a.png", false, "UndoBitmap error.");
  EXPECT_EQ(plain.Action, TExceptionAction::Fatal);
  EXPECT_EQ(plain.Text, "Unexpected exception.  Please report following error.\nUndoBitmap error.\nAccess violation");
  EXPECT_EQ(plain.DlgType, mtError);
  EXPECT_EQ(plain.Buttons, mbOK);

  const auto open = BuildExceptionReport("Access violation", false, "/p/a.png", true, "PCX backup error.");
  EXPECT_EQ(open.Text,
            "Unexpected exception.  Please report following error.\n\n"
            "Click [Ignore] button to exit this dialog and save\n"
            "changes to your Slide Album or Lab Script commands.\n"
            "After saving, close then reactivate application.\n\n"
            "PCX backup error.\nAccess violation");
  EXPECT_EQ(open.Buttons, mbOK | mbIgnore);
  EXPECT_EQ(open.DefaultButton, ButtonIndex(mbIgnore));
}

}  // namespace
}  // namespace kelvra
