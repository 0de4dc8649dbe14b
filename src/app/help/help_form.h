// THelpForm: the help window. Help context n is the page help/<n>.html of the resource
// folder; 0 is the contents page help/index.html.
#pragma once

#include <QUrl>
#include <QWidget>

#include <filesystem>

class QTextBrowser;
class QToolButton;

namespace kelvra {

class THelpForm : public QWidget {
  Q_OBJECT
 public:
  // helpFolder: where the pages are; ResourceFolder()/help by default.
  explicit THelpForm(std::filesystem::path helpFolder = {}, QWidget* parent = nullptr);

  // Shows the page of that context. A context without a page shows the contents with a
  // line saying so; without the contents page, a page saying that help is not installed.
  void ShowContext(int context);
  // The contents page.
  void ShowContents() { ShowContext(0); }

  // The page file of a context (it may not exist).
  std::filesystem::path PagePath(int context) const;

  QTextBrowser* Browser() const { return browser_; }
  QToolButton* BackButton() const { return btnBack_; }
  QToolButton* ForwardButton() const { return btnForward_; }
  QToolButton* ContentsButton() const { return btnContents_; }

 private:
  void LinkClicked(const QUrl& url);
  void UpdateCaption();

  std::filesystem::path helpFolder_;
  QTextBrowser* browser_ = nullptr;
  QToolButton* btnBack_ = nullptr;
  QToolButton* btnForward_ = nullptr;
  QToolButton* btnContents_ = nullptr;
};

// Shows help for a context in the application's one help window, made on first use.
THelpForm* ShowHelpContext(int context);

}  // namespace kelvra
