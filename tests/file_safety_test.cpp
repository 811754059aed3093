// Every operation that changes the player's files, run once cleanly and then
// once for each file call it makes: with that call failing (as on a full disk,
// a disk error or a folder that cannot be written), and with the operation cut
// off right after it (as by a crash, after which the program starts again).
// The files must be the old ones or the new ones, never anything else, and a
// failure must say so and never show or sound a success.
#include <QDir>
#include <cerrno>
#include <map>
#include <optional>

#include "common/map_files.h"
#include "common/play_record.h"
#include "common/play_record_codec.h"
#include "editor/edit_stage.h"
#include "editor/form_edit.h"
#include "slots/stage_catalogue.h"
#include "tests/case_name.h"
#include "tests/slot_fixture.h"

namespace {

// The files of the data folder and of the folder the chooser picks, by name
// ("out/" before the latter), with their bytes. The date line of the play
// record is left out: it holds the time of writing.
using Files = std::map<QString, QByteArray>;

class FileSafetyTest;

struct FileOperation {
  std::string name;
  // Everything up to the moment the user starts the operation.
  std::function<void(FileSafetyTest&)> prepare;
  // Starts it as the user does; calls begin() right before the action that
  // changes the files, so only the operation's own calls are counted.
  std::function<void(FileSafetyTest&)> run;
  // True when the screen shows or sounds that the change was made.
  std::function<bool(FileSafetyTest&)> shownDone;
  // Files that a failure may leave new: the backup of the clear-all stands
  // before the map file is cleared.
  QStringList newOnFailure = {};
};

void PrintTo(const FileOperation& op, std::ostream* os) { *os << op.name; }

enum class FaultKind { None, Fail, Crash };
struct Fault {
  FaultKind kind = FaultKind::None;
  int call = 0;
  int error = 0;
};

const char* errorName(int e) { return e == ENOSPC ? "ENOSPC" : e == EIO ? "EIO" : "EACCES"; }

class FileSafetyTest : public UnitFolderTest, public ::testing::WithParamInterface<FileOperation> {
 public:
  using SlotTest::advance;
  using SlotTest::answers;
  using SlotTest::chooserConfirms;
  using SlotTest::count;
  using SlotTest::onSlot;
  using SlotTest::openSlots;
  using SlotTest::rightPress;
  using SlotTest::sel;
  using SlotTest::typed;
  using UnitFolderTest::out;

  Fault fault;
  bool began = false;

  void begin() {
    platform::ResetFileCalls();
    if (fault.kind == FaultKind::Fail) platform::FailFileCall(fault.call, fault.error);
    if (fault.kind == FaultKind::Crash) platform::CrashAfterFileCall(fault.call);
    began = true;
  }

  // ---- the screens ----
  FormEdit& ed() { return forms().Edit(); }
  bool modified() { return ed().Caption().endsWith(U("～更新あり")); }
  void openEditor(int slot) {
    story().MapFilePath = userMap(1);
    story().StageNo = static_cast<int16_t>(slot);
    ed().EditStart();
    ed().Show();
  }
  void placeStone(int cell) {
    ed().PicElm[Element::Stone]->onClick();
    ed().PicEdit[cell]->onMouseDown(2, 0, 0, 0);
  }
  bool shown(const char* title) const {
    for (const auto& m : ui::AskedMessages())
      if (m.title == U(title)) return true;
    return false;
  }

  // ---- the files ----
  void SetUp() override {
    UnitFolderTest::SetUp();
    writeUserMap(1, {SlotStage(3, "alpha"), SlotStage(7, "seven", "20@ 20R")});
    writeUserMap(2, {SlotStage(5, "five", "20@")});
    for (int n = 3; n <= 5; ++n) writeUserMap(n, {});
    writeMap({SlotStage(1, "older backup")}, "YourMD01.BAK");
    playrecord::PlayRecordValues record;
    record.StageReached = 4;
    ASSERT_EQ(platform::WriteTextLines(path("PlayInfo.DAT"), playrecord::EncodeRecord(record, "stamp")),
              platform::FileStatus::Ok);
    writeUnit("alpha.UNT", {"an older export"});
    writeUnit("in.UNT", SlotStage(1, "imported", "20@ 20Y 20Y"));
    writeUnit("route.ANS", {"an older answer"});
    base = files();
  }
  void TearDown() override {
    platform::StopWatchingFileCalls();
    UnitFolderTest::TearDown();
  }

  Files files() const {
    Files f;
    const auto add = [&f](const QString& folder, const QString& prefix) {
      const QDir d(folder);
      for (const QString& name : d.entryList(QDir::Files | QDir::Hidden)) {
        if (name.endsWith(".mid") || name.endsWith(".ogg") || name.endsWith(".wav")) continue;  // music and sounds
        if (name == ".korimo-lock") continue;  // empty: only how copies of the game take turns
        QFile file(d.filePath(name));
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        if (name == "PlayInfo.DAT") {
          QList<QByteArray> lines = bytes.split('\n');
          if (lines.size() > 1) lines[1] = "(date)\r";
          bytes = lines.join('\n');
        }
        f[prefix + name] = bytes;
      }
    };
    add(dir.path(), "");
    add(out, "out/");
    return f;
  }
  void restoreFiles(const Files& f) {
    for (const auto& [name, bytes] : files()) QFile::remove(name.startsWith("out/") ? QDir(out).filePath(name.mid(4)) : path(name));
    for (const auto& [name, bytes] : f) {
      QFile file(name.startsWith("out/") ? QDir(out).filePath(name.mid(4)) : path(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
  }

  // The program started again from nothing but the files.
  void freshStart() {
    platform::StopWatchingFileCalls();
    game().music.StopBgm();
    newGame();
    ui::ClearModalResponders();
    answers.clear();
    typed.clear();
    startGame();
    ui::AskedMessages().clear();
    platform::ClearRecordedAudio();
  }

  struct Outcome {
    Files before, after;
    std::vector<platform::FileCallRecord> calls;
    QStringList messages;
    bool crashed = false, done = false;
  };

  Outcome runOnce(const FileOperation& op, const Fault& f) {
    Outcome o;
    restoreFiles(base);
    freshStart();
    op.prepare(*this);
    o.before = files();
    ui::AskedMessages().clear();
    platform::ClearRecordedAudio();
    fault = f;
    began = false;
    try {
      op.run(*this);
    } catch (const platform::SimulatedCrash&) {
      o.crashed = true;
    } catch (const ProgramEnded&) {
    }
    EXPECT_TRUE(began) << "the operation never began";
    o.calls = platform::WatchedFileCalls();
    platform::StopWatchingFileCalls();
    for (const auto& m : ui::AskedMessages())
      if (!m.isInput) o.messages << m.title + ": " + m.prompt;
    if (o.crashed) {
      freshStart();
    } else {
      o.done = op.shownDone && op.shownDone(*this);
    }
    o.after = files();
    return o;
  }

  Files base;
};

bool isChange(platform::FileCall c) { return c == platform::FileCall::Rename || c == platform::FileCall::Remove; }

QString describe(const std::vector<platform::FileCallRecord>& calls) {
  QString s;
  for (size_t i = 0; i < calls.size(); ++i)
    s += QString("  %1 %2 %3\n").arg(i + 1).arg(platform::FileCallName(calls[i].call), QFileInfo(calls[i].path).fileName());
  return s;
}

// Which files differ from `expected`, by name.
QStringList differing(const Files& actual, const Files& expected, const QStringList& allowed = {}) {
  QStringList names;
  std::map<QString, int> all;
  for (const auto& kv : actual) all[kv.first];
  for (const auto& kv : expected) all[kv.first];
  for (const auto& kv : all) {
    const QString& name = kv.first;
    if (allowed.contains(name)) continue;
    const auto a = actual.find(name), e = expected.find(name);
    const bool same = (a == actual.end()) == (e == expected.end()) && (a == actual.end() || a->second == e->second);
    if (!same) names << name;
  }
  return names;
}

// What a new start finds: a temporary file left in the folder the chooser
// picked is not among them, as the next start cannot know that folder (the
// next write into that folder removes it).
Files afterRestart(Files f) {
  for (auto it = f.begin(); it != f.end();)
    it = it->first.startsWith("out/") && it->first.endsWith(platform::TempFileSuffix) ? f.erase(it) : std::next(it);
  return f;
}

// The files that are neither the old one nor the new one.
QStringList neitherOldNorNew(const Files& after, const Files& before, const Files& done) {
  QStringList names;
  std::map<QString, int> all;
  for (const Files* f : {&after, &before, &done})
    for (const auto& kv : *f) all[kv.first];
  for (const auto& kv : all) {
    const QString& name = kv.first;
    auto valueIn = [&name](const Files& f) { return f.count(name) ? std::optional<QByteArray>(f.at(name)) : std::nullopt; };
    const auto now = valueIn(after);
    if (now != valueIn(before) && now != valueIn(done)) names << name;
  }
  return names;
}

TEST_P(FileSafetyTest, EveryCallFailingOrCutOffLeavesTheOldFilesOrTheNew) {
  const FileOperation& op = GetParam();
  const Outcome clean = runOnce(op, {});
  ASSERT_FALSE(clean.crashed);
  ASSERT_TRUE(clean.done) << "the clean run shows no success; messages: " << clean.messages.join(" | ").toStdString();
  ASSERT_FALSE(differing(clean.after, clean.before).isEmpty()) << "the clean run changed no file";
  ASSERT_TRUE(neitherOldNorNew(clean.after, clean.before, clean.after).isEmpty());
  const Files old = clean.before, done = clean.after;

  int first = 0, last = 0;  // the first and the last call that changes a file
  const int calls = static_cast<int>(clean.calls.size());
  for (int k = 1; k <= calls; ++k)
    if (isChange(clean.calls[k - 1].call)) {
      if (!first) first = k;
      last = k;
    }
  ASSERT_GT(first, 0) << describe(clean.calls).toStdString();

  const int errors[] = {ENOSPC, EIO, EACCES};
  for (int k = 1; k <= calls; ++k) {
    const auto& call = clean.calls[k - 1];
    const std::string where = std::to_string(k) + " of " + std::to_string(calls) + " (" +
                              platform::FileCallName(call.call) + " " + QFileInfo(call.path).fileName().toStdString() +
                              ")\n" + describe(clean.calls).toStdString();
    {
      const int error = errors[k % 3];
      SCOPED_TRACE("call " + where + "fails with " + errorName(error));
      const Outcome o = runOnce(op, {FaultKind::Fail, k, error});
      EXPECT_FALSE(o.crashed);
      if (k <= last) {
        EXPECT_EQ(differing(o.after, old, op.newOnFailure), QStringList()) << "files changed by a failed operation";
        EXPECT_FALSE(o.done) << "a failure shown as a success";
        QStringList errorsShown;
        for (const QString& m : o.messages)
          if ((m.startsWith(U("エラー: ")) || m.startsWith(U("致命的なエラー: "))) && !clean.messages.contains(m))
            errorsShown << m;
        EXPECT_FALSE(errorsShown.isEmpty()) << "no message says it failed: " << o.messages.join(" | ").toStdString();
      } else {
        EXPECT_EQ(differing(o.after, done), QStringList()) << "the change stands once it is made";
      }
    }
    {
      SCOPED_TRACE("crash after call " + where);
      const Outcome o = runOnce(op, {FaultKind::Crash, k, 0});
      EXPECT_TRUE(o.crashed);
      const Files found = afterRestart(o.after);
      EXPECT_EQ(neitherOldNorNew(found, old, done), QStringList()) << "files neither old nor new after a crash";
      if (k < first) {
        EXPECT_EQ(differing(found, old), QStringList()) << "nothing had changed yet";
      }
      if (k >= last) {
        EXPECT_EQ(differing(found, done), QStringList()) << "the change had been made";
      }
    }
  }
}

const FileOperation Operations[] = {
    {"play record save",
     [](FileSafetyTest&) { story().StageReached = 9; },
     [](FileSafetyTest& t) {
       t.begin();
       game().SavePlayInfo();
     },
     [](FileSafetyTest&) {
       // Saving the record shows nothing; the file is the proof.
       return playrecord::DecodeRecordFile(platform::ReadRawLines(PlayInfoPath(story().DataDir)).lines).values.StageReached == 9;
     }},
    {"slot delete", [](FileSafetyTest&) {},
     [](FileSafetyTest& t) {
       t.onSlot(1, 3, [&t](FormSelect& s) {
         t.begin();
         s.ComDelete_Click();
       });
     },
     [](FileSafetyTest& t) {
       return t.count("Sound4") > 0 || IsEmptySlotCaption(slotWindow().StageCaption[1][3]) ||
              IsEmptySlotCaption(t.sel().OptStage[3]->text());
     }},
    {"slot copy", [](FileSafetyTest&) {},
     [](FileSafetyTest& t) {
       t.openSlots([&t](FormSelect& s) {
         s.HScrMap->setValue(1);
         FileSafetyTest::rightPress(s, 3);
         s.HScrMap->setValue(2);
         t.begin();
         FileSafetyTest::rightPress(s, 5);
       });
     },
     [](FileSafetyTest& t) {
       return t.count("Sound9") > 0 || slotWindow().StageCaption[2][5] == "05:alpha" || t.sel().OptStage[5]->text() == "05:alpha";
     }},
    {"clear all with its backup", [](FileSafetyTest&) {},
     [](FileSafetyTest& t) {
       t.openSlots([&t](FormSelect& s) {
         s.HScrMap->setValue(1);
         t.begin();
         s.mnuAllClear->click();
       });
     },
     [](FileSafetyTest& t) {
       return t.count("Sound4") > 0 || t.shown("削除完了") || IsEmptySlotCaption(slotWindow().StageCaption[1][3]);
     },
     {"YourMD01.BAK"}},
    {"import", [](FileSafetyTest&) {},
     [](FileSafetyTest& t) {
       t.chooserConfirms(t.out, "in.UNT");
       t.onSlot(1, 3, [&t](FormSelect& s) {
         t.begin();
         s.mnuUNTLoad->click();
       });
     },
     [](FileSafetyTest& t) { return t.count("Sound19") > 0 || slotWindow().StageCaption[1][3] == "03:imported"; }},
    {"export", [](FileSafetyTest&) {},
     [](FileSafetyTest& t) {
       t.typed = {"alpha", ""};
       t.chooserConfirms(t.out);
       t.onSlot(1, 3, [&t](FormSelect& s) {
         t.begin();
         s.mnuUNTSave->click();
       });
     },
     [](FileSafetyTest& t) { return t.count("Sound20") > 0; }},
    {"editor save",
     [](FileSafetyTest& t) {
       t.openEditor(3);
       t.placeStone(55);
     },
     [](FileSafetyTest& t) {
       t.begin();
       t.ed().ComSave->click();
     },
     [](FileSafetyTest& t) { return !t.modified() || editor().EditItem[55] != "12"; }},
    {"editor left with Yes",
     [](FileSafetyTest& t) {
       ui::SetModalResponder("FormSelect", [](ui::Form& f) {
         slotWindow().SelectOK = 0;
         f.Hide();
       });
       t.openEditor(3);
       t.placeStone(55);
     },
     [](FileSafetyTest& t) {
       t.answers = {ui::vbYes};
       t.begin();
       t.ed().ComEnd->click();
     },
     [](FileSafetyTest& t) { return !t.ed().Visible() || !t.modified(); }},
    {"test block write", [](FileSafetyTest& t) { t.openEditor(3); },
     [](FileSafetyTest& t) {
       t.begin();
       t.ed().ComConvert->click();
     },
     [](FileSafetyTest& t) { return forms().Main().Visible() || story().TestPlay || !t.ed().Visible(); }},
    {"test block removal",
     [](FileSafetyTest& t) {
       t.openEditor(3);
       t.ed().ComConvert->click();
       t.advance(1850);
     },
     [](FileSafetyTest& t) {
       t.begin();
       forms().Main().ComTestEnd->click();
     },
     [](FileSafetyTest&) {
       // Back in the editor either way; the file is the proof.
       return !platform::ReadTextLines(story().MapFilePath).lines.contains("@00");
     }},
    {"answer file save",
     [](FileSafetyTest&) {
       editor().StageComment = "route";
       session().setAnswerText("045\r146\r");
     },
     [](FileSafetyTest& t) {
       t.typed = {"route", ""};
       t.chooserConfirms(t.out);
       t.begin();
       forms().Main().SaveAnsData();
     },
     [](FileSafetyTest& t) { return t.count("Sound20") > 0; }},
};

INSTANTIATE_TEST_SUITE_P(Operations, FileSafetyTest, ::testing::ValuesIn(Operations), CaseName());

}  // namespace
