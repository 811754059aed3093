#pragma once
// Screen tests: the real windows, headless, on the virtual clock, with a
// recording sound back end and message boxes answered by the test. Each test
// works in a fresh data folder of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <functional>

#include "common/game_text.h"
#include "common/map_files.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "tests/board_fixture.h"
#include "tests/screen_harness.h"
#include "ui/form.h"

// The lines of a stage block drawn as a picture (see board_fixture.h).
inline QStringList StageFromPicture(int no, const std::vector<std::string>& picture, int firstFlower = 0,
                                    int bgm = 0, const QString& comment = "test") {
  const Board b = BoardFromPicture(picture);
  QStringList out{"@" + TwoDigits(no)};
  for (int r = 0; r < 10; ++r) {
    QString row;
    for (int c = 0; c < 10; ++c) row += QString::fromStdString(b.GroundMap[c][r].str());
    out << row;
  }
  out << comment;
  bool hero = false;
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r)
      if (b.ObjectMap[c][r] == "QW") hero = true;
  out << (hero ? QString("%1%2").arg(b.HeroCol).arg(b.HeroRow) : QString("*"));
  auto list = [&](char letter) {
    QString s;
    for (int c = 0; c < 10; ++c)
      for (int r = 0; r < 10; ++r)
        if (b.ObjectMap[c][r].first() == letter) s += QString("%1%2").arg(c).arg(r);
    return s.isEmpty() ? QString("*") : s;
  };
  out << list('S') << list('Y') << list('R') << list('P');
  QString holes;
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r) {
      const Code& g = b.GroundMap[c][r];
      if (g == "13" || g == "14" || g == "38" || g == "39") holes += QString("%1%2").arg(c).arg(r);
    }
  out << (holes.isEmpty() ? QString("*") : holes);
  out << QString::number(firstFlower) << QString::number(bgm) << "END@" + TwoDigits(no);
  return out;
}

// Another copy of the game on the same data folder stores `block` as block
// `no` of a map file, or with no block removes that block.
inline void StoreAsAnotherCopy(const QString& mapPath, int no, const QStringList& block) {
  QList<QByteArray> raw;
  for (const QString& l : block) raw << platform::EncodeCp932(l);
  ASSERT_EQ(ReplaceBlock(mapPath, static_cast<int16_t>(no), raw), BlockChange::Done);
}

// A key pressed and let go on a window, as the window system brings it to
// the window's handle rather than to a widget.
inline void SendKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent down(QEvent::KeyPress, key, mods);
  QCoreApplication::sendEvent(window->windowHandle(), &down);
  QKeyEvent up(QEvent::KeyRelease, key, mods);
  QCoreApplication::sendEvent(window->windowHandle(), &up);
}

class ScreenTest : public ::testing::Test {
 protected:
  RunFolder dir;
  std::deque<int> answers;  // answers for the next message boxes, in order
  std::deque<QString> typed;  // texts typed into the next input boxes, in order

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    NewRun([this](const ui::MessageRecord& m, QString* text) {
      if (m.isInput && !typed.empty()) {
        *text = typed.front();
        typed.pop_front();
        return int(ui::vbOK);
      }
      if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
      }
      return AnswerYesOrOk(m);
    });
  }

  void TearDown() override { EndRun(); }

  QString path(const QString& name) const { return dir.filePath(name); }
  QByteArray bytes(const QString& p) const {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The texts of the message boxes asked so far, in order.
  QStringList prompts() const {
    QStringList out;
    for (const auto& m : ui::AskedMessages()) out << m.prompt;
    return out;
  }

  void writeMap(const QList<QStringList>& blocks, const QString& name = "MapData.DAT") {
    QStringList lines{"<MapData.DAT>", "<KORIMO MAPDATA>"};
    for (const QStringList& b : blocks) lines << b;
    ASSERT_EQ(platform::WriteTextLines(path(name), lines), platform::FileStatus::Ok);
  }

  // Runs `act`: true when it ended the program.
  static bool endsTheProgram(const std::function<void()>& act) {
    try {
      act();
    } catch (const ProgramEnded&) {
      return true;
    }
    return false;
  }

  // Start-up as the program makes it, up to the title screen.
  void startGame() { game().Main(); }
  // The program started again from nothing: new windows, the state cleared.
  void newGame() {
    CurrentGame().reset();
    CurrentGame() = std::make_unique<Game>();
  }

  FormMain& m() { return forms().Main(); }
  // Story play of a stage as from the title's PLAY, up to the end of its
  // intro; nothing heard so far counts.
  void playStage(int stage) {
    OpenStage(stage);
    finishIntro();
    platform::ClearRecordedAudio();
  }
  // The play screen set up for the stage and the kind of play the story
  // holds (user play, test play) and shown, up to the end of its intro;
  // nothing heard so far counts.
  void openPlayScreen() {
    m().InitialTreat();
    m().Show();
    finishIntro();
    platform::ClearRecordedAudio();
  }

  void advance(int64_t ms) { platform::AdvanceMs(ms); }
  // The intro of a stage takes nine ticks of 200 ms.
  void finishIntro() { advance(1850); }
  void key(int code, int shift = 0) { forms().Main().pressKey(code, shift); }

  QStringList sounds() const {
    QStringList out;
    for (const QString& l : platform::RecordedAudio())
      if (l.startsWith("wave ")) out << QFileInfo(l.mid(5)).completeBaseName();
    return out;
  }
  QStringList music() const {
    QStringList out;
    for (const QString& l : platform::RecordedAudio())
      if (!l.startsWith("wave ")) out << (l.startsWith("open ") ? "open " + QFileInfo(l.mid(5)).completeBaseName() : l);
    return out;
  }
};


