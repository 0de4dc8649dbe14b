// Printing one picture on one page: the geometry of the "Print Setup" window (where the
// picture lands on the page, the preview, the scroll bars and the texts) and the print
// command over a printer interface, so both run without a display.
//
// All lengths on the page are printer device pixels from the top-left corner of the
// printable area.
#pragma once

#include <cstdint>
#include <string>

namespace kelvra {

class TBitmap;
class TPictureDocument;

inline constexpr const char* kPrintJobTitle = "ZO Ridevad Graphic";
inline constexpr int kPrintHelpContext = 130;

struct TPrintSize {
  float Width = 0, Height = 0;
  friend bool operator==(const TPrintSize&, const TPrintSize&) = default;
};

struct TPrintRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const TPrintRect&, const TPrintRect&) = default;
};

// The largest size with the picture's (c x d) aspect that fits the frame (a x b),
// enlarging or reducing. A frame or picture without area gives 0 x 0.
TPrintSize FitInside(float a, float b, float c, float d);

// What the printer says about its page.
struct TPrinterPage {
  int32_t Width = 0, Height = 0;  // printable area
  int32_t DpiX = 0, DpiY = 0;
  bool Landscape = false;
  bool Color = true;  // not a one-bit, one-plane device
};

struct TPrintScroll {
  int32_t Max = 0, LargeChange = 1, Position = 0;
};

// Units of the measure box.
enum TMeasureUnit : int32_t { muPixels = 0, muInches = 1, muCm = 2 };

struct TPrintTexts {
  std::string Settings;  // the header
  std::string Width, Height, XPos, YPos;
  std::string Zoom;
};

// What the setup hands back to the print command: where the picture goes. Top -1 means
// the setup was cancelled.
struct TPrintResult {
  int32_t Top = -1, Left = 0, Width = 0, Height = 0;
  bool ColorPrinter = false;
  bool Cancelled() const { return Top < 0; }
  TPrintRect Rect() const { return {Left, Top, Width, Height}; }
};

// The state behind the setup window.
class TPrintSetup {
 public:
  TPrintSetup(int32_t pictureWidth, int32_t pictureHeight) : PrintPicWidth(pictureWidth), PrintPicHeight(pictureHeight) {}

  int32_t PrintPicWidth, PrintPicHeight;
  TPrinterPage Page;
  int32_t DpiX = 0, DpiY = 0;
  int32_t DocLeft = 0, DocTop = 0, DocWidth = 0, DocHeight = 0;
  int32_t ZoomPosition = 100;  // the size scroll bar, 1..100
  int32_t MeasureUnit = muInches;
  bool ColorPrinter = true;
  TPrintScroll XScroll, YScroll;

  static constexpr int32_t kZoomMin = 1, kZoomMax = 100, kZoomLargeChange = 10;

  // The picture on the page at the size factor, centred; askColour also reads the
  // printer's colour.
  void AllSpecs(const TPrinterPage& page, bool askColour);
  // The size scroll bar moved: the new size, centred again.
  void SetZoom(int32_t position);
  // A position scroll bar moved (kept within its range).
  void SetXPosition(int32_t position);
  void SetYPosition(int32_t position);
  // DocLeft and DocTop from the scroll bars.
  void UpdateDocPosition();
  TPrintTexts Texts() const;
  // The result when the window closes with "&Print it".
  TPrintResult Result() const;
};

// The page shown in a panel of that size: fitted with its aspect and centred.
TPrintRect PaperRect(int32_t panelWidth, int32_t panelHeight, int32_t pageWidth, int32_t pageHeight);
// The picture on the paper preview at the size factor; centred or at the top-left corner.
TPrintRect PreviewImageRect(int32_t paperWidth, int32_t paperHeight, int32_t pictureWidth, int32_t pictureHeight,
                            int32_t zoomPosition, bool center);
// The preview picture placed on the paper where the scroll bars put the printed one.
TPrintRect PreviewPosition(TPrintRect image, int32_t paperWidth, int32_t paperHeight, const TPrintScroll& x,
                           const TPrintScroll& y);

// A printer the print command drives.
class IPrinter {
 public:
  virtual ~IPrinter() = default;
  virtual TPrinterPage Page() const = 0;
  // One job with that title: the picture at its own resolution placed in rect. False
  // when the printer did not take it; throws when the job broke down.
  virtual bool PrintPicture(const TBitmap& picture, const TPrintRect& rect, const std::string& title) = 0;
};

// Prints the document's picture where the setup placed it and says how it went. The
// picture is printed from memory: nothing of the document changes, whatever happens.
bool PrintPicture(TPictureDocument& document, IPrinter& printer, const TPrintResult& place);

}  // namespace kelvra
