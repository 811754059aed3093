#pragma once
// Small services of the operating system: random numbers, the date and time as
// text, the data folder, the help viewer.
#include <QString>
#include <thread>

namespace platform {

// Random numbers in [0, 1) from a generator seeded with one fixed number at
// start-up: the same sequence in every run.
double Rnd();

// Ends the process at once with the exit status given (0 after a quit, other
// values after a fatal error): no window's handler runs and nothing is saved;
// the sound card is left to the system to close, since closing it waits for
// its thread.
[[noreturn]] void EndProcess(int status = 0);

// The current date and time ("26/12/17 09:05:00"), and the time alone.
QString NowDateTimeText();
QString NowTimeText();

// The folder the game works in. On Linux paths have no short form; the path is
// returned as it is.
QString GetShortPath(const QString& longPath);

// When the current folder holds no MapData.DAT, moves into the per-user data
// folder ($XDG_DATA_HOME/korimo), creating it and copying in the shipped data
// files that are missing or older there. User files are never touched.
struct DataFolder {
  QString dir;           // the folder the game works in, or the one it could not use
  bool ready = true;     // false when it could not be made, filled or entered
  bool perUser = false;  // the per-user folder: its shipped files may be copies the player keeps
};
DataFolder PrepareDataFolder(const QString& shippedDataDir);

// The system's font configuration (every font file listed and its cache read)
// is read on a thread of its own while the toolkit starts, so the first window
// does not wait for it. The first text must not be measured before wait().
class FontPreparation {
 public:
  FontPreparation();
  ~FontPreparation() { wait(); }
  FontPreparation(const FontPreparation&) = delete;
  FontPreparation& operator=(const FontPreparation&) = delete;
  void wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// The help viewer: opens the help file in a window of its own.
void SetHelpFile(const QString& path);
QString HelpFile();
void OpenHelp();

}  // namespace platform
