/*
 * Tests the picture-saving path: the table of save entries and their filter indices, the forced
 * extension, the disk-space refusal, the all-or-nothing write, JPEG comments taken from a Lab
 * script, and the Save As and script SAVE commands. Most tests build a picture in memory with
 * Picture, write it as a BMP and open it into a TPictureDocument. They then save through
 * SavePictureAs, SaveAsCommand or ScriptSaveCommand and inspect the written bytes, the document's
 * name and modified flag, and the message boxes recorded by the fixture's scripted dialogs.
 * Answers to those boxes and to the save dialog must be queued before the call that asks for them.
 */
#include "viewer/picture_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "imaging/codecs/codec_registry.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/jpeg/jpeg_comment.h"
#include "imaging/jpeg/jpeg_settings.h"
#include "imaging/png_tiff/png_tiff_fixtures.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// A 24-bit picture with a different colour in every pixel, or a 1-bit one.
TBitmap Picture(int w, int h, TPixelFormat format = pf24bit) {
  // The gradient is always drawn at 24 bits and converted afterwards, so a 1-bit picture comes
  // from the same pixels. For pixel (10,4) the bytes are 70, 20 and 14; the casts wrap, so x = 40
  // gives 280, stored as 24.
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 7), p[1] = static_cast<uint8_t>(y * 5), p[2] = static_cast<uint8_t>(x + y);
    }
  if (format != pf24bit) b.SetPixelFormat(format);
  return b;
}

// Returns the bare names of a folder's direct entries, without recursing, so a test can show that
// no temporary file was left beside the target.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The text of the comment segment that follows APP0, or nothing.
std::optional<std::string> CommentAfterApp0(const std::vector<uint8_t>& jpeg) {
  if (jpeg.size() < 6) return std::nullopt;
  // APP0 is taken to start right after the two SOI bytes, and its length field at bytes 4-5 counts
  // itself, so the next marker sits at 4 + length; a length of 16 puts the comment marker at 20.
  const size_t com = 4 + (size_t{jpeg[4]} << 8 | jpeg[5]);
  if (com + 4 > jpeg.size() || jpeg[com] != 0xFF || jpeg[com + 1] != 0xFE) return std::nullopt;
  // The comment's length also counts its own two bytes, so the text runs from com + 4 to com + 2 +
  // length, which is length − 2 bytes.
  const size_t length = size_t{jpeg[com + 2]} << 8 | jpeg[com + 3];
  return std::string(jpeg.begin() + static_cast<long>(com) + 4, jpeg.begin() + static_cast<long>(com + 2 + length));
}

class PictureSave : public ::testing::Test {
 protected:
  // Readers are registered before every test so that Open and doc.Open can decode the BMP written
  // for them.
  void SetUp() override { InitPictureReaders(); }

  // Writes the picture as a BMP file and opens it, so the document has a file.
  void Open(const TBitmap& b, const std::string& name = "pic.bmp") {
    // The ASSERT only leaves this helper on failure; the calling test goes on, but with no file
    // open.
    SavePictureFile(dir / name, b, "BMP");
    ASSERT_TRUE(doc.Open((dir / name).string(), {}).ok());
  }

  // Each fixture gets its own folder. dialogsScope is declared after dialogs, so it is built after
  // it and destroyed before it.
  const fs::path dir = test::MakeTestDir("save");
  TScriptedDialogs dialogs;
  TDialogsScope dialogsScope{dialogs};
  TPictureDocument doc;
};

// Every entry writes its format with its options: the file's own header says so.
TEST_F(PictureSave, EachEntryWritesItsFormatWithItsOptions) {
  struct Case {
    int format;
    bool oneBit;
    const char* ext;
    std::vector<uint8_t> magic;
    int tiffCompression;  // tag 259, or 0
    int jpegDepth;        // 8 grey, 24 colour, or 0
  };
  const Case cases[] = {
      {1, false, "bmp", {'B', 'M'}, 0, 0},
      {2, false, "pcx", {0x0A}, 0, 0},
      {3, false, "png", {0x89, 'P', 'N', 'G'}, 0, 0},
      {4, false, "jpg", {0xFF, 0xD8}, 0, 8},
      {5, false, "jpg", {0xFF, 0xD8}, 0, 24},
      {6, false, "tga", {0, 0, 2}, 0, 0},  // no ID, no colour map, true colour
      {7, false, "tif", {'I', 'I', 42, 0}, 1, 0},
      {8, false, "tif", {'I', 'I', 42, 0}, 32946, 0},
      {9, false, "tif", {'I', 'I', 42, 0}, 8, 0},
      {10, true, "tif", {'I', 'I', 42, 0}, 3, 0},
      {11, true, "tif", {'I', 'I', 42, 0}, 4, 0},
      {12, true, "tif", {'I', 'I', 42, 0}, 32773, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // A fresh document per case keeps one save from renaming the source used by the next case.
    TPictureDocument d;
    SavePictureFile(dir / "src.bmp", Picture(24, 16, c.oneBit ? pf1bit : pf24bit), "BMP");
    ASSERT_TRUE(d.Open((dir / "src.bmp").string(), {}).ok());
    // The depth passed matches the source picture, because entries 10 to 12 are only found for
    // 1-bit pictures.
    const TSaveFormat* f = FindSaveFormat(c.format, c.oneBit ? 1 : 24);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Extension, std::string(c.ext));
    TSaveRequest r;
    r.Target = dir / ("out" + std::to_string(c.format) + "." + c.ext);
    r.Format = c.format;
    // Progressive is set for every entry but is checked only for the JPEG and PNG cases.
    r.Progressive = true;
    ASSERT_EQ(SavePictureAs(d, r), TSaveOutcome::Saved);
    const std::vector<uint8_t> bytes = ReadWholeFile(r.Target);
    ASSERT_GE(bytes.size(), c.magic.size());
    EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), bytes.begin()));
    if (c.tiffCompression) {
      EXPECT_EQ(test::ReadTiffTags(bytes).compression, c.tiffCompression);
    }
    if (c.jpegDepth) {
      const TJpegHeader h = ReadJpegHeaderBytes(bytes);
      EXPECT_EQ(h.Depth, c.jpegDepth);
      EXPECT_TRUE(h.Progressive);
    }
    if (c.format == 3) {
      // Byte 28 is the IHDR interlace byte: 8 bytes of signature, 8 of chunk length and type, then
      // 12 bytes of width, height, depth, colour type, compression and filter.
      EXPECT_EQ(bytes.at(28), 1);  // Adam7 from the progressive box
      // zlib level 5: the stream header's level bits say "fast" (1).
      const auto idat = std::search(bytes.begin(), bytes.end(), std::begin("IDAT"), std::end("IDAT") - 1);
      ASSERT_NE(idat, bytes.end());
      // Four bytes past the chunk type comes the zlib CMF byte, whose low nibble is the
      // compression method.
      EXPECT_EQ(*(idat + 4) & 0x0F, 8);  // deflate
      // The next byte is FLG, and its top two bits hold the level class.
      EXPECT_EQ(*(idat + 5) >> 6, 1);
    }
    if (c.format == 6) {
      // In the TGA header, bytes 8-17 describe the image, and byte 16 among them is the pixel
      // depth.
      EXPECT_EQ(bytes.at(16), 24);  // bits per pixel
    }
  }
}

TEST_F(PictureSave, OneBitPicturesAreOfferedTwelveEntriesOthersNine) {
  struct Case {
    int depth;
    size_t count;
    int remembered, shown;  // a remembered entry the picture lacks falls back to the first
  } const cases[] = {{1, 12, 11, 11}, {4, 9, 11, 1}, {8, 9, 9, 9}, {24, 9, 12, 1}, {24, 9, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    EXPECT_EQ(SaveFormatsFor(c.depth).size(), c.count);
    EXPECT_EQ(SaveFilterIndex(c.remembered, c.depth), c.shown);
  }
  // Position i of the table holds Index i + 1, which is why the later tests pick an entry as
  // SaveFormats()[format − 1].
  for (int i = 0; i < 12; ++i) EXPECT_EQ(SaveFormats()[static_cast<size_t>(i)].Index, i + 1);
}

TEST_F(PictureSave, TheFileAlwaysGetsTheEntrysExtension) {
  struct Case {
    const char* typed;
    int format;
    const char* written;
  } const cases[] = {
      {"photo.jpeg", 5, "photo.jpg"},   {"out.TIF", 1, "out.bmp"},      {"photo.JPG", 5, "photo.JPG"},
      {"name", 3, "name.png"},          {"name.", 7, "name.tif"},       {"a.b.tif", 8, "a.b.tif"},
      {"v1.2/scan", 6, "v1.2/scan.tga"}, {"gray.jpg", 4, "gray.jpg"},
  };
  // The cases show a different extension replaced (jpeg → jpg, TIF → bmp), one that matches only
  // in letter case kept as typed, a missing or bare-dot extension appended, and only the last dot
  // of the file name counted, so the dot in the folder v1.2 is ignored.
  for (const auto& c : cases)
    EXPECT_EQ(ForceSaveExtension(c.typed, SaveFormats()[static_cast<size_t>(c.format - 1)]), fs::path(c.written))
        << c.typed;
}

// The cases show that the sizes in the text are whole KiB: 2998272 / 1024 = 2928 and 102400 / 1024
// = 100. A free size of 0 skips the check, and equal sizes pass. The 5 GiB cases exceed 32 bits,
// so both the comparison and the Kb figures need 64-bit values.
TEST_F(PictureSave, TheDiskCheckComparesWholeSizes) {
  constexpr uint64_t GiB = uint64_t{1} << 30;
  struct Case {
    uint64_t needed, free;
    const char* refusal;  // nullptr: the save goes on
  } const cases[] = {
      {2998272, 102400, "Insufficient disk space.\nReq.: 2928 Kb\nFree: 100 Kb\n\nSave operation failed."},
      {2998272, 0, nullptr},  // unknown: no check
      {2998272, 2998272, nullptr},
      {5 * GiB, 4 * GiB + GiB / 2, "Insufficient disk space.\nReq.: 5242880 Kb\nFree: 4718592 Kb\n\nSave operation failed."},
      {5 * GiB, 6 * GiB, nullptr},
  };
  for (const auto& c : cases) {
    const auto r = DiskSpaceRefusal(c.needed, c.free);
    EXPECT_EQ(r.has_value(), c.refusal != nullptr) << c.needed << " " << c.free;
    if (r && c.refusal) {
      EXPECT_EQ(*r, c.refusal);
    }
  }
}

TEST_F(PictureSave, TooLittleRoomWritesNothingAndChangesNothing) {
  // The expected text's 2928 Kb is the room the save asks for with this 1000×1000 picture; the
  // hook's 100 KiB is below it.
  Open(Picture(1000, 1000));
  // The rotation marks the document modified, so the test can show that a refused save keeps that
  // flag.
  ASSERT_TRUE(doc.Rotate(18000, false));
  const std::string before = doc.CurrentFile();
  TSaveRequest r;
  r.Target = dir / "big.jpg";
  // The FreeSpace hook replaces the real disk query, and it must be asked about the target's
  // folder, not the file.
  r.FreeSpace = [&](const fs::path& folder) {
    EXPECT_EQ(folder, dir);
    return uint64_t{100} * 1024;
  };
  EXPECT_EQ(SavePictureAs(doc, r), TSaveOutcome::NoSpace);
  EXPECT_FALSE(fs::exists(r.Target));
  EXPECT_EQ(doc.CurrentFile(), before);
  EXPECT_TRUE(doc.Modified());
  const auto shown = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Insufficient disk space.\nReq.: 2928 Kb\nFree: 100 Kb\n\nSave operation failed.");
  EXPECT_EQ(shown[0].dlgType, mtWarning);
  EXPECT_EQ(shown[0].buttons, mbOK);
}

// A save that cannot be written leaves the old file byte for byte, no stray file beside
// it, and the picture with its old name, still modified. write runs the save in its
// circumstances.
void ExpectFailedSaveChangesNothing(TPictureDocument& doc, TScriptedDialogs& dialogs, const fs::path& folder,
                                    const std::function<TSaveOutcome(const TSaveRequest&, std::string&)>& write) {
  // The target already holds 12 known bytes, and the flip marks the picture modified, so both can
  // be compared after the failed save.
  const fs::path target = folder / "keep.bmp";
  WriteFileAtomically(target, std::string_view("old contents"));
  ASSERT_TRUE(doc.Flip(true));
  const std::string before = doc.CurrentFile();
  // Earlier message boxes are cleared so only the one from this save is counted.
  dialogs.ClearRecords();
  TSaveRequest r;
  r.Target = target;
  r.Format = 1;
  std::string why;
  EXPECT_EQ(write(r, why), TSaveOutcome::Failed);
  // The reason handed back must name the target path.
  EXPECT_NE(why.find(target.string()), std::string::npos) << why;
  EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
  // Only keep.bmp may remain: a half-written temporary file beside it would fail here.
  EXPECT_EQ(Names(folder), std::set<std::string>{"keep.bmp"});
  EXPECT_EQ(doc.CurrentFile(), before);
  EXPECT_TRUE(doc.Modified());
  const auto shown = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Write failure.\nSave Format=1\n" + target.string());
  EXPECT_EQ(shown[0].dlgType, mtError);
  EXPECT_EQ(shown[0].buttons, mbOK);
}

TEST_F(PictureSave, AWriteThatStopsHalfWayChangesNothing) {
  Open(Picture(300, 200));
  const fs::path folder = test::MakeTestDir("save-half");
  ExpectFailedSaveChangesNothing(doc, dialogs, folder, [&](const TSaveRequest& r, std::string& why) {
    // The BMP is 180054 bytes; the file size limit stops it at 64 KiB.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 65536;
    setrlimit(RLIMIT_FSIZE, &small);
    const TSaveOutcome outcome = SavePictureAs(doc, r, &why);
    // The old limit is restored before returning, so later writes in the test are not cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    return outcome;
  });
}

TEST_F(PictureSave, AReadOnlyFolderChangesNothing) {
  // A root process can still write into a folder without write permission, so the failure could
  // not happen there.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the half-way failure covers this road";
  Open(Picture(30, 20));
  const fs::path folder = test::MakeTestDir("save-read-only");
  ExpectFailedSaveChangesNothing(doc, dialogs, folder, [&](const TSaveRequest& r, std::string& why) {
    // Without write permission no file can be created in the folder; permission is given back
    // afterwards so the folder can be written again.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const TSaveOutcome outcome = SavePictureAs(doc, r, &why);
    fs::permissions(folder, fs::perms::owner_all);
    return outcome;
  });
}

TEST_F(PictureSave, ASavedPictureIsThatFileUnmodifiedUnlessALabScriptSavedIt) {
  // Both passes reuse the fixture's document; Open reopens pic.bmp each time, and the flip marks
  // it modified again.
  for (const bool fromLab : {false, true}) {
    SCOPED_TRACE(fromLab);
    Open(Picture(40, 30));
    ASSERT_TRUE(doc.Flip(false));
    TSaveRequest r;
    r.Target = dir / "saved.png";
    r.Format = 3;
    r.FromLab = fromLab;
    ASSERT_EQ(SavePictureAs(doc, r), TSaveOutcome::Saved);
    EXPECT_FALSE(doc.Modified());
    // A plain save renames the document to the target, while a Lab save keeps pic.bmp as its name;
    // both clear the modified flag.
    EXPECT_EQ(doc.CurrentFile(), fromLab ? (dir / "pic.bmp").string() : r.Target.string());
    EXPECT_EQ(doc.StatusText(), "Ready.");
  }
}

TEST_F(PictureSave, TheGreyEntryReducesACopyNotTheShownPicture) {
  Open(Picture(64, 48));
  // The pixels are copied before the save, so the comparison below can show that the shown bitmap
  // was not reduced to grey.
  const TBitmap before = [&] {
    TBitmap b;
    b.Assign(doc.Bitmap());
    return b;
  }();
  TSaveRequest r;
  r.Target = dir / "grey.jpg";
  r.Format = 4;
  ASSERT_EQ(SavePictureAs(doc, r), TSaveOutcome::Saved);
  EXPECT_EQ(doc.PictureDepth(), 24);
  // The document stays at 24 bits with the same bytes, while the file's header reports 8, so only
  // a copy was reduced.
  EXPECT_TRUE(std::equal(before.Store().Data.begin(), before.Store().Data.end(), doc.Bitmap().Store().Data.begin()));
  EXPECT_EQ(ReadJpegHeaderBytes(ReadWholeFile(r.Target)).Depth, 8);
}

TEST_F(PictureSave, JpegEntriesCarryTheLabScriptAsTheirComment) {
  const std::string heading = "Encoder: Kelvra 8.9 (https://www.kelvra.org/)\n\nLab Commands:\n\n";
  // A script this long is not written itself; the comment becomes kLongCommentText instead.
  const std::string longScript(32001, 'A');
  struct Case {
    const char* name;
    std::optional<std::string> script;  // nothing: no Lab editor
    int format;
    std::optional<std::string> comment;
  } const cases[] = {
      {"script", "AUTO_GAMMA\r\nROTATE=90", 5, heading + "AUTO_GAMMA\r\nROTATE=90"},
      {"grey", "NEGATIVE", 4, heading + "NEGATIVE"},
      {"too long", longScript, 5, std::string(kLongCommentText)},
      {"empty script", "", 5, std::nullopt},
      {"no editor", std::nullopt, 5, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPictureDocument d;
    SavePictureFile(dir / "src.bmp", Picture(16, 16), "BMP");
    ASSERT_TRUE(d.Open((dir / "src.bmp").string(), {}).ok());
    // Without this hook the document has no script source, which is the "no editor" case.
    if (c.script) d.LabCommentScript = [s = *c.script] { return s; };
    TSaveRequest r;
    r.Target = dir / "c.jpg";
    r.Format = c.format;
    // The comment is built from the document before the save. An empty script and a missing editor
    // both leave the JPEG with no comment segment, so CommentAfterApp0 returns nothing.
    r.Comment = DocumentJpegComment(d);
    ASSERT_EQ(SavePictureAs(d, r), TSaveOutcome::Saved);
    EXPECT_EQ(CommentAfterApp0(ReadWholeFile(r.Target)), c.comment);
  }
}

// ---- The "&Save as" command ----

// The window's part, scripted: dialog answers are queued, every request recorded.
class TScriptedSaveHost : public ISaveHost {
 public:
  // Every request is recorded, and the front answer is removed from the queue. With the queue
  // empty, a default-constructed answer comes back, which the tests below treat as a cancelled
  // dialog.
  TSaveDialogAnswer RunSaveDialog(const TSaveDialogRequest& request) override {
    Requests.push_back(request);
    if (Answers.empty()) return {};
    TSaveDialogAnswer a = Answers.front();
    Answers.erase(Answers.begin());
    return a;
  }
  void OpenCompressionDialog() override { ++CompressionDialogs; }
  void AddRecentFolder(const std::string& folder) override { RecentFolders.push_back(folder); }
  std::string BookmarkEditText() const override { return BookmarkEdit; }
  void PictureSaved(const std::string& path) override { Saved.push_back(path); }

  std::vector<TSaveDialogAnswer> Answers;
  std::vector<TSaveDialogRequest> Requests;
  std::vector<std::string> RecentFolders, Saved;
  std::string BookmarkEdit;
  int CompressionDialogs = 0;
};

// Builds an answer that saves to path with the given filter entry and compression; compression is
// 40 unless given.
TSaveDialogAnswer SaveAnswer(const fs::path& path, int index, int32_t compression = 40) {
  TSaveDialogAnswer a;
  a.Action = TSaveDialogAction::Save;
  a.Path = path.string();
  a.FilterIndex = index;
  a.Compression = compression;
  return a;
}

TEST_F(PictureSave, SaveAsPreparesTheDialogForcesTheExtensionAndFollowsTheNewFile) {
  Open(Picture(40, 30), "holiday.bmp");
  TSaveState state;
  // The remembered entry 11 is not offered at 24 bits, so the dialog falls back to entry 1. The
  // remembered folder does not exist, so the dialog starts in the bookmark file's folder.
  state.FilterIndex = 11;  // not offered for 24 bits
  state.SaveFolder = (dir / "gone").string();
  TScriptedSaveHost host;
  host.BookmarkEdit = (dir / "holiday.bmp").string();
  // A name typed as photo.jpeg with entry 5 is written as photo.jpg. The answer's compression of
  // 77 ends up in JpegWizard(), while the dialog itself was shown the default.
  host.Answers = {SaveAnswer(dir / "photo.jpeg", 5, 77)};
  ASSERT_TRUE(SaveAsCommand(doc, state, host));

  ASSERT_EQ(host.Requests.size(), 1u);
  const TSaveDialogRequest& q = host.Requests[0];
  EXPECT_EQ(q.Title, "Save Image As");
  EXPECT_EQ(q.Formats.size(), 9u);
  EXPECT_EQ(q.FilterIndex, 1);
  EXPECT_EQ(q.FileName, "holiday");
  EXPECT_EQ(q.Folder, dir.string());  // the remembered folder is gone: the bookmark's
  EXPECT_EQ(q.Compression, kJpegSettingDefault);
  EXPECT_EQ(q.HelpContext, 115);

  const fs::path written = dir / "photo.jpg";
  EXPECT_TRUE(fs::exists(written));
  EXPECT_FALSE(fs::exists(dir / "photo.jpeg"));
  EXPECT_EQ(host.Saved, std::vector<std::string>{written.string()});
  EXPECT_EQ(host.RecentFolders, std::vector<std::string>{dir.string()});
  EXPECT_EQ(doc.CurrentFile(), written.string());
  EXPECT_EQ(state.SaveFolder, dir.string());
  EXPECT_EQ(state.FilterIndex, 5);
  EXPECT_EQ(JpegWizard().CompressionSetting, 77);
}

TEST_F(PictureSave, ALabScriptsSaveProposesTheSuffixAndKeepsTheNameAndFolder) {
  Open(Picture(20, 10), "scan.bmp");
  TSaveState state;
  state.SaveFolder = dir.string();
  const fs::path other = test::MakeTestDir("save-lab");
  TScriptedSaveHost host;
  // The dialog proposes the file name with the suffix. The file is written into another folder,
  // but the document's name, the remembered folder and the PictureSaved call are all left alone.
  host.Answers = {SaveAnswer(other / "scan_b", 3)};
  TSaveAsCall call;
  call.FromLab = true;
  call.NameSuffix = "_b";
  ASSERT_TRUE(SaveAsCommand(doc, state, host, call));
  EXPECT_EQ(host.Requests.at(0).FileName, "scan_b");
  EXPECT_TRUE(fs::exists(other / "scan_b.png"));
  EXPECT_EQ(doc.CurrentFile(), (dir / "scan.bmp").string());
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(state.SaveFolder, dir.string());
  EXPECT_TRUE(host.Saved.empty());
}

// A script's first SAVE in the window shows the dialog; later ones take its folder and
// entry without it, and replace an existing file only after Yes.
TEST_F(PictureSave, AScriptsLaterSavesTakeTheFirstChoiceWithoutADialog) {
  Open(Picture(20, 10), "scan.bmp");
  TSaveState state;
  const fs::path other = test::MakeTestDir("save-lab-again");
  TScriptedSaveHost host;
  host.Answers = {SaveAnswer(other / "scan_a", 3)};
  fs::path written;
  std::string error;
  // The true flag marks the script's first SAVE, which shows the dialog and remembers its folder
  // and entry.
  ASSERT_TRUE(ScriptSaveCommand(doc, state, host, "_a", true, written, error));
  EXPECT_EQ(written, other / "scan_a.png");
  // The later SAVE writes into the first choice's folder with entry 3 and never calls the dialog,
  // as the request count of 1 below shows.
  ASSERT_TRUE(ScriptSaveCommand(doc, state, host, "_b", false, written, error));
  EXPECT_EQ(written, other / "scan_b.png");
  EXPECT_EQ(host.Requests.size(), 1u);
  EXPECT_EQ(Names(other), (std::set<std::string>{"scan_a.png", "scan_b.png"}));
  EXPECT_EQ(doc.CurrentFile(), (dir / "scan.bmp").string());

  const auto before = ReadWholeFile(other / "scan_b.png");
  // The flip makes the next save write different bytes, so the test can tell whether scan_b.png
  // was replaced.
  ASSERT_TRUE(doc.Apply(MakeCall("FlipVertical"), "Flip"));
  dialogs.QueueMsgBoxResult(mrNo);
  EXPECT_FALSE(ScriptSaveCommand(doc, state, host, "_b", false, written, error));
  EXPECT_EQ(ReadWholeFile(other / "scan_b.png"), before);
  dialogs.QueueMsgBoxResult(mrYes);
  EXPECT_TRUE(ScriptSaveCommand(doc, state, host, "_b", false, written, error));
  EXPECT_NE(ReadWholeFile(other / "scan_b.png"), before);

  // A cancelled first save writes nothing.
  TSaveState fresh;
  // A fresh state shows the dialog again. The host's answer queue is empty, so the dialog is
  // cancelled and nothing is written.
  EXPECT_FALSE(ScriptSaveCommand(doc, fresh, host, "_c", true, written, error));
  EXPECT_FALSE(fs::exists(other / "scan_c.png"));
}

TEST_F(PictureSave, AnExistingFileIsReplacedOnlyAfterYes) {
  struct Case {
    int answer;
    size_t dialogs;  // No shows the dialog again
    bool replaced;
  } const cases[] = {{mrYes, 1, true}, {mrNo, 2, false}, {mrCancel, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const fs::path target = dir / "taken.bmp";
    WriteFileAtomically(target, std::string_view("old contents"));
    Open(Picture(8, 8));
    TSaveState state;
    TScriptedSaveHost host;
    // "taken" with entry 1 becomes taken.bmp, the file written just above, so the overwrite
    // question is asked.
    host.Answers = {SaveAnswer(dir / "taken", 1)};
    dialogs.ClearRecords();
    dialogs.QueueMsgBoxResult(c.answer);
    EXPECT_EQ(SaveAsCommand(doc, state, host), c.replaced);
    EXPECT_EQ(host.Requests.size(), c.dialogs);
    if (c.dialogs == 2) {
      EXPECT_EQ(host.Requests[1].FileName, "taken");
    }
    const auto asked = dialogs.RecordsOf(TDialogKind::MsgBox);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Overwrite existing file");
    EXPECT_EQ(asked[0].text, target.string() + " exists.");
    EXPECT_EQ(asked[0].buttons, mbYes | mbNo | mbCancel);
    EXPECT_EQ(asked[0].defaultButton, ButtonIndex(mbCancel));
    // The old contents are 12 bytes, so an unchanged size means the file was not replaced.
    EXPECT_EQ(ReadWholeFile(target).size() == 12, !c.replaced);
    EXPECT_EQ(doc.CurrentFile(), c.replaced ? target.string() : (dir / "pic.bmp").string());
  }
}

TEST_F(PictureSave, TheWizardEndsTheSaveAndRecentShowsTheRecentFolder) {
  Open(Picture(8, 8));
  TSaveState state;
  TScriptedSaveHost host;
  TSaveDialogAnswer recent, wizard;
  recent.Action = TSaveDialogAction::Recent;
  wizard.Action = TSaveDialogAction::Wizard;
  // Recent shows the dialog again, opened in the recent folder, which by then exists. Wizard opens
  // the compression dialog once and ends the command without writing anything.
  host.Answers = {recent, wizard};
  EXPECT_FALSE(SaveAsCommand(doc, state, host));
  ASSERT_EQ(host.Requests.size(), 2u);
  EXPECT_EQ(host.Requests[1].Folder, RecentFolder().string());
  EXPECT_TRUE(fs::is_directory(RecentFolder()));
  EXPECT_EQ(host.CompressionDialogs, 1);
  EXPECT_EQ(Names(dir), std::set<std::string>{"pic.bmp"});
}

TEST_F(PictureSave, TheFirstFolderIsTheFirstOfThreeThatExists) {
  const std::string program = ProgramFolder().string();
  const std::string edit = (dir / "x.jpg").string();
  struct Case {
    std::string saveFolder, bookmarkEdit, expected;
  } const cases[] = {
      {dir.string(), edit, dir.string()},
      {(dir / "gone").string(), edit, dir.string()},
      {"", edit, dir.string()},
      {(dir / "gone").string(), (dir / "gone" / "x.jpg").string(), program},
      {"", "", program},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InitialSaveFolder(c.saveFolder, c.bookmarkEdit, program), c.expected) << c.saveFolder << " " << c.bookmarkEdit;
}

TEST_F(PictureSave, TheAdobeTiffNoteShowsUntilItsBoxIsTicked) {
  TSaveState state;
  // Entry 8 only returns its extension and shows no note.
  EXPECT_EQ(SaveDialogTypeChange(state, 8), "tif");
  EXPECT_TRUE(dialogs.RecordsOf(TDialogKind::MsgBox).empty());
  dialogs.QueueMsgBoxResult(mrOk);
  // The tick comes back OR-ed into the box's result. The note shows for each choice of entry 9
  // until the tick, which sets TiffNoteSilenced in the state, so the third choice is silent.
  dialogs.QueueMsgBoxResult(mrOk | kCheckBoxTicked);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SaveDialogTypeChange(state, 9), "tif");
  const auto notes = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(notes.size(), 2u);  // the third choice after the tick is silent
  EXPECT_EQ(notes[0].text, std::string(kTiffAdobeNote));
  EXPECT_EQ(notes[0].checkText, "Ignore this dialog (for experts).");
  EXPECT_EQ(notes[0].dlgType, mtInformation);
  EXPECT_TRUE(state.TiffNoteSilenced);
  EXPECT_EQ(SaveDialogTypeChange(state, 4), "jpg");
}

}  // namespace
}  // namespace kelvra
