#include "platform/dialogs.h"

#include <atomic>
#include <iostream>

#include "platform/app_info.h"

namespace kelvra {

namespace {

std::atomic<IDialogs*> g_dialogs{nullptr};

bool Has(uint32_t buttons, int index) { return index >= 0 && index < kButtonCount && (buttons >> index) & 1u; }

std::string KindName(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::MsgBox: return "message box";
    case TDialogKind::Input: return "input";
    case TDialogKind::List: return "list dialog";
    case TDialogKind::PickFolder: return "folder picker";
    case TDialogKind::Value: return "value dialog";
    case TDialogKind::ScrollValue: return "scroll value dialog";
    case TDialogKind::Resize: return "size dialog";
    case TDialogKind::Quad: return "grid dialog";
    default: return "status window";
  }
}

}  // namespace

int ButtonResult(int index) {
  static constexpr int kResults[kButtonCount] = {mrYes,   mrNo,       mrOk,  mrCancel, mrAbort, mrRetry,  mrIgnore,
                                                 mrAll,   mrNoToAll, mrYesToAll, mrNone, -1,    mrOkToAll};
  return index >= 0 && index < kButtonCount ? kResults[index] : -1;
}

int AutomaticDefault(uint32_t buttons) {
  if (buttons & mbOK) return ButtonIndex(mbOK);
  if (buttons & mbYes) return ButtonIndex(mbYes);
  return ButtonIndex(mbRetry);
}

int CancelResult(uint32_t buttons) {
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return mrOk;
}

int DefaultResult(uint32_t buttons, int defaultButton) {
  const int index = defaultButton == kAutomaticDefault ? AutomaticDefault(buttons) : defaultButton;
  const int help = ButtonIndex(mbHelp);
  if (index != help && Has(buttons, index)) return ButtonResult(index);
  for (int i = 0; i < kButtonCount; ++i)
    if (i != help && Has(buttons, i)) return ButtonResult(i);
  return mrCancel;
}

std::string LimitChars(const std::string& text, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && chars++ == maxChars) return text.substr(0, i);
  }
  return text;
}

int32_t ValueDialogCancelResult(int mode) {
  return mode == vdRotate || mode == vdRotateFine ? 0 : kValueCancelled;
}

std::string StandardTitle(int dlgType) {
  switch (dlgType) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    default: return kApplicationTitle;
  }
}

IDialogs& Dialogs() {
  static TNonInteractiveDialogs fallback;
  IDialogs* current = g_dialogs.load();
  return current != nullptr ? *current : fallback;
}

void SetDialogs(IDialogs* dialogs) { g_dialogs.store(dialogs); }

TDialogsScope::TDialogsScope(IDialogs& dialogs) : previous_(g_dialogs.exchange(&dialogs)) {}

TDialogsScope::~TDialogsScope() { g_dialogs.store(previous_); }

int ShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text, int dlgType,
               uint32_t buttons, int defaultButton, int helpContext) {
  return Dialogs().ShowMsgBox(checkText, caption, text, dlgType, buttons, defaultButton, helpContext);
}

bool InputQueryEx(const std::string& caption, const std::string& prompt, std::string& value, int width, int height,
                  int helpContext) {
  return Dialogs().InputQueryEx(caption, prompt, value, width, height, helpContext);
}

void ShowStatusWindow(const std::string& caption) { Dialogs().ShowStatusWindow(caption); }

void LabelText(const std::string& text, const std::string& firstLabel, const std::string& secondLabel) {
  Dialogs().LabelText(text, firstLabel, secondLabel);
}

void SetStatusProgress(int bar, int percent) { Dialogs().SetStatusProgress(bar, percent); }

bool StatusCancel() { return Dialogs().StatusCancel(); }

void CloseStatusWindow() { Dialogs().CloseStatusWindow(); }

int ShowListDialog(int mode, int helpContext, const std::string& caption, std::vector<std::string>& list,
                   std::vector<int>* flags, const std::string& current) {
  return Dialogs().ShowListDialog(mode, helpContext, caption, list, flags, current);
}

bool PickFolder(int mode, const std::string& caption, std::string& folder) {
  return Dialogs().PickFolder(mode, caption, folder);
}

int32_t ShowValueDialog(int mode, int32_t initial, int helpContext) {
  return Dialogs().ShowValueDialog(mode, initial, helpContext);
}

int32_t ShowScrollValueDialog(const std::string& title, const std::string& lowLabel, const std::string& highLabel,
                              const TScrollValueSetup& setup) {
  return Dialogs().ShowScrollValueDialog(title, lowLabel, highLabel, setup);
}

TResizeResult ShowResizeDialog(const TResizeRequest& request) { return Dialogs().ShowResizeDialog(request); }

TQuadResult ShowQuadDialog(const TQuadRequest& request) { return Dialogs().ShowQuadDialog(request); }

// ---- TNonInteractiveDialogs

TNonInteractiveDialogs::TNonInteractiveDialogs() : err_(&std::cerr) {}

int TNonInteractiveDialogs::ShowMsgBox(const std::string&, const std::string& caption, const std::string& text,
                                       int dlgType, uint32_t buttons, int defaultButton, int) {
  if (dlgType != mtError && dlgType != mtWarning) *err_ << "info: ";
  *err_ << (caption.empty() ? StandardTitle(dlgType) : caption) << ": " << text << '\n';
  err_->flush();
  return DefaultResult(buttons, defaultButton);
}

bool TNonInteractiveDialogs::InputQueryEx(const std::string&, const std::string&, std::string&, int, int, int) {
  return false;
}

int TNonInteractiveDialogs::ShowListDialog(int, int, const std::string&, std::vector<std::string>&,
                                           std::vector<int>*, const std::string&) {
  return -1;
}

bool TNonInteractiveDialogs::PickFolder(int, const std::string&, std::string&) { return false; }

int32_t TNonInteractiveDialogs::ShowValueDialog(int mode, int32_t, int) { return ValueDialogCancelResult(mode); }

int32_t TNonInteractiveDialogs::ShowScrollValueDialog(const std::string&, const std::string&, const std::string&,
                                                      const TScrollValueSetup&) {
  return kScrollValueCancelled;
}

TResizeResult TNonInteractiveDialogs::ShowResizeDialog(const TResizeRequest&) { return {}; }

TQuadResult TNonInteractiveDialogs::ShowQuadDialog(const TQuadRequest&) { return {}; }

// ---- TScriptedDialogs

void TScriptedDialogs::QueueListResult(int result, std::optional<std::vector<std::string>> list,
                                       std::optional<std::vector<int>> flags) {
  lists_.push_back({result, std::move(list), std::move(flags)});
}

std::vector<TDialogRecord> TScriptedDialogs::RecordsOf(TDialogKind kind) const {
  std::vector<TDialogRecord> out;
  for (const auto& r : records_)
    if (r.kind == kind) out.push_back(r);
  return out;
}

bool TScriptedDialogs::AllAnswersUsed() const {
  return msgResults_.empty() && inputs_.empty() && lists_.empty() && folders_.empty() && cancels_.empty() &&
         values_.empty() && scrollValues_.empty() && resizes_.empty() && quads_.empty();
}

TDialogRecord& TScriptedDialogs::Add(TDialogKind kind, const std::string& caption, const std::string& text,
                                     int helpContext) {
  TDialogRecord& r = records_.emplace_back();
  r.kind = kind;
  r.caption = caption;
  r.text = text;
  r.helpContext = helpContext;
  return r;
}

void TScriptedDialogs::Unexpected(const TDialogRecord& record) const {
  throw EUnexpectedDialog("Unexpected " + KindName(record.kind) + " \"" + record.caption + "\": " + record.text);
}

int TScriptedDialogs::ShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text,
                                 int dlgType, uint32_t buttons, int defaultButton, int helpContext) {
  TDialogRecord& r = Add(TDialogKind::MsgBox, caption, text, helpContext);
  r.checkText = checkText;
  r.dlgType = dlgType;
  r.buttons = buttons;
  r.defaultButton = defaultButton;
  if (!msgResults_.empty()) {
    r.result = msgResults_.front();
    msgResults_.pop_front();
  } else {
    const uint32_t choices = buttons & ~mbHelp;
    if (strict_ && (choices & (choices - 1)) != 0) Unexpected(r);
    r.result = DefaultResult(buttons, defaultButton);
  }
  return r.result;
}

bool TScriptedDialogs::InputQueryEx(const std::string& caption, const std::string& prompt, std::string& value,
                                    int width, int height, int helpContext) {
  TDialogRecord& r = Add(TDialogKind::Input, caption, prompt, helpContext);
  r.value = value;
  r.width = width;
  r.height = height;
  if (inputs_.empty()) {
    if (strict_) Unexpected(r);
    return false;
  }
  const std::optional<std::string> answer = std::move(inputs_.front());
  inputs_.pop_front();
  if (!answer) return false;
  value = LimitChars(*answer, kInputMaxChars);
  r.result = 1;
  return true;
}

void TScriptedDialogs::ShowStatusWindow(const std::string& caption) {
  Add(TDialogKind::StatusShow, caption);
  statusOpen_ = true;
  cancelled_ = false;
}

void TScriptedDialogs::LabelText(const std::string& text, const std::string& firstLabel,
                                 const std::string& secondLabel) {
  Add(TDialogKind::StatusLabel, {}, text).items = {firstLabel, secondLabel};
}

void TScriptedDialogs::SetStatusProgress(int bar, int percent) {
  TDialogRecord& r = Add(TDialogKind::StatusProgress);
  r.mode = bar;
  r.result = percent;
}

bool TScriptedDialogs::StatusCancel() {
  ++polls_;
  if (!cancels_.empty()) {
    cancelled_ = cancelled_ || cancels_.front();
    cancels_.pop_front();
  }
  return cancelled_;
}

void TScriptedDialogs::CloseStatusWindow() {
  Add(TDialogKind::StatusClose);
  statusOpen_ = false;
}

int TScriptedDialogs::ShowListDialog(int mode, int helpContext, const std::string& caption,
                                     std::vector<std::string>& list, std::vector<int>* flags,
                                     const std::string& current) {
  TDialogRecord& r = Add(TDialogKind::List, caption, {}, helpContext);
  r.mode = mode;
  r.items = list;
  r.value = current;
  if (lists_.empty()) {
    if (strict_) Unexpected(r);
    r.result = -1;
    return -1;
  }
  TListAnswer& answer = lists_.front();
  r.result = answer.result;
  if (answer.result >= 0) {
    if (answer.list) list = std::move(*answer.list);
    if (answer.flags && flags != nullptr) *flags = std::move(*answer.flags);
  }
  lists_.pop_front();
  return r.result;
}

bool TScriptedDialogs::PickFolder(int mode, const std::string& caption, std::string& folder) {
  TDialogRecord& r = Add(TDialogKind::PickFolder, caption);
  r.mode = mode;
  r.value = folder;
  if (folders_.empty()) {
    if (strict_) Unexpected(r);
    return false;
  }
  const std::optional<std::string> answer = std::move(folders_.front());
  folders_.pop_front();
  if (!answer) return false;
  folder = *answer;
  r.result = 1;
  return true;
}

int32_t TScriptedDialogs::ShowValueDialog(int mode, int32_t initial, int helpContext) {
  TDialogRecord& r = Add(TDialogKind::Value, {}, {}, helpContext);
  r.mode = mode;
  r.initial = initial;
  if (values_.empty() && strict_) Unexpected(r);
  const std::optional<int32_t> answer = values_.empty() ? std::nullopt : values_.front();
  if (!values_.empty()) values_.pop_front();
  r.result = answer.value_or(ValueDialogCancelResult(mode));
  return r.result;
}

int32_t TScriptedDialogs::ShowScrollValueDialog(const std::string& title, const std::string& lowLabel,
                                                const std::string& highLabel, const TScrollValueSetup& setup) {
  TDialogRecord& r = Add(TDialogKind::ScrollValue, title);
  r.items = {lowLabel, highLabel};
  r.setup = setup;
  if (scrollValues_.empty() && strict_) Unexpected(r);
  const std::optional<int32_t> answer = scrollValues_.empty() ? std::nullopt : scrollValues_.front();
  if (!scrollValues_.empty()) scrollValues_.pop_front();
  r.result = answer.value_or(kScrollValueCancelled);
  return r.result;
}

TResizeResult TScriptedDialogs::ShowResizeDialog(const TResizeRequest& request) {
  TDialogRecord& r = Add(TDialogKind::Resize, request.Title);
  r.mode = request.Kind;
  r.resize = request;
  if (resizes_.empty() && strict_) Unexpected(r);
  const std::optional<TResizeResult> answer = resizes_.empty() ? std::nullopt : resizes_.front();
  if (!resizes_.empty()) resizes_.pop_front();
  r.resized = answer.value_or(TResizeResult{});
  r.result = r.resized.Cancelled() ? 0 : 1;
  return r.resized;
}

TQuadResult TScriptedDialogs::ShowQuadDialog(const TQuadRequest& request) {
  TDialogRecord& r = Add(TDialogKind::Quad);
  r.quad = request;
  if (quads_.empty() && strict_) Unexpected(r);
  const std::optional<TQuadResult> answer = quads_.empty() ? std::nullopt : quads_.front();
  if (!quads_.empty()) quads_.pop_front();
  r.quadResult = answer.value_or(TQuadResult{});
  r.result = r.quadResult.Cancelled ? 0 : 1;
  return r.quadResult;
}

}  // namespace kelvra
