/*
 * Routes every dialog call to the process-wide IDialogs and supplies two windowless
 * implementations. TNonInteractiveDialogs writes messages to an error stream and answers each
 * question as cancelled or with the default button. TScriptedDialogs appends a record for each
 * call and answers from per-kind queues of prepared answers. In strict mode it throws
 * EUnexpectedDialog when a question finds its queue empty. The free helpers compute the button
 * results that both use, build the filter dialog's method lists and turn slider positions into
 * filter results.
 */
#include "platform/dialogs.h"

#include <algorithm>
#include <atomic>
#include <iostream>

#include "platform/app_info.h"

namespace kelvra {

namespace {

std::atomic<IDialogs*> g_dialogs{nullptr};

// buttons is a bit mask indexed by button number. An index outside 0..kButtonCount-1 is treated as
// absent rather than shifted.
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
    case TDialogKind::Filter: return "filter dialog";
    default: return "status window";
  }
}

}  // namespace

int ButtonResult(int index) {
  // Entries follow the button bit order. The entry holding -1, like any index outside the table,
  // gives no result.
  static constexpr int kResults[kButtonCount] = {mrYes,   mrNo,       mrOk,  mrCancel, mrAbort, mrRetry,  mrIgnore,
                                                 mrAll,   mrNoToAll, mrYesToAll, mrNone, -1,    mrOkToAll};
  return index >= 0 && index < kButtonCount ? kResults[index] : -1;
}

// OK is preferred, then Yes, and otherwise Retry even when Retry is absent; DefaultResult then
// falls back to the first present button.
int AutomaticDefault(uint32_t buttons) {
  if (buttons & mbOK) return ButtonIndex(mbOK);
  if (buttons & mbYes) return ButtonIndex(mbYes);
  return ButtonIndex(mbRetry);
}

// Cancel is preferred, then No, and otherwise OK. For example, Yes|No gives mrNo.
int CancelResult(uint32_t buttons) {
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return mrOk;
}

// The help button never counts as an answer. For example, Yes|No|Help with the automatic default
// gives mrYes. A default naming Help or an absent button falls to the first present non-help
// button in bit order. A mask holding only Help, or nothing, gives mrCancel.
int DefaultResult(uint32_t buttons, int defaultButton) {
  const int index = defaultButton == kAutomaticDefault ? AutomaticDefault(buttons) : defaultButton;
  const int help = ButtonIndex(mbHelp);
  if (index != help && Has(buttons, index)) return ButtonResult(index);
  for (int i = 0; i < kButtonCount; ++i)
    if (i != help && Has(buttons, i)) return ButtonResult(i);
  return mrCancel;
}

// Characters are counted by UTF-8 lead bytes, so the cut never splits a multi-byte sequence. For
// "aéb" with maxChars 2, the bytes at 0 and 1 start characters one and two, byte 2 continues the
// é, and byte 3 starts a third, so "aé" is returned. Text within the limit comes back whole.
std::string LimitChars(const std::string& text, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && chars++ == maxChars) return text.substr(0, i);
  }
  return text;
}

// Cancelling a rotation yields 0, meaning no turn; every other mode yields kValueCancelled.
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

// Each free function forwards to whatever Dialogs() returns at that moment, so SetDialogs or a
// TDialogsScope redirects all of them.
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
TFilterDlgResult ShowFilterDialog(const std::string& caption, const std::string& lowLabel, const std::string& highLabel,
                                  const TFilterDlgParam& param) {
  return Dialogs().ShowFilterDialog(caption, lowLabel, highLabel, param);
}

// ---- TNonInteractiveDialogs

TNonInteractiveDialogs::TNonInteractiveDialogs() : err_(&std::cerr) {}

int TNonInteractiveDialogs::ShowMsgBox(const std::string&, const std::string& caption, const std::string& text,
                                       int dlgType, uint32_t buttons, int defaultButton, int) {
  // Errors and warnings are written bare, and every other type gets an "info: " prefix. An empty
  // caption is replaced by the standard title for the type.
  if (dlgType != mtError && dlgType != mtWarning) *err_ << "info: ";
  *err_ << (caption.empty() ? StandardTitle(dlgType) : caption) << ": " << text << '\n';
  // Flushed after each message so the text is out before the default answer takes effect.
  err_->flush();
  return DefaultResult(buttons, defaultButton);
}

// Every question is declined: no value, list choice, folder or dialog result is changed.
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

TFilterDlgResult TNonInteractiveDialogs::ShowFilterDialog(const std::string&, const std::string&, const std::string&,
                                                          const TFilterDlgParam&) {
  return {};
}

// ---- TScriptedDialogs

void TScriptedDialogs::QueueListResult(int result, std::optional<std::vector<std::string>> list,
                                       std::optional<std::vector<int>> flags) {
  // list and flags, when given, replace the caller's vectors, but only if the queued result
  // accepts.
  lists_.push_back({result, std::move(list), std::move(flags)});
}

std::vector<TDialogRecord> TScriptedDialogs::RecordsOf(TDialogKind kind) const {
  std::vector<TDialogRecord> out;
  for (const auto& r : records_)
    if (r.kind == kind) out.push_back(r);
  return out;
}

// Lets a test confirm that every prepared answer in all ten queues was consumed. Status-cancel
// polls count too, but records do not.
bool TScriptedDialogs::AllAnswersUsed() const {
  return msgResults_.empty() && inputs_.empty() && lists_.empty() && folders_.empty() && cancels_.empty() &&
         values_.empty() && scrollValues_.empty() && resizes_.empty() && quads_.empty() && filters_.empty();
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
  // The message names the dialog kind, caption and text. The record has already been appended, so
  // records_ still shows the failing call.
  throw EUnexpectedDialog("Unexpected " + KindName(record.kind) + " \"" + record.caption + "\": " + record.text);
}

int TScriptedDialogs::ShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text,
                                 int dlgType, uint32_t buttons, int defaultButton, int helpContext) {
  TDialogRecord& r = Add(TDialogKind::MsgBox, caption, text, helpContext);
  r.checkText = checkText;
  r.dlgType = dlgType;
  r.buttons = buttons;
  r.defaultButton = defaultButton;
  // A queued result is returned as it stands, even if no button produces it.
  if (!msgResults_.empty()) {
    r.result = msgResults_.front();
    msgResults_.pop_front();
  } else {
    const uint32_t choices = buttons & ~mbHelp;
    // choices & (choices - 1) clears the lowest set bit, so it is non-zero only when two or more
    // buttons remain. OK alone is a notice answered by default, but OK|Cancel is a question that
    // strict mode needs scripted.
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
  // A queued nullopt scripts a cancelled input; value is then left as it was.
  const std::optional<std::string> answer = std::move(inputs_.front());
  inputs_.pop_front();
  if (!answer) return false;
  // The answer is cut to kInputMaxChars characters, as the dialog's field would cut it.
  value = LimitChars(*answer, kInputMaxChars);
  r.result = 1;
  return true;
}

void TScriptedDialogs::ShowStatusWindow(const std::string& caption) {
  Add(TDialogKind::StatusShow, caption);
  // A new status window starts uncancelled; a cancel from an earlier window does not carry over.
  statusOpen_ = true;
  cancelled_ = false;
}

void TScriptedDialogs::LabelText(const std::string& text, const std::string& firstLabel,
                                 const std::string& secondLabel) {
  // The label text goes in text and both labels go in items.
  Add(TDialogKind::StatusLabel, {}, text).items = {firstLabel, secondLabel};
}

void TScriptedDialogs::SetStatusProgress(int bar, int percent) {
  TDialogRecord& r = Add(TDialogKind::StatusProgress);
  // The bar number is kept in mode and the percentage in result.
  r.mode = bar;
  r.result = percent;
}

bool TScriptedDialogs::StatusCancel() {
  // Each poll consumes at most one queued flag. A cancel stays set until the next
  // ShowStatusWindow, so a queue of {false, true} answers false, true, true, and so on.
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
  // A negative result is a cancel: list and flags stay untouched even when the answer carries
  // them. Flags are written only when the caller passed somewhere to put them.
  if (answer.result >= 0) {
    if (answer.list) list = std::move(*answer.list);
    if (answer.flags && flags != nullptr) *flags = std::move(*answer.flags);
  }
  // Popped only after the optional vectors have been moved out of the front entry.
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
  // Strict mode throws before consuming anything. Otherwise an empty queue, or a queued nullopt,
  // gives the mode's cancel result.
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
  // A cancelled answer, including the default TResizeResult, is recorded as result 0.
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

TFilterDlgResult TScriptedDialogs::ShowFilterDialog(const std::string& caption, const std::string& lowLabel,
                                                    const std::string& highLabel, const TFilterDlgParam& param) {
  TDialogRecord& r = Add(TDialogKind::Filter, caption);
  r.mode = param.Kind;
  r.items = {lowLabel, highLabel};
  r.filter = param;
  if (filters_.empty() && strict_) Unexpected(r);
  const std::optional<TFilterDlgResult> answer = filters_.empty() ? std::nullopt : filters_.front();
  if (!filters_.empty()) filters_.pop_front();
  r.filtered = answer.value_or(TFilterDlgResult{});
  r.result = r.filtered.Cancelled() ? 0 : 1;
  return r.filtered;
}

// ---- The filter dialog's methods

namespace {

// The start position is clamped into range. Large and small steps default to 8 and 1.
TFilterSlider Slider(int32_t min, int32_t max, int32_t position, int32_t large = 8, int32_t small = 1) {
  TFilterSlider s;
  s.Min = min;
  s.Max = max;
  s.Position = std::clamp(position, min, max);
  s.LargeStep = large;
  s.SmallStep = small;
  return s;
}

TFilterMethod Method(int32_t code, std::string name, TFilterSlider s1 = {}, TFilterSlider s2 = {},
                     TFilterSlider s3 = {}) {
  // Sliders not given stay default-constructed, so a method can have fewer than three.
  return TFilterMethod{code, std::move(name), {std::move(s1), std::move(s2), std::move(s3)}};
}

TFilterSlider Labelled(TFilterSlider s, std::string low, std::string high) {
  s.LowLabel = std::move(low);
  s.HighLabel = std::move(high);
  return s;
}

std::vector<TFilterMethod> BalanceMethods() {
  const TFilterSlider brightness = Slider(8, 240, 128), contrast = Slider(3, 127, 64), mix = Slider(0, 99, 0);
  const TFilterSlider channel = Slider(1, 255, 128);
  // Normalize and Reference share code 499 and the same sliders; only their names differ.
  return {Method(160, "White Balance (Customize)", Slider(-255, 255, 0)),
          Method(499, "Normalize", brightness, contrast, mix), Method(499, "Reference", brightness, contrast, mix),
          Method(429, "RGB Remap", channel, channel, channel)};
}

std::vector<TFilterMethod> TemperatureMethods(const TFilterDlgParam& p) {
  const TFilterSlider plain = Slider(-255, 255, 0);
  const TFilterSlider gamma = Slider(1, 300, 100, 10);
  const TFilterSlider less = Labelled(Slider(-500, 500, 0, 10), "-500 (less)", "+500 (more)");
  // The caller's suggested shifts become the starting positions, clamped into -255..255.
  const std::array<TFilterSlider, 3> suggested = {Slider(-255, 255, p.SuggestedShifts[0]),
                                                   Slider(-255, 255, p.SuggestedShifts[1]),
                                                   Slider(-255, 255, p.SuggestedShifts[2])};
  return {Method(170, "HLS Color Model", Labelled(Slider(-180, 180, 0, 10), "-180 (mag)", "+180 (yel)"), less, less),
          Method(110, "RGB Brightness", suggested[0], suggested[1], suggested[2]),
          Method(113, "RGB Shifting", suggested[0], suggested[1], suggested[2]),
          Method(120, "RGB Contrast", plain, plain, plain),
          Method(104, "RGB Gamma Fill", gamma, gamma, gamma),
          Method(100, "RGB Gamma", gamma, gamma, gamma),
          Method(102, "RGB Gamma Suppression", gamma, gamma, gamma)};
}

std::vector<TFilterMethod> SaturationMethods(const TFilterDlgParam& p) {
  // The first two starting positions come from the caller's suggested levels, clamped into 0..255.
  return {Method(135, "Saturation levels", Slider(0, 255, p.SuggestedSatLevels[0]), Slider(0, 255, p.SuggestedSatLevels[1]),
                 Slider(1, 500, 100)),
          Method(414, "Remap Saturation", Slider(8, 240, 128), Slider(3, 127, 64)),
          Method(243, "Naturalize CCD", Slider(0, 255, 128), Slider(0, 255, 52)),
          Method(242, "Naturalize RGB", Slider(0, 255, 128), Slider(0, 255, 52)),
          Method(241, "DeFog", Slider(0, 255, 255), Slider(0, 255, 64)),
          Method(244, "True gray"),
          Method(246, "Pseudo gray", Slider(0, 255, 255))};
}

std::vector<TFilterMethod> PosterizeMethods() {
  const TFilterSlider low = Slider(0, 255, 0), middle = Slider(1, 255, 128), high = Slider(1, 255, 255);
  return {Method(251, "Posterize", Slider(2, 7, 3, 1)), Method(400, "Limit: All planes", low, middle, high),
          Method(401, "Limit: Red plane", low, middle, high), Method(402, "Limit: Green plane", low, middle, high),
          Method(403, "Limit: Blue plane", low, middle, high)};
}

}  // namespace

std::vector<TFilterMethod> FilterMethods(const TFilterDlgParam& param) {
  switch (param.Kind) {
    case fkColorBalance: return BalanceMethods();
    case fkColorTemperature: return TemperatureMethods(param);
    case fkColorSaturation: return SaturationMethods(param);
    case fkPosterize: return PosterizeMethods();
    // Unknown kinds get a single unnamed method built from the caller's slider groups. Without
    // OwnRanges, the first slider's range and position are copied to the other two.
    default: {
      // A kind without a method list: the caller's groups as they come.
      TFilterMethod m{param.Kind, {}, param.Groups};
      if (!param.OwnRanges) m.Sliders[1] = m.Sliders[2] = m.Sliders[0];
      return {m};
    }
  }
}

std::string FilterDialogTitle(int32_t kind) {
  switch (kind) {
    case fkColorBalance: return "Color Balancing and Equalization";
    case fkColorTemperature: return "Color Temperature, Hues and Tints";
    case fkColorSaturation: return "Color Saturation";
    case fkPosterize: return "Posterization and Hard (Contrast) Limiting";
    // Other kinds get an empty title.
    default: return {};
  }
}

// Only the balance, temperature and saturation kinds honour StartItem, and out-of-range values are
// clamped. For example, StartItem 9 with 7 methods selects item 6; a negative value selects item
// 0.
size_t FilterStartItem(const TFilterDlgParam& param, size_t methodCount) {
  const bool honoured =
      param.Kind == fkColorBalance || param.Kind == fkColorTemperature || param.Kind == fkColorSaturation;
  if (!honoured || param.StartItem < 0 || methodCount == 0) return 0;
  return std::min(static_cast<size_t>(param.StartItem), methodCount - 1);
}

TFilterDlgResult FilterDlgAnswer(int32_t method, const std::array<int32_t, 3>& positions,
                                 const std::array<int32_t, 3>& starts) {
  TFilterDlgResult r;
  r.Method = method;
  // Count repeats the first position.
  r.Count = positions[0];
  r.Value1 = positions[0];
  r.Value2 = positions[1];
  r.Value3 = positions[2];
  // The limit methods keep low ≤ middle ≤ high by moving the outer values, never the middle one.
  // For example, positions {100, 50, 30} become Value1 46 (50 − 4) and Value3 54 (50 + 4), bounded
  // by 0 and 255.
  if (method >= 400 && method <= 403) {
    if (r.Value2 < r.Value1) r.Value1 = std::max(0, r.Value2 - 4);
    if (r.Value3 < r.Value2) r.Value3 = std::min(255, r.Value2 + 4);
  }
  // These methods also report how far the first two sliders moved from their starts. For example,
  // 414 started at {128, 64} and ended at {140, 60} gives Extra1 12 and Extra2 −4.
  if (method == 414 || (method >= 411 && method <= 413) || method == 423) {
    r.Extra1 = positions[0] - starts[0];
    r.Extra2 = positions[1] - starts[1];
  }
  return r;
}

// picked packs one byte per value, the lowest byte first. Each value is brightness + 255 minus its
// byte. For example, brightness 0 with bytes 200, 100 and 50 gives 55, 155 and 205. Count carries
// the brightness itself.
TFilterDlgResult WhiteBalanceAnswer(int32_t brightness, uint32_t picked) {
  const int32_t o = brightness + 255;
  TFilterDlgResult r;
  r.Method = 160;
  r.Count = brightness;
  r.Value1 = o - static_cast<int32_t>(picked & 0xFF);
  r.Value2 = o - static_cast<int32_t>((picked >> 8) & 0xFF);
  r.Value3 = o - static_cast<int32_t>((picked >> 16) & 0xFF);
  r.ColourPicked = true;
  return r;
}

}  // namespace kelvra
