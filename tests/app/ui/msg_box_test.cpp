/*
 * Tests the modal message form, the line input query and the status window by acting on them from
 * inside their own event loops. RunBox queues the action on a zero-delay timer and then calls
 * exec, so the action runs once the dialog is modal and exec returns after the action has closed
 * it. The message tests map each button, Enter, Esc, the help button and the check box to the
 * result the form reports. The input and status tests use activeModalWidget or the dialogs facade
 * to reach forms that the functions under test build themselves.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/ui/input_query.h"
#include "app/ui/msg_box.h"
#include "app/ui/qt_dialogs.h"
#include "app/ui/status_form.h"
#include "platform/dialogs.h"
#include "support/qt_app.h"

namespace kelvra {
namespace {

QApplication& App() { return test::QtApp(); }

// Runs `act` on the dialog once its event loop runs, then returns its result.
int RunBox(TvoMessageForm& form, const std::function<void(TvoMessageForm&)>& act) {
  // Capturing `act` and `form` by reference holds because exec blocks until the timer has fired
  // and the form has closed.
  QTimer::singleShot(0, &form, [&] { act(form); });
  form.exec();
  return form.Result();
}

TEST(MsgBox, ButtonsGiveTheirModalResults) {
  App();
  // Button takes a fixed index for each button kind, not the position among shown buttons: OK is
  // index 2 whether shown alone or with Cancel, and OkToAll is 12.
  struct Case { uint32_t buttons; int index; int result; };
  const Case cases[] = {
      {mbYes | mbNo, 0, mrYes},          {mbYes | mbNo, 1, mrNo},
      {mbOK, 2, mrOk},                   {mbOK | mbCancel, 3, mrCancel},
      {mbAbort | mbRetry | mbIgnore, 4, mrAbort}, {mbAbort | mbRetry | mbIgnore, 5, mrRetry},
      {mbAbort | mbRetry | mbIgnore, 6, mrIgnore}, {mbYes | mbAll, 7, mrAll},
      {mbNo | mbNoToAll, 8, mrNoToAll},  {mbYes | mbNo | mbYesToAll, 9, mrYesToAll},
      {mbOK | mbOkToAll, 12, mrOkToAll},
  };
  for (const auto& c : cases) {
    TvoMessageForm form("", "Caption", "Text", mtConfirmation, c.buttons, kAutomaticDefault, 0);
    const int r = RunBox(form, [&](TvoMessageForm& f) { f.Button(c.index)->click(); });
    EXPECT_EQ(r, c.result) << "button " << c.index;
  }
}

TEST(MsgBox, EnterTakesTheDefaultAndEscTheCancelRole) {
  App();
  struct Case { uint32_t buttons; int defaultButton; int enter; int esc; };
  const Case cases[] = {
      {mbYes | mbNo | mbYesToAll, 1, mrNo, mrNo},            // default No; Esc goes to No
      {mbYes | mbNo | mbOK, kAutomaticDefault, mrOk, mrNo},  // automatic: OK first
      {mbYes | mbNo, kAutomaticDefault, mrYes, mrNo},        // then Yes
      {mbAbort | mbRetry | mbIgnore, kAutomaticDefault, mrRetry, mrOk},  // then Retry; Esc falls to OK
      {mbOK | mbCancel, kAutomaticDefault, mrOk, mrCancel},
  };
  for (const auto& c : cases) {
    {
      // Each key gets a new form, because a form gives only one result before it closes.
      TvoMessageForm form("", "", "Text", mtWarning, c.buttons, c.defaultButton, 0);
      const int r = RunBox(form, [](TvoMessageForm& f) { QTest::keyClick(&f, Qt::Key_Return); });
      EXPECT_EQ(r, c.enter) << "buttons " << c.buttons;
    }
    {
      TvoMessageForm form("", "", "Text", mtWarning, c.buttons, c.defaultButton, 0);
      const int r = RunBox(form, [](TvoMessageForm& f) { QTest::keyClick(&f, Qt::Key_Escape); });
      EXPECT_EQ(r, c.esc) << "buttons " << c.buttons;
    }
  }
}

TEST(MsgBox, CheckBoxIsOredIntoTheResultAndHelpKeepsTheBoxOpen) {
  App();
  int helped = 0;
  // HelpHandler is static and shared by every form, and it captures a local by reference. It is
  // reset to nullptr at the end so that no later form calls into this finished test.
  TvoMessageForm::HelpHandler = [&](int context) { helped = context; };
  TvoMessageForm form("Don't show again", "", "Text", mtInformation, mbOK | mbHelp, kAutomaticDefault, 103);
  ASSERT_NE(form.CheckBox(), nullptr);
  // The check box text gains a leading space. With an empty caption the title comes from the
  // message type, here "Information".
  EXPECT_EQ(form.CheckBox()->text(), " Don't show again");
  EXPECT_EQ(form.windowTitle(), "Information");
  const int r = RunBox(form, [](TvoMessageForm& f) {
    // Index 10 is the help button: it passes the context 103 to the handler and leaves the form
    // open. Ticking the box then adds the kCheckBoxTicked bit to the OK button's mrOk.
    f.Button(10)->click();
    EXPECT_TRUE(f.isVisible());
    f.CheckBox()->setChecked(true);
    f.Button(2)->click();
  });
  EXPECT_EQ(helped, 103);
  EXPECT_EQ(r, mrOk | kCheckBoxTicked);
  TvoMessageForm::HelpHandler = nullptr;
}

TEST(InputQuery, OkStoresAtMost255CharactersAndCancelKeepsTheValue) {
  App();
  TInputQueryForm form("Rename", "New name:", "old", 180, 60, 0);
  EXPECT_EQ(form.Edit()->selectedText(), "old");
  form.Edit()->setText(QString(300, 'x'));
  // Value caps the text at 255 characters: 300 typed 'x' come back as 255.
  EXPECT_EQ(form.Value().size(), 255u);

  std::string value = "keep";
  // QtInputQueryEx builds its own form, so the queued key goes to whatever window is modal when
  // the timer fires.
  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  // Esc makes the query return false and leaves the caller's value untouched.
  EXPECT_FALSE(QtInputQueryEx("Rename", "New name:", value, 180, 60, 0));
  EXPECT_EQ(value, "keep");

  QTimer::singleShot(0, [] {
    auto* edit = QApplication::activeModalWidget()->findChild<QLineEdit*>();
    edit->setText("new name");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_TRUE(QtInputQueryEx("Rename", "New name:", value, 180, 60, 0));
  EXPECT_EQ(value, "new name");
}

TEST(StatusForm, CancelAndEscSetTheFlagWithoutClosing) {
  App();
  TQtDialogs dialogs;
  dialogs.ShowStatusWindow("Sorting");
  ASSERT_NE(dialogs.StatusForm(), nullptr);
  EXPECT_EQ(dialogs.StatusForm()->StatusLine(), "One moment ...");
  dialogs.LabelText("/very/long/path/" + std::string(200, 'a') + "/end.jpg", "Pictures:", "");
  // A progress of 140 shows as 100 on the second bar.
  dialogs.SetStatusProgress(1, 140);
  EXPECT_EQ(dialogs.StatusForm()->findChildren<QProgressBar*>()[1]->value(), 100);
  EXPECT_FALSE(dialogs.StatusCancel());
  // Esc only raises the cancel flag; the window stays open until CloseStatusWindow, and closing
  // clears the flag.
  QTest::keyClick(dialogs.StatusForm(), Qt::Key_Escape);
  EXPECT_TRUE(dialogs.StatusCancel());
  EXPECT_TRUE(dialogs.StatusForm()->isVisible());
  dialogs.CloseStatusWindow();
  EXPECT_FALSE(dialogs.StatusCancel());
  dialogs.ShowStatusWindow("Again");  // a new window starts with the flag clear
  EXPECT_FALSE(dialogs.StatusCancel());
  dialogs.CloseStatusWindow();
}

}  // namespace
}  // namespace kelvra
