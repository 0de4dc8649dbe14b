// Driving the modal options dialog from a test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <functional>

#include "app/ui/options_form.h"

namespace kelvra::test {

inline QCheckBox* BoxOf(const QWidget& form, const char* name) {
  auto* box = form.findChild<QCheckBox*>(name);
  EXPECT_NE(box, nullptr) << name;
  return box;
}

// Runs the steps on the modal dialog once it is up; they must close it.
inline void WhenOptionsOpen(const std::function<void(TOptionsForm&)>& steps) {
  QTimer::singleShot(0, [steps] {
    auto* form = qobject_cast<TOptionsForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    steps(*form);
  });
}

}  // namespace kelvra::test
