/*
 * Places one picture on one printer page and mirrors that placement in a preview. TPrintSetup
 * holds the window's state. AllSpecs fits the picture to the page with FitInside and Scaled, sets
 * the scroll ranges with ScrollFor, then turns the scroll positions into DocLeft and DocTop.
 * SetZoom reuses the stored Page, so AllSpecs must first run with the printer's page. PaperRect,
 * PreviewImageRect and PreviewPosition repeat the same geometry at panel scale. PrintPicture sends
 * the chosen rectangle to an IPrinter and reports the outcome.
 */
#include "viewer/print_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/dialogs.h"
#include "platform/numeric.h"
#include "viewer/picture_document.h"

namespace kelvra {

// When the picture overhangs on one axis only, that axis sets the size. Example: a 100x50 frame
// and an 80x60 picture give 66.7x50. Otherwise the axis with the larger difference goes first and
// both limits are applied after it. Example: a 100x50 frame and a 10x10 picture give 100x100,
// which then drops to 50x50.
TPrintSize FitInside(float a, float b, float c, float d) {
  if (!(a > 0 && b > 0 && c > 0 && d > 0)) return {};
  float width, height;
  if (c <= a && d >= b) {
    height = b;
    width = c * b / d;
  } else if (c >= a && d <= b) {
    width = a;
    height = d * a / c;
  } else {
    if (std::fabs(a - c) > std::fabs(b - d)) {
      width = a;
      height = d * a / c;
    } else {
      height = b;
      width = c * b / d;
    }
    if (width > a) {
      height = height * a / width;
      width = a;
    }
    if (height > b) {
      width = width * b / height;
      height = b;
    }
  }
  return {width, height};
}

namespace {

// The size factor applied to a length as a whole percentage, so 29 % of 4800 is 1392.
int32_t Scaled(float length, int32_t percent) {
  return static_cast<int32_t>(Trunc(static_cast<double>(length) * percent / 100.0));
}

// Max is the room left on the page, and the picture starts centred. Example: page 4800, doc 1392
// gives Max 3408, LargeChange 426 and Position 1704. A doc at least as large as the page gives Max
// 0.
TPrintScroll ScrollFor(int32_t page, int32_t doc) {
  TPrintScroll s;
  s.Max = page > doc ? page - doc : 0;
  s.LargeChange = s.Max >= 8 ? s.Max / 8 : 1;
  s.Position = s.Max / 2;
  return s;
}

// Example: 4800 pixels at 600 dpi in cm is 8 × 2.54, shown as "20.3". A dpi of 0 shows "0.0", and
// pixels show the raw number.
std::string Measure(int32_t value, int32_t dpi, int32_t unit) {
  if (unit != muInches && unit != muCm) return std::to_string(value);
  const double factor = unit == muCm ? 2.54 : 1.0;
  const double length = dpi > 0 ? static_cast<double>(value) / dpi * factor : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%3.1f", length);
  return text;
}

}  // namespace

void TPrintSetup::AllSpecs(const TPrinterPage& page, bool askColour) {
  Page = page;
  DpiX = page.DpiX;
  DpiY = page.DpiY;
  if (askColour) ColorPrinter = page.Color;
  const int64_t pageWidth = std::max<int32_t>(page.Width, 0), pageHeight = std::max<int32_t>(page.Height, 0);
  // Without area on either side, the doc stays 0 x 0 and each scroll range covers the whole page.
  DocWidth = DocHeight = 0;
  if (PrintPicWidth > 0 && PrintPicHeight > 0 && pageWidth > 0 && pageHeight > 0) {
    // Doubling first so the fit only ever reduces; 64 bits and whole-int32 pages end it
    // within 32 rounds.
    int64_t w = PrintPicWidth, h = PrintPicHeight;
    // Example: a 1000x800 picture on a 4800x6400 page doubles three times to 8000x6400, and
    // FitInside then gives 4800x3840.
    while (!(w >= pageWidth && h >= pageHeight)) {
      w *= 2;
      h *= 2;
    }
    const TPrintSize fit = FitInside(static_cast<float>(pageWidth), static_cast<float>(pageHeight),
                                     static_cast<float>(w), static_cast<float>(h));
    // The cap keeps rounding in Scaled from pushing the doc past the page.
    DocWidth = std::min<int32_t>(Scaled(fit.Width, ZoomPosition), static_cast<int32_t>(pageWidth));
    DocHeight = std::min<int32_t>(Scaled(fit.Height, ZoomPosition), static_cast<int32_t>(pageHeight));
  }
  XScroll = ScrollFor(static_cast<int32_t>(pageWidth), DocWidth);
  YScroll = ScrollFor(static_cast<int32_t>(pageHeight), DocHeight);
  UpdateDocPosition();
}

void TPrintSetup::SetZoom(int32_t position) {
  // askColour is false, so a colour choice already made in the window is kept when the size
  // changes.
  ZoomPosition = Clamp(position, kZoomMin, kZoomMax);
  AllSpecs(Page, false);
}

void TPrintSetup::SetXPosition(int32_t position) {
  // With Max 0 the position stays pinned at 0.
  XScroll.Position = Clamp(position, 0, XScroll.Max);
  UpdateDocPosition();
}

void TPrintSetup::SetYPosition(int32_t position) {
  YScroll.Position = Clamp(position, 0, YScroll.Max);
  UpdateDocPosition();
}

void TPrintSetup::UpdateDocPosition() {
  DocTop = YScroll.Position;
  DocLeft = XScroll.Position;
}

TPrintTexts TPrintSetup::Texts() const {
  TPrintTexts t;
  // The trailing space gives "Portrait " the same length as "Landscape", so the lines align.
  const std::string orientation = Page.Landscape ? "Landscape" : "Portrait ";
  t.Settings = orientation + ": " + Measure(Page.Width, DpiX, MeasureUnit) + " x " +
               Measure(Page.Height, DpiY, MeasureUnit) + "  (" + std::to_string(DpiX) + " x " +
               std::to_string(DpiY) + " dpi)";
  t.Width = "Width : " + Measure(DocWidth, DpiX, MeasureUnit);
  t.Height = "Height: " + Measure(DocHeight, DpiY, MeasureUnit);
  t.XPos = "&X pos : " + Measure(DocLeft, DpiX, MeasureUnit);
  t.YPos = "&Y pos : " + Measure(DocTop, DpiY, MeasureUnit);
  t.Zoom = "  Si&ze : " + std::to_string(ZoomPosition) + "%";
  return t;
}

// The fields go in TPrintResult's order: Top, Left, Width, Height. DocTop comes from a clamped
// scroll position and is not negative, so this result does not read as cancelled.
TPrintResult TPrintSetup::Result() const { return {DocTop, DocLeft, DocWidth, DocHeight, ColorPrinter}; }

TPrintRect PaperRect(int32_t panelWidth, int32_t panelHeight, int32_t pageWidth, int32_t pageHeight) {
  if (panelWidth <= 0 || panelHeight <= 0 || pageWidth <= 0 || pageHeight <= 0) return {};
  int32_t w, h;
  // The aspect ratios are compared by cross-multiplying in 64 bits. Example: a 200x200 panel and a
  // 4800x6400 page give 150x200 at left 25.
  if (static_cast<int64_t>(pageWidth) * panelHeight >= static_cast<int64_t>(pageHeight) * panelWidth) {
    w = panelWidth;
    h = MulDiv(pageHeight, panelWidth, pageWidth);
  } else {
    h = panelHeight;
    w = MulDiv(pageWidth, panelHeight, pageHeight);
  }
  return {w < panelWidth ? (panelWidth - w) / 2 : 0, h < panelHeight ? (panelHeight - h) / 2 : 0, w, h};
}

TPrintRect PreviewImageRect(int32_t paperWidth, int32_t paperHeight, int32_t pictureWidth, int32_t pictureHeight,
                            int32_t zoomPosition, bool center) {
  // The picture is first fitted to the paper, then reduced by the size factor. Centring applies
  // only on an axis where the picture is smaller than the paper.
  const TPrintSize fit = FitInside(static_cast<float>(paperWidth), static_cast<float>(paperHeight),
                                   static_cast<float>(pictureWidth), static_cast<float>(pictureHeight));
  TPrintRect r{0, 0, Scaled(fit.Width, zoomPosition), Scaled(fit.Height, zoomPosition)};
  if (center) {
    if (r.Width < paperWidth) r.Left = (paperWidth - r.Width) / 2;
    if (r.Height < paperHeight) r.Top = (paperHeight - r.Height) / 2;
  }
  return r;
}

TPrintRect PreviewPosition(TPrintRect image, int32_t paperWidth, int32_t paperHeight, const TPrintScroll& x,
                           const TPrintScroll& y) {
  // A scroll bar without range means the printed picture spans the page on that axis.
  const auto place = [](int32_t room, const TPrintScroll& s) -> int32_t {
    if (room <= 0 || s.Max <= 0) return 0;
    // The preview keeps the same fraction of its free room as the scroll bar holds of its range.
    // Example: Position 1704 of Max 3408 with 100 pixels of room gives 50.
    return static_cast<int32_t>(Trunc(static_cast<double>(s.Position) / s.Max * room));
  };
  image.Left = place(paperWidth - image.Width, x);
  image.Top = place(paperHeight - image.Height, y);
  return image;
}

bool PrintPicture(TPictureDocument& document, IPrinter& printer, const TPrintResult& place) {
  // These early refusals change no status and show no message.
  if (place.Cancelled() || place.Width <= 0 || place.Height <= 0 || document.Bitmap().Empty()) return false;
  document.SetStatus("Sending to printer...");
  bool printed = false;
  // Once "Sending" is shown, every path sets the status back to "Ready.". A throw shows "Check
  // printer.", while a false result shows a different error.
  try {
    printed = printer.PrintPicture(document.Bitmap(), place.Rect(), kPrintJobTitle);
  } catch (const std::exception&) {
    document.SetStatus("Ready.");
    ShowMsgBox("", "", "Check printer.", mtError, mbOK, kAutomaticDefault, 0);
    return false;
  }
  if (printed)
    ShowMsgBox("", "", "Image sent to printer.", mtInformation, mbOK, kAutomaticDefault, 0);
  else
    ShowMsgBox("", "", "Printer did not respond.\ntry different print setting.", mtError, mbOK, kAutomaticDefault, 0);
  document.SetStatus("Ready.");
  return printed;
}

}  // namespace kelvra
