#pragma once
// A window timer: calls onTimer every Interval ms while enabled. A tick never
// runs inside itself; on the real clock it rides on a QTimer, on the virtual
// clock the clock fires it.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace ui {

class Timer : public platform::ClockTimer {
 public:
  explicit Timer(int intervalMs = 0);
  ~Timer() override;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int Interval = 0;
  std::function<void()> onTimer;

  void setEnabled(bool on);
  bool Enabled() const override { return enabled_; }
  // Changing the interval of an enabled timer restarts its count.
  void setInterval(int ms);

  // Used by the clock.
  int64_t dueAt() const override { return dueAt_; }
  bool Running() const override { return running_; }
  void fire() override;

 private:
  void arm();
  bool enabled_ = false;
  bool running_ = false;
  int64_t dueAt_ = 0;
  QTimer* qt_ = nullptr;
};

}  // namespace ui
