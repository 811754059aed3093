// The floor to measure the game against: a minimal Qt Widgets program that
// shows one window and repaints it in another colour on each key press.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

class MinimalWindow : public QWidget {
 protected:
  void keyPressEvent(QKeyEvent*) override {
    dark_ = !dark_;
    update();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), dark_ ? QColor(40, 90, 40) : QColor(200, 230, 160));
  }

 private:
  bool dark_ = false;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  MinimalWindow w;
  w.setWindowTitle(QStringLiteral("minimal window"));
  w.resize(300, 230);
  w.show();
  return app.exec();
}
