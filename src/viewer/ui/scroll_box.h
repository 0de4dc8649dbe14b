// TScrollBox: the viewer's scroll area, which can show less than its viewport so that a
// magnified picture is shown in whole pixels only.
#pragma once

#include <QMargins>
#include <QScrollArea>

namespace kelvra {

class TScrollBox : public QScrollArea {
  Q_OBJECT
 public:
  using QScrollArea::QScrollArea;
  // The part of the viewport left empty at its left and top edges.
  void SetTrim(const QMargins& trim) {
    if (trim != viewportMargins()) setViewportMargins(trim);
  }
  QMargins Trim() const { return viewportMargins(); }
};

}  // namespace kelvra
