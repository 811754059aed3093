// Test entry: one QApplication on the offscreen platform, the virtual clock,
// a cache folder of the run's own, and message boxes answered by the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/testing.h"
#include "ui/msgbox.h"
#include "ui/testing.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // Music renderings go to a cache of the run's own, not the user's.
  QTemporaryDir cache;
  setenv("XDG_CACHE_HOME", cache.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  platform::UseVirtualClock(true);
  // A box nobody expected is answered with its first button and stays on record.
  ui::SetMessageResponder([](const ui::MessageRecord& m, QString*) {
    switch (m.style & 7) {
      case ui::vbYesNo:
      case ui::vbYesNoCancel: return int(ui::vbYes);
      default: return int(ui::vbOK);
    }
  });
  return RUN_ALL_TESTS();
}
