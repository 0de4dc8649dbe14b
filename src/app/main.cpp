#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window("Kelvra 8.9");
  window.setWindowTitle("Kelvra 8.9");
  window.resize(640, 480);
  window.show();
  return app.exec();
}
