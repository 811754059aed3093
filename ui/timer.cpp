/*
 * Builds a repeating timer from single shots: arm() sets the due time, and fire() runs onTimer and
 * arms again while enabled. On the virtual clock no QTimer is started and only the due time is
 * kept.
 */
#include "ui/timer.h"

#include "platform/clock.h"

namespace ui {

Timer::Timer(int intervalMs) : Interval(intervalMs) { platform::RegisterTimer(this); }

Timer::~Timer() {
  platform::UnregisterTimer(this);
  delete qt_;
}

void Timer::arm() {
  // An interval of 0 or less counts as 1 ms.
  dueAt_ = platform::NowMs() + (Interval > 0 ? Interval : 1);
  if (platform::VirtualClockInUse()) {
    if (qt_) qt_->stop();
    return;
  }
  if (!qt_) {
    qt_ = new QTimer();
    qt_->setSingleShot(true);
    qt_->setTimerType(Qt::PreciseTimer);
    QObject::connect(qt_, &QTimer::timeout, [this] { fire(); });
  }
  qt_->start(Interval > 0 ? Interval : 1);
}

void Timer::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on) {
    // During a tick the count is left to fire(), which arms after the handler returns.
    if (!running_) arm();
  } else if (qt_) {
    qt_->stop();
  }
}

void Timer::setInterval(int ms) {
  Interval = ms;
  if (enabled_ && !running_) arm();
}

void Timer::fire() {
  if (!enabled_ || running_) return;
  running_ = true;
  if (onTimer) onTimer();
  running_ = false;
  platform::PaintPending();
  // The next tick counts from the end of this one, as a busy handler delays it.
  if (enabled_) arm();
}

}  // namespace ui
