// The viewer's "E&XIF/ Comments": the "JPEG Text" window, made on first use and then
// only shown, with the viewer's file dialog lent to it.
#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QUrl>

#include <filesystem>

#include "imaging/jpeg/ui/comment_form.h"
#include "platform/folders.h"
#include "viewer/picture_loader.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace fs = std::filesystem;

void TWebForm::ConnectExifCommands() {
  connect(Item("mnuJpegText"), &QAction::triggered, this, [this] { mnuJpegTextClick(); });
}

// The window is built once with this form as its parent. Later calls return the same pointer, so
// the hooks below are set only once.
TCommentForm* TWebForm::CommentForm() {
  if (commentForm_ != nullptr) return commentForm_;
  commentForm_ = new TCommentForm(this);
  commentForm_->setWindowFlag(Qt::Window);
  const QRect screen = AvailableGeometry();
  // Stored bounds are relative to the available screen's origin. The origin is added here, and
  // width is Right minus Left.
  const TWindowBounds b = CommentFormBounds(settings_.CommentBounds, screen.width(), screen.height());
  commentForm_->setGeometry(screen.x() + b.Left, screen.y() + b.Top, b.Right - b.Left, b.Bottom - b.Top);
  commentForm_->HelpHandler = [this](int context) { ShowHelp(context); };
  // On close, the bounds are converted back using the screen captured at creation. QRect right()
  // and bottom() are inclusive, so +1 makes them exclusive edges again.
  commentForm_->BoundsClosed = [this, screen](const QRect& r) {
    settings_.CommentBounds = {r.left() - screen.x(), r.top() - screen.y(), r.right() + 1 - screen.x(),
                               r.bottom() + 1 - screen.y()};
  };
  // While the text window is active, the File and View menus and the shortcuts are off. They come
  // back when it loses activation.
  commentForm_->ActivationChanged = [this](bool active) {
    Menu("mnuFile")->setEnabled(!active);
    Menu("mnuView")->setEnabled(!active);
    active ? ShortCuts_Disable() : ShortCuts_Enable();
  };
  TJpegTextCommands& commands = commentForm_->Commands();
  // The viewer's Open dialog, lent with the command's title, filter and extension.
  commands.ChooseFile = [this](TJpegTextCommand command) {
    QFileDialog dialog(commentForm_, ChooseJpegFileTitle(command), QString::fromStdString(openFolder_),
                       kJpegFileFilter);
    dialog.setObjectName("OpenDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(kJpegFileDefaultExt);
    QList<QUrl> places = dialog.sidebarUrls();
    // The recent folder is added to the dialog's existing side-bar places.
    places << QUrl::fromLocalFile(QString::fromStdString(RecentFolder().string()));
    dialog.setSidebarUrls(places);
    // A cancelled dialog or an empty selection returns an empty string. A chosen file's folder
    // becomes the next starting folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
    const std::string file = dialog.selectedFiles().front().toStdString();
    openFolder_ = fs::path(file).parent_path().string();
    return file;
  };
  commands.FolderUsed = [this](const std::string& folder) { openFolder_ = folder; };
  // What the dialog's preview would say of the chosen picture.
  commands.DescribeChosen = [](const std::string& file) {
    const TProbeResult probe = ProbePicture(file);
    // Anything the probe does not report as a picture gets an empty description.
    if (probe.Code != kProbePicture) return std::string();
    return std::to_string(probe.Width) + " x " + std::to_string(probe.Height) + " (" + std::to_string(probe.Depth) +
           " bpp)";
  };
  return commentForm_;
}

void TWebForm::mnuJpegTextClick() {
  // The current picture's file when it is a JPEG, else the file dialog.
  const std::string file = document_.CurrentFile();
  // The extension must match exactly ".JPG" or ".JPEG", and the file name must be non-empty.
  const bool jpeg = !file.empty() && (document_.CurrentExt() == ".JPG" || document_.CurrentExt() == ".JPEG");
  const std::string view = std::to_string(document_.FileWidth()) + " x " + std::to_string(document_.FileHeight()) +
                           " (" + std::to_string(document_.PictureDepth()) + " bpp)";
  CommentForm()->ShowJpegText(jpeg ? file : std::string(), jpeg ? view : std::string());
}

}  // namespace kelvra
