#pragma once
// A window timer: calls onTimer every Interval ms while enabled. A tick never
// runs inside itself; on the real clock it rides on a QTimer, on the virtual
// clock the clock fires it.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace ui {

class Timer {
 public:
  explicit Timer(int intervalMs = 0);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int Interval = 0;
  std::function<void()> onTimer;

  void setEnabled(bool on);
  bool Enabled() const { return enabled_; }
  // Changing the interval of an enabled timer restarts its count.
  void setInterval(int ms);

  // Used by the clock.
  int64_t dueAt() const { return dueAt_; }
  // True while its handler runs; its next tick is set only when the handler ends.
  bool Running() const { return running_; }
  void fire();

 private:
  void arm();
  bool enabled_ = false;
  bool running_ = false;
  int64_t dueAt_ = 0;
  QTimer* qt_ = nullptr;
};

}  // namespace ui
