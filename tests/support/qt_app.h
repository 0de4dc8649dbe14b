// The one QApplication of a UI test process. It is deleted when the tests end,
// before static destructors run (Qt's input devices must not outlive it).
#pragma once

class QApplication;

namespace kelvra::test {

QApplication& QtApp();

}  // namespace kelvra::test
