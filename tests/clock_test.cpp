#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/testing.h"
#include "ui/timer.h"

TEST(VirtualClock, SleepRunsNoTimerAndDoEventsFiresWhatIsDue) {
  ui::Timer t(200);
  int ticks = 0;
  t.onTimer = [&] { ++ticks; };
  t.setEnabled(true);
  platform::Sleep(1000);
  EXPECT_EQ(ticks, 0);
  platform::DoEvents();
  EXPECT_EQ(ticks, 1) << "a late timer fires once, not once per missed interval";
  t.setEnabled(false);
}

TEST(VirtualClock, AdvanceFiresTimersInTimeOrderAndCountsFromTheEndOfATick) {
  std::vector<int> order;
  ui::Timer fast(20), slow(50);
  fast.onTimer = [&] {
    order.push_back(1);
    platform::Sleep(300);  // a tick that holds the thread delays its own next tick
  };
  slow.onTimer = [&] { order.push_back(2); };
  const int64_t start = platform::NowMs();
  fast.setEnabled(true);
  slow.setEnabled(true);
  platform::AdvanceMs(700);
  fast.setEnabled(false);
  slow.setEnabled(false);
  // fast at 20 (ends 320), slow due at 50 fires at 320, fast again at 340 (ends 640), ...
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order[2], 1);
  EXPECT_GE(platform::NowMs() - start, 700);
}

TEST(VirtualClock, ATickNeverRunsInsideItself) {
  ui::Timer t(10);
  int depth = 0, maxDepth = 0, ticks = 0;
  t.onTimer = [&] {
    ++ticks;
    maxDepth = std::max(maxDepth, ++depth);
    platform::Sleep(50);
    platform::DoEvents();
    --depth;
  };
  t.setEnabled(true);
  platform::AdvanceMs(200);
  t.setEnabled(false);
  EXPECT_GT(ticks, 1);
  EXPECT_EQ(maxDepth, 1);
}

TEST(VirtualClock, TimePassingInsideATickRunsTheOtherTimersOnly) {
  // As a message box shown by a tick holds that tick open while time goes on.
  ui::Timer box(100), other(100);
  int boxTicks = 0, otherTicks = 0;
  box.onTimer = [&] {
    if (++boxTicks == 1) platform::AdvanceMs(1000);
  };
  other.onTimer = [&] { ++otherTicks; };
  box.setEnabled(true);
  other.setEnabled(true);
  platform::AdvanceMs(150);
  box.setEnabled(false);
  other.setEnabled(false);
  EXPECT_EQ(boxTicks, 1);
  EXPECT_GE(otherTicks, 10);
}
