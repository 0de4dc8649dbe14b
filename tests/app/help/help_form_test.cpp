/*
 * Tests THelpForm, the help window that shows the HTML page for a context number. Pages come from
 * the shipped resource folder or from a folder given to the constructor. A TRecordingDesktop is
 * installed around each test, so links the form passes to the desktop are recorded instead of
 * opened. WritePage and SmallHelp build small folders holding a contents page, a topic page, a
 * text file and outside links. The tests drive the form through ShowContext, clicked anchors and
 * its back, forward and contents buttons. They check the browser's document title, its plain text
 * and the window title.
 */
#include "app/help/help_form.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolButton>

#include <fstream>
#include <vector>

#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/test_util.h"
#include "support/qt_app.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Records files and URLs in call order and always reports success.
class TRecordingDesktop : public IDesktop {
 public:
  bool OpenFile(const fs::path& file) override {
    files.push_back(file);
    return true;
  }
  bool OpenUrl(const std::string& url) override {
    urls.push_back(url);
    return true;
  }
  std::vector<fs::path> files;
  std::vector<std::string> urls;
};

// Writes a minimal UTF-8 page in binary mode so the bytes go out unchanged. The title given here
// is what the browser later reports as documentTitle.
void WritePage(const fs::path& file, const std::string& title, const std::string& body) {
  std::ofstream(file, std::ios::binary) << "<html><head><meta charset=\"utf-8\"><title>" << title
                                        << "</title></head>\n<BODY class=\"x\">" << body << "</BODY></html>";
}

class HelpFormTest : public ::testing::Test {
 protected:
  // Creates the shared Qt application once for the suite, before any widget is built.
  static void SetUpTestSuite() { test::QtApp(); }
  // Installed before each test and removed after it, so a test's recording desktop never outlives
  // that test.
  void SetUp() override { SetDesktop(&desktop_); }
  void TearDown() override { SetDesktop(nullptr); }

  // index.html links to 5.html and outside; 5.html links back and to a page that is not there.
  fs::path SmallHelp() {
    // index.html is the contents page and 5.html is the page for context 5. No 6.html is written,
    // so the link to it leads nowhere.
    const fs::path dir = test::MakeTestDir("help_small");
    WritePage(dir / "index.html", "Contents",
              "<h1>All topics</h1><a href=\"5.html\">five</a> <a href=\"https://example.org/a?b=1\">web</a>"
              " <a href=\"mailto:someone@example.org\">mail</a> <a href=\"notes.txt\">notes</a>");
    WritePage(dir / "5.html", "Topic five", "<p>Five.</p><a href=\"index.html\">up</a> <a href=\"6.html\">six</a>");
    std::ofstream(dir / "notes.txt") << "plain";
    return dir;
  }

  TRecordingDesktop desktop_;
};

// Uses the shipped help. Context 103 has its own page, and 0 gives the contents, whose title
// equals the help window's name, so the name appears alone.
TEST_F(HelpFormTest, ShippedPagesAnswerTheirContexts) {
  THelpForm form;
  form.ShowContext(103);
  EXPECT_EQ(form.Browser()->documentTitle(), "Welcome to Kelvra");
  EXPECT_EQ(form.windowTitle(), "Kelvra 8.9 Help - Welcome to Kelvra");
  EXPECT_TRUE(form.Browser()->toPlainText().contains("Thumbnail slider"));
  form.ShowContext(0);
  EXPECT_EQ(form.Browser()->documentTitle(), "Kelvra 8.9 Help");
  EXPECT_EQ(form.windowTitle(), "Kelvra 8.9 Help");
}

// Each page becomes context 1, 2 and so on in the same folder. The window title adds " - " and the
// page title, trimmed, unless the title is empty or equals the help name. A title that only starts
// with the name is still added.
TEST_F(HelpFormTest, WindowTitleNamesThePageOnce) {
  const auto dir = test::MakeTestDir("help-titles");
  const struct {
    const char* title;
    const char* window;
  } cases[] = {
      {"Kelvra 8.9 Help", "Kelvra 8.9 Help"},
      {"  Kelvra 8.9 Help ", "Kelvra 8.9 Help"},
      {"", "Kelvra 8.9 Help"},
      {"Printing", "Kelvra 8.9 Help - Printing"},
      {"Kelvra 8.9 Help topics", "Kelvra 8.9 Help - Kelvra 8.9 Help topics"},
  };
  int context = 1;
  for (const auto& c : cases) {
    WritePage(dir / (std::to_string(context) + ".html"), c.title, "<p>Page.</p>");
    THelpForm form(dir);
    form.ShowContext(context++);
    EXPECT_EQ(form.windowTitle().toStdString(), c.window) << c.title;
  }
}

// Every shipped page is UTF-8 with a title, and every link between pages reaches a page.
TEST_F(HelpFormTest, ShippedLinksReachTheirPages) {
  const fs::path help = ResourceFolder() / "help";
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(help)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    QFile f(QString::fromStdString(entry.path().string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString text = QString::fromUtf8(bytes);
    // Re-encoding the decoded text gives back the same bytes only when the file was valid UTF-8.
    EXPECT_EQ(text.toUtf8(), bytes) << entry.path() << " is not UTF-8";
    EXPECT_TRUE(text.contains(QRegularExpression("<title>[^<]+</title>"))) << entry.path();
    // Skips any link holding ":" (a scheme) and drops a "#" fragment; what remains must name a
    // file in the help folder.
    const QRegularExpression href("href=\"([^\"#:]+)(#[^\"]*)?\"");
    for (auto it = href.globalMatch(text); it.hasNext();) {
      const std::string target = it.next().captured(1).toStdString();
      EXPECT_TRUE(fs::is_regular_file(help / target)) << entry.path() << " links to " << target;
    }
  }
  EXPECT_GE(pages, 2);
  EXPECT_TRUE(fs::is_regular_file(help / "index.html"));
  EXPECT_TRUE(fs::is_regular_file(help / "103.html"));
}

// An unknown context falls back to the contents page, with a note placed before its text.
TEST_F(HelpFormTest, UnknownContextShowsTheContentsWithANote) {
  THelpForm form(SmallHelp());
  form.ShowContext(9999);
  EXPECT_EQ(form.Browser()->documentTitle(), "Contents");
  const QString text = form.Browser()->toPlainText();
  EXPECT_TRUE(text.startsWith("There is no help page for topic 9999 yet.")) << text.toStdString();
  EXPECT_TRUE(text.contains("All topics"));

  // The contents themselves, and a negative number, carry no note.
  for (int context : {0, -3}) {
    form.ShowContext(context);
    EXPECT_EQ(form.Browser()->documentTitle(), "Contents");
    EXPECT_FALSE(form.Browser()->toPlainText().contains("no help page")) << context;
  }
}

// Emitting anchorClicked stands for a click. Back starts disabled on the first page and becomes
// enabled after 5.html is followed.
TEST_F(HelpFormTest, LinksMoveBetweenPagesWithHistory) {
  THelpForm form(SmallHelp());
  form.ShowContext(0);
  EXPECT_FALSE(form.BackButton()->isEnabled());
  emit form.Browser()->anchorClicked(QUrl("5.html"));
  EXPECT_EQ(form.Browser()->documentTitle(), "Topic five");
  EXPECT_EQ(form.windowTitle(), "Kelvra 8.9 Help - Topic five");
  ASSERT_TRUE(form.BackButton()->isEnabled());

  // A link to a page that is not there leaves the page as it is.
  emit form.Browser()->anchorClicked(QUrl("6.html"));
  EXPECT_EQ(form.Browser()->documentTitle(), "Topic five");

  // The refused 6.html link left no history entry, so one Back returns to the contents and Forward
  // returns to topic five.
  form.BackButton()->click();
  EXPECT_EQ(form.Browser()->documentTitle(), "Contents");
  ASSERT_TRUE(form.ForwardButton()->isEnabled());
  form.ForwardButton()->click();
  EXPECT_EQ(form.Browser()->documentTitle(), "Topic five");
  form.ContentsButton()->click();
  EXPECT_EQ(form.Browser()->documentTitle(), "Contents");
  // Links between help pages never reach the desktop.
  EXPECT_TRUE(desktop_.urls.empty());
  EXPECT_TRUE(desktop_.files.empty());
}

// Web and mail links go to OpenUrl unchanged. A local file that is not HTML goes to OpenFile as a
// path inside the help folder. The shown page does not change.
TEST_F(HelpFormTest, OutsideLinksGoToTheDesktop) {
  const fs::path dir = SmallHelp();
  THelpForm form(dir);
  form.ShowContext(0);
  emit form.Browser()->anchorClicked(QUrl("https://example.org/a?b=1"));
  emit form.Browser()->anchorClicked(QUrl("mailto:someone@example.org"));
  emit form.Browser()->anchorClicked(QUrl("notes.txt"));
  EXPECT_EQ(desktop_.urls, (std::vector<std::string>{"https://example.org/a?b=1", "mailto:someone@example.org"}));
  EXPECT_EQ(desktop_.files, (std::vector<fs::path>{dir / "notes.txt"}));
  EXPECT_EQ(form.Browser()->documentTitle(), "Contents");
}

// KELVRA_RESOURCES points the form at an empty folder. The page path is still worked out, every
// context shows a "Help not installed" page naming the absent help folder, and links go nowhere.
TEST_F(HelpFormTest, MissingHelpFolderSaysSo) {
  const fs::path empty = test::MakeTestDir("help_missing");
  test::TEnvGuard resources("KELVRA_RESOURCES", empty.c_str());
  THelpForm form;
  EXPECT_EQ(form.PagePath(103), empty / "help" / "103.html");
  for (int context : {103, 0}) {
    form.ShowContext(context);
    EXPECT_EQ(form.Browser()->documentTitle(), "Help not installed");
    EXPECT_TRUE(form.Browser()->toPlainText().contains(QString::fromStdString((empty / "help").string())));
  }
  emit form.Browser()->anchorClicked(QUrl("index.html"));
  EXPECT_TRUE(desktop_.urls.empty());
  EXPECT_TRUE(desktop_.files.empty());
}

// ShowHelpContext keeps one window: after the first is closed, the next request returns the same
// pointer, shows it again and loads the new page.
TEST_F(HelpFormTest, OneWindowServesEveryRequest) {
  THelpForm* first = ShowHelpContext(103);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->Browser()->documentTitle(), "Welcome to Kelvra");
  first->close();
  THelpForm* again = ShowHelpContext(0);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->isVisible());
  EXPECT_EQ(again->Browser()->documentTitle(), "Kelvra 8.9 Help");
  again->close();
}

}  // namespace
}  // namespace kelvra
