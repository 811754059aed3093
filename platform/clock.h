#pragma once
// The one clock of the game. Every pause, every "let pending events run" and
// every timer goes through here, so tests can run the real screens on virtual
// time (platform/testing.h): Sleep moves virtual time on without running
// anything, DoEvents fires the timers that are due, and a test can advance
// time to the next tick.
#include <cstdint>
#include <functional>

namespace platform {

int64_t NowMs();
// Pauses the user-interface thread; no window event runs meanwhile. What the
// windows changed before the pause is on the screen while it lasts.
void Sleep(int ms);
// Lets pending window events run: input and due timers; then every change of
// a window that waits to be painted is painted before it returns.
void DoEvents();

// The window layer tells the clock how to paint every pending change at once.
// The clock calls it when events have run and before each pause.
void SetPendingPainter(std::function<void()> paint);
// Paints every pending change now. Timer ticks and key presses end with it,
// so nothing a player should see waits for an idle moment.
void PaintPending();

// What the clock needs of a timer to fire it on virtual time. The window
// layer's timers implement it and register themselves while they exist.
class ClockTimer {
 public:
  virtual ~ClockTimer() = default;
  virtual bool Enabled() const = 0;
  // When the next tick is due (NowMs time).
  virtual int64_t dueAt() const = 0;
  // True while its handler runs; its next tick is set only when the handler ends.
  virtual bool Running() const = 0;
  virtual void fire() = 0;
};
void RegisterTimer(ClockTimer* t);
void UnregisterTimer(ClockTimer* t);

// True on the virtual clock of the tests: nothing waits for a person there.
bool VirtualClockInUse();

}  // namespace platform
