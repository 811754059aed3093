#pragma once
// THE TEST SEAM OF THE PLATFORM LAYER. What tests and benchmarks use to drive
// and watch the platform: virtual time, the random sequence, the help viewer's
// count, the end of the process, the sound back ends and the file calls. The
// game never includes this file: only tests, benchmarks and the platform files
// that implement it do (tests/layering_test.cpp checks it).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class AudioBackend;

// ---- The clock (platform/clock.h) ----
// Switches between the real clock (the program's, the default) and the
// virtual one: Sleep moves virtual time on without waiting, DoEvents fires the
// timers that are due.
void UseVirtualClock(bool on);
// Virtual clock only: advances time by ms, firing every timer that falls due,
// in time order. Returns the time reached.
int64_t AdvanceMs(int64_t ms);
// Virtual clock only: advances until pred() holds or maxMs have passed.
bool AdvanceUntil(const std::function<bool()>& pred, int64_t maxMs, int64_t stepMs = 10);
// Observes the start of each pause, after the pending changes were painted,
// so a test can look at the screen there.
void SetPauseObserver(std::function<void(int ms)> observer);

// ---- Operating system services (platform/system.h) ----
// Starts the random sequence again.
void ResetRandom();
// How often the help viewer was opened; on the virtual clock it only counts.
int HelpOpenCount();
// EndProcess runs this first: a hook that throws ends a test's flow instead
// of the process; one that returns still ends the process.
void SetProcessEndHook(std::function<void()> hook);
// The exit status the last EndProcess was asked for.
int ProcessEndStatus();

// ---- Sound (platform/music_device.h) ----
// The SDL one, the program's, opens the audio device on first use with the
// environment then in force (SDL_AUDIODRIVER and friends). The recording one
// hears nothing and writes down what would have been heard; its tunes last as
// long as their MIDI files say, on the clock of platform/clock.h.
enum class AudioBackendKind { Sdl, Recording };
void SelectAudioBackend(AudioBackendKind kind);
AudioBackend& CurrentAudioBackend();
// The recording back end's log: one line per thing heard, in order:
// "open <path>", "play", "stop", "close", "wave <path>".
QStringList RecordedAudio();
void ClearRecordedAudio();
// The SDL one runs this just before it closes the sound card, on the thread
// that closes it: a test makes the closing slow, or sees where it runs. An
// empty hook takes it away.
void SetCardCloseHook(std::function<void()> hook);

// ---- File calls (platform/text_file.h) ----
// A test watches the file calls from ResetFileCalls() on: it can make any
// single call fail with an errno of its choice (a write then writes half of
// its bytes first, as on a full disk), or cut the operation off right after a
// call by throwing SimulatedCrash, as if the process had been killed there.
// Lock is the taking of a folder's lock or a temporary file's; Keep the
// setting of a replaced file's permissions, owner and group on its successor.
enum class FileCall { Open, Read, Write, Flush, Close, Rename, Remove, Lock, Keep };
struct FileCallRecord {
  FileCall call;
  QString path;
};
struct SimulatedCrash {};
void ResetFileCalls();  // starts watching: no call counted, no fault armed
void StopWatchingFileCalls();
const std::vector<FileCallRecord>& WatchedFileCalls();
void FailFileCall(int n, int error);  // the n-th call from the reset fails
// The nth call of one kind from the reset fails (FileCall::Write, 1: the
// first write), however many calls of other kinds come before it.
void FailFileCallOf(FileCall call, int nth, int error);
void CrashAfterFileCall(int n);       // the n-th call is made, then the crash
const char* FileCallName(FileCall call);

}  // namespace platform
