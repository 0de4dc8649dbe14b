// The application-wide dialogs: the message box, the one-line input, the status window of
// long operations, the list dialog, the folder picker, the two value dialogs, the size dialog and the grid dialog. Core reaches them only through
// IDialogs; the windows, the tests and kelvra-cli each install their own implementation.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvra {

// Message types.
inline constexpr int mtWarning = 0;
inline constexpr int mtError = 1;
inline constexpr int mtInformation = 2;
inline constexpr int mtConfirmation = 3;
inline constexpr int mtCustom = 4;

// Buttons: bit i is the button with index i.
inline constexpr uint32_t mbYes = 1u << 0;
inline constexpr uint32_t mbNo = 1u << 1;
inline constexpr uint32_t mbOK = 1u << 2;
inline constexpr uint32_t mbCancel = 1u << 3;
inline constexpr uint32_t mbAbort = 1u << 4;
inline constexpr uint32_t mbRetry = 1u << 5;
inline constexpr uint32_t mbIgnore = 1u << 6;
inline constexpr uint32_t mbAll = 1u << 7;
inline constexpr uint32_t mbNoToAll = 1u << 8;
inline constexpr uint32_t mbYesToAll = 1u << 9;
inline constexpr uint32_t mbHelp = 1u << 10;
inline constexpr uint32_t mbOkToAll = 1u << 12;
inline constexpr int kButtonCount = 13;
// defaultButton value that picks the default by AutomaticDefault.
inline constexpr int kAutomaticDefault = 11;

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrNoToAll = 9;
inline constexpr int mrYesToAll = 10;
inline constexpr int mrOkToAll = 666;
// Or-ed into a message box's result when its check box was ticked.
inline constexpr int kCheckBoxTicked = 0x4000;

// The most characters InputQueryEx accepts.
inline constexpr size_t kInputMaxChars = 255;

// The scroll value dialog's setup record.
struct TScrollValueSetup {
  int32_t Min = 0, Max = 0, Start = 0;
  int32_t LargeStep = 0, SmallStep = 0;
  std::array<int32_t, 6> Presets{};  // the buttons "&a" to "&f"
  bool ShowPresets = false;
  bool TrackBar = false;  // a track bar instead of the scroll bar
  friend bool operator==(const TScrollValueSetup&, const TScrollValueSetup&) = default;
};
// A scroll bar (or track bar) from min to max starting at start, small step 1, no presets.
constexpr TScrollValueSetup ScrollSteps(int32_t min, int32_t max, int32_t start, int32_t largeStep,
                                        bool trackBar = false) {
  TScrollValueSetup s;
  s.Min = min;
  s.Max = max;
  s.Start = start;
  s.LargeStep = largeStep;
  s.SmallStep = 1;
  s.TrackBar = trackBar;
  return s;
}
// What the scroll value dialog answers when cancelled.
inline constexpr int32_t kScrollValueCancelled = -999;

// Value dialog modes.
inline constexpr int vdGammaCumulative = 100;  // screen gamma; the tip says repeated gammas add up
inline constexpr int vdGamma = 101;
inline constexpr int vdPartialJpeg = 200;
inline constexpr int vdPickColor = 300;
inline constexpr int vdPickColorAuto = 301;  // with "Auto"
inline constexpr int vdZoom = 400;           // 25..800
inline constexpr int vdZoom400 = 401;        // 25..400
inline constexpr int vdRotate = 500;         // 1..359
inline constexpr int vdRotateFine = 501;     // -18000..18000, starts at 0
inline constexpr int vdAspect = 600;
// The value dialog's answers besides the value: "Auto" in the colour modes, and Cancel in
// every mode but the rotation ones (see ValueDialogCancelResult).
inline constexpr int32_t kValueAuto = static_cast<int32_t>(0x88FFFFFFu);
inline constexpr int32_t kValueCancelled = static_cast<int32_t>(0xFF000000u);
// What cancelling the value dialog gives in a mode: 0 for rotation, else kValueCancelled.
int32_t ValueDialogCancelResult(int mode);

// Size dialog kinds: each owner's labels, tips and controls. Any other kind is the plain
// size form with "&Auto".
inline constexpr int rkSelection = 0;  // crop marquee: left, top, width and height
inline constexpr int rkFill = 1;       // a new picture filled with a colour
inline constexpr int rkVideo = 2;      // video window, with size presets
inline constexpr int rkBorder = 3;     // border width and height with its colour
inline constexpr int rkPosition = 4;   // slide window position (left and top only)
inline constexpr int rkWindowSize = 5; // slide window size
inline constexpr int rkResize = 6;     // interpolate and resample
inline constexpr int rkDistill = 7;
inline constexpr int rkAuto = -1;
// The bit depth that shows the colour panel instead of the sizing list.
inline constexpr int32_t kResizeColorPanel = -2;
// The size dialog never offers more than this per side.
inline constexpr int32_t kResizeMaxSide = 16384;

// What the size dialog opens with. Width and Height are also the base of the scales and of
// the kept aspect ratio.
struct TResizeRequest {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  int Kind = rkResize;
  std::string Title;
  int32_t BitDepth = 24;  // below 2 enables the sizing list; kResizeColorPanel shows the colour panel
  int32_t MaxWidth = kResizeMaxSide, MaxHeight = kResizeMaxSide;  // limited to 1..kResizeMaxSide
  int32_t FillColor = 0;  // the colour panel's start (a Windows colour value)
  friend bool operator==(const TResizeRequest&, const TResizeRequest&) = default;
};

// The size dialog's answer. Width -1 means Cancel.
struct TResizeResult {
  int32_t X = 0, Y = 0, Width = -1, Height = 0;
  int32_t SizingOption = 0;  // 0 normal, 1 preserve black, 2 preserve white; the preset in rkVideo
  int32_t FillColor = 0;
  int32_t Percent = -1;  // hundredths of a percent when both scales are equal (resize kinds), else -1
  bool Cancelled() const { return Width == -1; }
  friend bool operator==(const TResizeResult&, const TResizeResult&) = default;
};

// The grid dialog's limits: 1..8 columns and rows.
inline constexpr int kQuadMaxCells = 8;

// What the grid dialog opens with: the picture's size, the grid and the cell chosen last
// time, and optionally a thumbnail of the picture to draw the grid over (top-down rows of
// blue, green, red, ThumbnailWidth x 3 bytes each, no padding).
struct TQuadRequest {
  int32_t Width = 0, Height = 0;
  int Columns = 1, Rows = 1;
  int Column = 0, Row = 0;
  int32_t ThumbnailWidth = 0, ThumbnailHeight = 0;
  std::vector<uint8_t> Thumbnail;
  friend bool operator==(const TQuadRequest&, const TQuadRequest&) = default;
};

// The grid dialog's answer: the grid and the chosen cell on OK.
struct TQuadResult {
  bool Cancelled = true;
  int Columns = 1, Rows = 1;
  int Column = 0, Row = 0;
  friend bool operator==(const TQuadResult&, const TQuadResult&) = default;
};

// One slider group of the filter dialog: range, start position, steps and end labels.
struct TFilterSlider {
  int32_t Min = 0, Max = 0, Position = 0;
  int32_t LargeStep = 0, SmallStep = 0;
  std::string LowLabel, HighLabel;
  friend bool operator==(const TFilterSlider&, const TFilterSlider&) = default;
};

// What a command hands the filter dialog. Kind picks the dialog's methods; StartItem is
// the method chosen first for the kinds that honour it.
struct TFilterDlgParam {
  std::array<TFilterSlider, 3> Groups{};
  std::array<int32_t, 3> SuggestedShifts{};  // red, green, blue (colour temperature)
  int32_t Kind = 0;
  int32_t StartItem = 0;
  bool OwnRanges = true;                     // each group its own range and labels
  std::array<int32_t, 2> SuggestedLevels{};  // low, high gray level (contrast kinds)
  std::array<int32_t, 2> SuggestedSatLevels{};  // low, high saturation level
  friend bool operator==(const TFilterDlgParam&, const TFilterDlgParam&) = default;
};

// The count of a cancelled filter dialog.
inline constexpr int32_t kFilterDlgCancelled = -999;

// The filter dialog's answer: the method, the first slider's position (kFilterDlgCancelled
// on Cancel), the three values and the two offsets of the relative methods.
struct TFilterDlgResult {
  int32_t Method = 0;
  int32_t Count = kFilterDlgCancelled;
  int32_t Value1 = 0, Value2 = 0, Value3 = 0;
  int32_t Extra1 = 0, Extra2 = 0;
  // White balance (method 160) gets its values from a colour picked in the picture; false
  // when the user applied it without picking one.
  bool ColourPicked = false;
  bool Cancelled() const { return Count == kFilterDlgCancelled; }
  friend bool operator==(const TFilterDlgResult&, const TFilterDlgResult&) = default;
};

// The filter dialog's kinds used by the colour commands.
inline constexpr int32_t fkRandomNoise = 115;
inline constexpr int32_t fkColorBalance = 9990160;
inline constexpr int32_t fkColorTemperature = 9990170;
inline constexpr int32_t fkColorSaturation = 9990240;
inline constexpr int32_t fkPosterize = 9990400;

// One method a kind offers: its code, its name in the method list, and the three sliders
// as that method sets them up (a slider with Min == Max is not used).
struct TFilterMethod {
  int32_t Method = 0;
  std::string Name;
  std::array<TFilterSlider, 3> Sliders{};
};
// The methods of a kind in list order, set up from the caller's record (its groups and
// suggestions). A kind without a method list gives one entry whose code is the kind.
std::vector<TFilterMethod> FilterMethods(const TFilterDlgParam& param);
// The answer to Apply for a method with the sliders at positions (starts: where they
// began): count = slider 1; the hard-limit methods keep low below middle and high above
// it; the relative methods give their offsets from the starts.
TFilterDlgResult FilterDlgAnswer(int32_t method, const std::array<int32_t, 3>& positions,
                                 const std::array<int32_t, 3>& starts);
// White balance's values for a picked colour (0x00BBGGRR) and the brightness slider: each
// channel's offset that makes the colour the gray brightness + 255.
TFilterDlgResult WhiteBalanceAnswer(int32_t brightness, uint32_t picked);
// The window title of a kind with a method list ("" for the others: the caller's caption).
std::string FilterDialogTitle(int32_t kind);
// The item selected first: the record's start item where the kind honours it, else 0
// (limited to the list).
size_t FilterStartItem(const TFilterDlgParam& param, size_t methodCount);

// The index of a single button bit, for defaultButton: ButtonIndex(mbNo) == 1.
constexpr int ButtonIndex(uint32_t button) {
  int i = 0;
  while (i < 32 && button != (1u << i)) ++i;
  return i;
}
// The modal result of the button with that index: Help gives mrNone, index 11 and
// anything out of range give -1.
int ButtonResult(int index);
// The index of the default button when the caller asks for the automatic one:
// OK if present, else Yes if present, else Retry.
int AutomaticDefault(uint32_t buttons);
// The result of closing the box without choosing (Esc): Cancel if present, else No, else OK.
int CancelResult(uint32_t buttons);
// What pressing Enter gives: the result of the default button (AutomaticDefault for 11).
// When that button is not in the set, the first present button other than Help decides;
// with no such button the box counts as cancelled (mrCancel).
int DefaultResult(uint32_t buttons, int defaultButton);
// The title an empty caption stands for; custom messages carry the application title.
std::string StandardTitle(int dlgType);
// text cut to at most maxChars UTF-8 characters.
std::string LimitChars(const std::string& text, size_t maxChars);

class IDialogs {
 public:
  virtual ~IDialogs() = default;

  // Returns the modal result, with kCheckBoxTicked or-ed in when checkText is not empty
  // and the box was ticked. An empty caption selects the standard title of the type.
  virtual int ShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text,
                         int dlgType, uint32_t buttons, int defaultButton, int helpContext) = 0;
  // OK stores the edited text (at most kInputMaxChars characters) into value and returns
  // true; Cancel returns false and leaves value alone. width and height are in dialog units.
  virtual bool InputQueryEx(const std::string& caption, const std::string& prompt, std::string& value, int width,
                            int height, int helpContext) = 0;

  // The status window: shown without waiting; showing it clears the Cancel flag.
  virtual void ShowStatusWindow(const std::string& caption) = 0;
  // Sets the status line and, when not empty, the captions of the two progress bars.
  virtual void LabelText(const std::string& text, const std::string& firstLabel = {},
                         const std::string& secondLabel = {}) = 0;
  virtual void SetStatusProgress(int bar, int percent) = 0;  // bar 0 or 1, percent 0..100
  // Polled by long loops: true once the user asked to stop.
  virtual bool StatusCancel() = 0;
  virtual void CloseStatusWindow() = 0;

  // The list dialog on the caller's list (and, in mode 0, its per-entry flags); returns
  // what the mode gives on OK, or -1 when cancelled. current is the caller's current entry,
  // selected when the list shows it (modes above 400).
  virtual int ShowListDialog(int mode, int helpContext, const std::string& caption, std::vector<std::string>& list,
                             std::vector<int>* flags = nullptr, const std::string& current = {}) = 0;
  // The folder picker, starting at folder; true with the choice in folder on OK.
  virtual bool PickFolder(int mode, const std::string& caption, std::string& folder) = 0;

  // The value dialog in one of its modes (vd...): the value, or for the colour modes the
  // colour (0x00BBGGRR) or kValueAuto; ValueDialogCancelResult(mode) when cancelled.
  virtual int32_t ShowValueDialog(int mode, int32_t initial, int helpContext) = 0;
  // The scroll value dialog: the chosen value, or kScrollValueCancelled.
  virtual int32_t ShowScrollValueDialog(const std::string& title, const std::string& lowLabel,
                                        const std::string& highLabel, const TScrollValueSetup& setup) = 0;
  // The size dialog: the values on Ok, or a result whose Width is -1.
  virtual TResizeResult ShowResizeDialog(const TResizeRequest& request) = 0;
  // The grid dialog: the grid and cell chosen on OK, or a cancelled result.
  virtual TQuadResult ShowQuadDialog(const TQuadRequest& request) = 0;
  // The filter dialog: a method and three values, or a result whose Count is
  // kFilterDlgCancelled. caption titles the window; the labels name all three sliders'
  // ends when the record's own ranges are off.
  virtual TFilterDlgResult ShowFilterDialog(const std::string& caption, const std::string& lowLabel,
                                            const std::string& highLabel, const TFilterDlgParam& param) = 0;
};

// The current implementation (the non-interactive one until another is set).
IDialogs& Dialogs();
void SetDialogs(IDialogs* dialogs);  // nullptr restores the non-interactive one

// Installs an implementation for one scope (tests) and puts the previous one back.
class TDialogsScope {
 public:
  explicit TDialogsScope(IDialogs& dialogs);
  ~TDialogsScope();
  TDialogsScope(const TDialogsScope&) = delete;
  TDialogsScope& operator=(const TDialogsScope&) = delete;

 private:
  IDialogs* previous_;
};

// The calls core makes; they go to Dialogs().
int ShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text, int dlgType,
               uint32_t buttons, int defaultButton, int helpContext);
bool InputQueryEx(const std::string& caption, const std::string& prompt, std::string& value, int width, int height,
                  int helpContext);
void ShowStatusWindow(const std::string& caption);
void LabelText(const std::string& text, const std::string& firstLabel = {}, const std::string& secondLabel = {});
void SetStatusProgress(int bar, int percent);
bool StatusCancel();
void CloseStatusWindow();
int ShowListDialog(int mode, int helpContext, const std::string& caption, std::vector<std::string>& list,
                   std::vector<int>* flags = nullptr, const std::string& current = {});
bool PickFolder(int mode, const std::string& caption, std::string& folder);
int32_t ShowValueDialog(int mode, int32_t initial, int helpContext);
int32_t ShowScrollValueDialog(const std::string& title, const std::string& lowLabel, const std::string& highLabel,
                              const TScrollValueSetup& setup);
TResizeResult ShowResizeDialog(const TResizeRequest& request);
TQuadResult ShowQuadDialog(const TQuadRequest& request);
TFilterDlgResult ShowFilterDialog(const std::string& caption, const std::string& lowLabel, const std::string& highLabel,
                                  const TFilterDlgParam& param);

// kelvra-cli: no questions. Messages go to the error stream as "caption: text" (errors and
// warnings) or "info: caption: text" (the other types; the standard title stands in for an
// empty caption); a message box returns DefaultResult, an input false, a list -1, the
// folder picker false, the value, size, grid and filter dialogs their Cancel answers, StatusCancel false. The
// status window shows nothing.
class TNonInteractiveDialogs : public IDialogs {
 public:
  TNonInteractiveDialogs();  // writes to std::cerr
  explicit TNonInteractiveDialogs(std::ostream& err) : err_(&err) {}

  int ShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text, int dlgType,
                 uint32_t buttons, int defaultButton, int helpContext) override;
  bool InputQueryEx(const std::string& caption, const std::string& prompt, std::string& value, int width, int height,
                    int helpContext) override;
  void ShowStatusWindow(const std::string&) override {}
  void LabelText(const std::string&, const std::string& = {}, const std::string& = {}) override {}
  void SetStatusProgress(int, int) override {}
  bool StatusCancel() override { return false; }
  void CloseStatusWindow() override {}
  int ShowListDialog(int mode, int helpContext, const std::string& caption, std::vector<std::string>& list,
                     std::vector<int>* flags = nullptr, const std::string& current = {}) override;
  bool PickFolder(int mode, const std::string& caption, std::string& folder) override;
  int32_t ShowValueDialog(int mode, int32_t initial, int helpContext) override;
  int32_t ShowScrollValueDialog(const std::string& title, const std::string& lowLabel, const std::string& highLabel,
                                const TScrollValueSetup& setup) override;
  TResizeResult ShowResizeDialog(const TResizeRequest& request) override;
  TQuadResult ShowQuadDialog(const TQuadRequest& request) override;
  TFilterDlgResult ShowFilterDialog(const std::string& caption, const std::string& lowLabel,
                                    const std::string& highLabel, const TFilterDlgParam& param) override;

 private:
  std::ostream* err_;
};

enum class TDialogKind {
  MsgBox,
  Input,
  StatusShow,
  StatusLabel,
  StatusProgress,
  StatusClose,
  List,
  PickFolder,
  Value,
  ScrollValue,
  Resize,
  Quad,
  Filter
};

// One call made to TScriptedDialogs, with what it was given and what it answered.
struct TDialogRecord {
  TDialogKind kind = TDialogKind::MsgBox;
  std::string caption;    // message box, input, status window, list, folder picker, scroll value title
  std::string text;       // message text, input prompt, status line
  std::string checkText;  // message box
  int dlgType = 0;
  uint32_t buttons = 0;
  int defaultButton = 0;
  int helpContext = 0;
  int mode = 0;               // list dialog, folder picker and value dialog mode; progress bar index
  int width = 0, height = 0;  // input
  std::string value;          // input value, picker folder and the list's current entry as passed in
  std::vector<std::string> items;  // list entries as passed in; the two labels of LabelText and
                                   // of the scroll value dialog
  int32_t initial = 0;             // value dialog
  TScrollValueSetup setup;         // scroll value dialog
  TResizeRequest resize;           // size dialog (its title is also the caption)
  TResizeResult resized;           // size dialog answer
  TQuadRequest quad;               // grid dialog
  TQuadResult quadResult;          // grid dialog answer
  TFilterDlgParam filter;          // filter dialog record (caption in caption, labels in items)
  TFilterDlgResult filtered;       // filter dialog answer
  int result = 0;  // modal result, list result, 1/0 for true/false (size and grid dialogs: Ok/Cancel), progress
                   // percent, value answer
};

// Thrown by TScriptedDialogs in strict mode when a question has no queued answer.
class EUnexpectedDialog : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Tests: answers are queued in advance and taken in order, one per question; every call is
// recorded so a test can assert exact texts.
// With nothing queued: a message box answers DefaultResult (as Enter would), an input,
// the list dialog, the folder picker, the value dialogs, the size and the grid dialog answer Cancel. In strict mode they throw
// EUnexpectedDialog instead; a message box with a single button (besides Help) is a notice,
// not a question, and still answers without a queued result.
// The Cancel flag: each StatusCancel() takes the next queued flag; once true it stays true
// until the status window is shown again, as the real flag does.
class TScriptedDialogs : public IDialogs {
 public:
  void SetStrict(bool strict) { strict_ = strict; }

  void QueueMsgBoxResult(int result) { msgResults_.push_back(result); }
  void QueueInput(std::optional<std::string> answer) { inputs_.push_back(std::move(answer)); }  // nullopt = Cancel
  // The list result (-1 = Cancel) and, optionally, the list and flags as the user left them.
  void QueueListResult(int result, std::optional<std::vector<std::string>> list = std::nullopt,
                       std::optional<std::vector<int>> flags = std::nullopt);
  void QueuePickFolder(std::optional<std::string> folder) { folders_.push_back(std::move(folder)); }  // nullopt = Cancel
  void QueueStatusCancel(bool cancel) { cancels_.push_back(cancel); }
  // The value dialogs' answers; nullopt = Cancel (the mode's Cancel answer, or -999).
  void QueueValue(std::optional<int32_t> answer) { values_.push_back(answer); }
  void QueueScrollValue(std::optional<int32_t> answer) { scrollValues_.push_back(answer); }
  // The size dialog's answer; nullopt = Cancel.
  void QueueResize(std::optional<TResizeResult> answer) { resizes_.push_back(answer); }
  // The grid dialog's answer on OK; nullopt = Cancel.
  void QueueQuad(std::optional<TQuadResult> answer) { quads_.push_back(answer); }
  // The filter dialog's answer; nullopt = Cancel.
  void QueueFilter(std::optional<TFilterDlgResult> answer) { filters_.push_back(answer); }

  const std::vector<TDialogRecord>& Records() const { return records_; }
  // The records of one kind, in call order.
  std::vector<TDialogRecord> RecordsOf(TDialogKind kind) const;
  void ClearRecords() { records_.clear(); }
  // True when every queued answer was taken.
  bool AllAnswersUsed() const;
  int StatusCancelPolls() const { return polls_; }
  bool StatusWindowOpen() const { return statusOpen_; }

  int ShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text, int dlgType,
                 uint32_t buttons, int defaultButton, int helpContext) override;
  bool InputQueryEx(const std::string& caption, const std::string& prompt, std::string& value, int width, int height,
                    int helpContext) override;
  void ShowStatusWindow(const std::string& caption) override;
  void LabelText(const std::string& text, const std::string& firstLabel = {},
                 const std::string& secondLabel = {}) override;
  void SetStatusProgress(int bar, int percent) override;
  bool StatusCancel() override;
  void CloseStatusWindow() override;
  int ShowListDialog(int mode, int helpContext, const std::string& caption, std::vector<std::string>& list,
                     std::vector<int>* flags = nullptr, const std::string& current = {}) override;
  bool PickFolder(int mode, const std::string& caption, std::string& folder) override;
  int32_t ShowValueDialog(int mode, int32_t initial, int helpContext) override;
  int32_t ShowScrollValueDialog(const std::string& title, const std::string& lowLabel, const std::string& highLabel,
                                const TScrollValueSetup& setup) override;
  TResizeResult ShowResizeDialog(const TResizeRequest& request) override;
  TQuadResult ShowQuadDialog(const TQuadRequest& request) override;
  TFilterDlgResult ShowFilterDialog(const std::string& caption, const std::string& lowLabel,
                                    const std::string& highLabel, const TFilterDlgParam& param) override;

 private:
  struct TListAnswer {
    int result;
    std::optional<std::vector<std::string>> list;
    std::optional<std::vector<int>> flags;
  };
  TDialogRecord& Add(TDialogKind kind, const std::string& caption = {}, const std::string& text = {},
                     int helpContext = 0);
  [[noreturn]] void Unexpected(const TDialogRecord& record) const;

  bool strict_ = false;
  std::deque<int> msgResults_;
  std::deque<std::optional<std::string>> inputs_;
  std::deque<TListAnswer> lists_;
  std::deque<std::optional<std::string>> folders_;
  std::deque<bool> cancels_;
  std::deque<std::optional<int32_t>> values_;
  std::deque<std::optional<int32_t>> scrollValues_;
  std::deque<std::optional<TResizeResult>> resizes_;
  std::deque<std::optional<TQuadResult>> quads_;
  std::deque<std::optional<TFilterDlgResult>> filters_;
  std::vector<TDialogRecord> records_;
  bool cancelled_ = false;
  bool statusOpen_ = false;
  int polls_ = 0;
};

}  // namespace kelvra
