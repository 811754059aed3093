#pragma once
// What the screen really shows: the painted pixels of a window (the platform's
// backing store headless, the X server's on a display), not the widgets' flags.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <functional>

#include "platform/clock.h"
#include "platform/testing.h"

// The painted pixels of a widget's area of its window; null when the window
// was never painted.
inline QImage Painted(const QWidget* w) {
  const QWidget* top = w->window();
  QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  const QPixmap shot = screen->grabWindow(top->winId());
  if (shot.isNull()) return {};
  const QRect area(w->mapTo(top, QPoint(0, 0)), w->size());
  return shot.toImage().copy(area).convertToFormat(QImage::Format_RGB32);
}

// The widget as it draws itself from its present state.
inline QImage Rendered(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// How many pixels of an image have exactly this colour.
inline int PixelsOf(const QImage& img, QColor colour) {
  int n = 0;
  const QRgb want = colour.rgb();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == want ? 1 : 0;
  return n;
}

// Calls `look` at the start of every pause while it lives.
class PauseWatch {
 public:
  explicit PauseWatch(std::function<void(int ms)> look) { platform::SetPauseObserver(std::move(look)); }
  ~PauseWatch() { platform::SetPauseObserver(nullptr); }
  PauseWatch(const PauseWatch&) = delete;
  PauseWatch& operator=(const PauseWatch&) = delete;
};
