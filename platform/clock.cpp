#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <vector>

#include "platform/testing.h"


namespace platform {
namespace {

bool g_virtual = false;
int64_t g_virtualNow = 0;

QElapsedTimer& realTimer() {
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return t;
}

std::vector<ClockTimer*>& timers() {
  static std::vector<ClockTimer*> all;
  return all;
}

std::function<void()>& pendingPainter() {
  static std::function<void()> paint;
  return paint;
}

std::function<void(int)>& pauseObserver() {
  static std::function<void(int)> observer;
  return observer;
}

// Fires each enabled timer whose time has come, once, earliest first.
void fireDueTimers() {
  const int64_t now = g_virtualNow;
  std::vector<ClockTimer*> due;
  for (ClockTimer* t : timers())
    if (t->Enabled() && t->dueAt() <= now) due.push_back(t);
  std::stable_sort(due.begin(), due.end(),
                   [](ClockTimer* a, ClockTimer* b) { return a->dueAt() < b->dueAt(); });
  for (ClockTimer* t : due) {
    // A handler may have disabled or deleted a later timer.
    auto& all = timers();
    if (std::find(all.begin(), all.end(), t) == all.end()) continue;
    if (t->Enabled() && t->dueAt() <= now) t->fire();
  }
}

}  // namespace

void RegisterTimer(ClockTimer* t) { timers().push_back(t); }
void UnregisterTimer(ClockTimer* t) {
  auto& all = timers();
  all.erase(std::remove(all.begin(), all.end(), t), all.end());
}

int64_t NowMs() { return g_virtual ? g_virtualNow : realTimer().elapsed(); }

void Sleep(int ms) {
  if (ms <= 0) return;
  PaintPending();
  if (pauseObserver()) pauseObserver()(ms);
  if (g_virtual) {
    g_virtualNow += ms;
    return;
  }
  QThread::msleep(static_cast<unsigned long>(ms));
}

// The toolkit on its own leaves painting for an idle moment, which never comes
// before a pause: so what changed is painted here, first (it waits behind no
// other event) and once more for what the events changed.
void DoEvents() {
  PaintPending();
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (g_virtual) fireDueTimers();
  PaintPending();
}

void SetPendingPainter(std::function<void()> paint) { pendingPainter() = std::move(paint); }
void PaintPending() {
  if (pendingPainter()) pendingPainter()();
}
void SetPauseObserver(std::function<void(int)> observer) { pauseObserver() = std::move(observer); }

void UseVirtualClock(bool on) { g_virtual = on; }
bool VirtualClockInUse() { return g_virtual; }

int64_t AdvanceMs(int64_t ms) {
  const int64_t target = g_virtualNow + ms;
  for (;;) {
    int64_t next = target + 1;
    // A timer whose handler is still running (time passes inside it, as in a
    // message box) has no next tick yet.
    for (ClockTimer* t : timers())
      if (t->Enabled() && !t->Running()) next = std::min(next, t->dueAt());
    if (next > target) break;
    g_virtualNow = std::max(g_virtualNow, next);
    DoEvents();
  }
  g_virtualNow = std::max(g_virtualNow, target);
  DoEvents();
  return g_virtualNow;
}

bool AdvanceUntil(const std::function<bool()>& pred, int64_t maxMs, int64_t stepMs) {
  const int64_t end = NowMs() + maxMs;
  while (!pred()) {
    if (NowMs() >= end) return false;
    AdvanceMs(std::min(stepMs, end - NowMs()));
  }
  return true;
}

}  // namespace platform
