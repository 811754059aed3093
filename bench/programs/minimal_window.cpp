// The floor for start-up: a minimal Qt Widgets program that shows one window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.setWindowTitle(QStringLiteral("minimal window"));
  w.resize(300, 230);
  w.show();
  return app.exec();
}
