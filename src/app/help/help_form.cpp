/*
 * Implements the help window: a QTextBrowser showing local HTML pages named by context number,
 * with Back, Forward and Contents buttons. ShowContext picks the page. When that page is missing,
 * it loads the contents page with a "missing" query item, which THelpBrowser::loadResource spots
 * and turns into a note at the top. Automatic link opening is off, so LinkClicked decides where
 * each link goes, and the caption follows the shown document's title. ShowHelpContext keeps one
 * window for the run.
 */
#include "app/help/help_form.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <string>
#include <system_error>

#include "platform/app_info.h"
#include "platform/desktop.h"
#include "platform/folders.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

// The query that asks for the contents page with a note about a missing topic.
constexpr const char* kMissingTopic = "missing";
// The most bytes read from a contents page that gets the missing-topic note.
constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;

// The error_code overload does not throw; any error counts as "not a file".
bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Reads our own pages and puts the note of a missing topic at the top of the contents.
class THelpBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;

  // Only local HTML carrying the "missing" query item is rewritten; all other resources load as
  // usual. For example, index.html?missing=57 gets the note for topic 57, placed just after the
  // '>' of the body tag, or at the very start when there is no body tag.
  QVariant loadResource(int type, const QUrl& name) override {
    const QUrlQuery query(name);
    if (type != QTextDocument::HtmlResource || !name.isLocalFile() || !query.hasQueryItem(kMissingTopic))
      return QTextBrowser::loadResource(type, name);
    QFile file(name.toLocalFile());
    // An unreadable file yields an empty QVariant, so the browser shows nothing.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString html = QString::fromUtf8(file.read(kMaxPageBytes));
    const QString note = QString("<p><i>There is no help page for topic %1 yet.</i></p>")
                             .arg(query.queryItemValue(kMissingTopic).toInt());
    const qsizetype body = html.indexOf("<body", 0, Qt::CaseInsensitive);
    const qsizetype at = body < 0 ? -1 : html.indexOf('>', body);
    html.insert(at < 0 ? 0 : at + 1, note);
    return html;
  }
};

}  // namespace

THelpForm::THelpForm(fs::path helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      helpFolder_(helpFolder.empty() ? ResourceFolder() / "help" : std::move(helpFolder)) {
  setObjectName("HelpForm");
  // Closing this window alone never ends the application.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(680, 540);

  auto tool = [this](const char* name, const QString& caption, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
  };
  btnBack_ = tool("btnBack", "&Back", QStyle::SP_ArrowBack);
  btnForward_ = tool("btnForward", "&Forward", QStyle::SP_ArrowForward);
  btnContents_ = tool("btnContents", "&Contents", QStyle::SP_FileDialogContentsView);
  btnBack_->setEnabled(false);
  btnForward_->setEnabled(false);

  browser_ = new THelpBrowser(this);
  browser_->setObjectName("HelpBrowser");
  // With automatic opening off, each click arrives at LinkClicked through anchorClicked.
  browser_->setOpenLinks(false);
  // Relative images and links in the pages resolve against the help folder.
  browser_->setSearchPaths({QString::fromStdString(helpFolder_.string())});

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  bar->addWidget(btnBack_);
  bar->addWidget(btnForward_);
  bar->addWidget(btnContents_);
  bar->addStretch();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(bar);
  column->addWidget(browser_);

  connect(btnBack_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(btnForward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(btnContents_, &QToolButton::clicked, this, &THelpForm::ShowContents);
  // Back and Forward are enabled only while the browser's history has a page that way.
  connect(browser_, &QTextBrowser::backwardAvailable, btnBack_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, btnForward_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::anchorClicked, this, &THelpForm::LinkClicked);
  connect(browser_, &QTextBrowser::sourceChanged, this, &THelpForm::UpdateCaption);
  UpdateCaption();
}

fs::path THelpForm::PagePath(int context) const {
  // Any context of 0 or below maps to the contents page; 57 maps to 57.html.
  return helpFolder_ / (context > 0 ? std::to_string(context) + ".html" : std::string("index.html"));
}

void THelpForm::ShowContext(int context) {
  const fs::path page = PagePath(context);
  const fs::path contents = PagePath(0);
  if (IsFile(page)) {
    browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
  } else if (IsFile(contents)) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(contents.string()));
    QUrlQuery query;
    // The context travels in the URL so that loadResource can name it in the note.
    query.addQueryItem(kMissingTopic, QString::number(context));
    url.setQuery(query);
    browser_->setSource(url);
  } else {
    browser_->setHtml(QString("<html><head><title>Help not installed</title></head><body>"
                              "<h2>Help not installed</h2><p>The help pages were not found in %1</p>"
                              "</body></html>")
                          .arg(QString::fromStdString(helpFolder_.string()).toHtmlEscaped()));
    // Called directly so the caption takes the inline page's title.
    UpdateCaption();
  }
}

void THelpForm::LinkClicked(const QUrl& url) {
  // Resolved against the shown page, so relative links in the pages work.
  const QUrl target = browser_->source().resolved(url);
  if (!target.isLocalFile()) {
    // Web and mail addresses go to the desktop; anything else (a relative link on the
    // page shown when help is missing) leads nowhere.
    const QString scheme = target.scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp")
      Desktop().OpenUrl(target.toString().toStdString());
    return;
  }
  const fs::path file = target.toLocalFile().toStdString();
  // Links to files that do not exist do nothing.
  if (!IsFile(file)) return;
  const std::string ext = file.extension().string();
  // The comparison is case-sensitive: only lowercase .html and .htm stay in the browser, and every
  // other file goes to the desktop's opener.
  if (ext == ".html" || ext == ".htm")
    browser_->setSource(target);
  else
    Desktop().OpenFile(file);
}

void THelpForm::UpdateCaption() {
  const QString help = QString(kCaption) + " Help";
  const QString title = browser_->documentTitle().trimmed();
  // The contents page is titled like the window itself: say it once.
  setWindowTitle(title.isEmpty() || title == help ? help : help + " - " + title);
}

// QPointer becomes null if the form is deleted, and a new form is then made on the next call.
THelpForm* ShowHelpContext(int context) {
  // One window for the whole run; it hides when closed and is reused.
  static QPointer<THelpForm> form;
  if (!form) form = new THelpForm();
  form->ShowContext(context);
  form->show();
  form->raise();
  form->activateWindow();
  return form;
}

}  // namespace kelvra
