// The floor of the start-up benchmark: the least a Qt program does to show a frameless window
// of the main window's size. The application is measured against it in the same run.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.setWindowTitle(QStringLiteral("qt-floor"));
  window.setFixedSize(1040, 640);
  window.show();
  return app.exec();
}
