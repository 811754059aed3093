#pragma once
// The stage solver: a breadth-first search over whole play states that finds
// the shortest list of key actions clearing a stage. It drives the very board
// rules the play screen uses (the play keys' rules and JumpHero with
// NullEffects), so a solution it finds is one the game accepts.
//
// Key actions are what the player presses: an arrow (face, then step if the
// rule lets him), Shift (turn clockwise), Z (dig the front cell), and a jump
// from a pad (X, wait for the charge level, X). Solution files hold one action
// a line: "LEFT", "UP", "RIGHT", "DOWN", "TURN", "DIG", "JUMP 5".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "common/board.h"
#include "play/rule_effects.h"

enum class KeyKind : uint8_t { Left, Up, Right, Down, Turn, Dig, Jump };

struct KeyAction {
  KeyKind kind = KeyKind::Turn;
  int8_t charge = 0;  // Jump only: the meter level 1..7 at the second X
  bool operator==(const KeyAction& o) const { return kind == o.kind && charge == o.charge; }
};

std::string ActionText(const KeyAction& a);
// Reads one solution-file line; false for anything else (blank lines included).
bool ParseActionText(std::string_view line, KeyAction* out);

// Plays one key action on the board by the play keys' rules. Returns the outcome
// the action ended the stage with, or -1 while the stage still runs. fx keeps
// the outcome; it is cleared first.
int ApplyAction(Board& b, const KeyAction& a, NullEffects& fx);

// Replays a whole action list; the outcome of the action that ended the stage
// (with *used = how many actions ran), or -1 when the list ran out first.
int ReplayActions(Board& b, const std::vector<KeyAction>& actions, NullEffects& fx, size_t* used = nullptr);

struct SolveOptions {
  // The search gives up once it has stored this many states.
  size_t maxStates = 8'000'000;
};

struct SolveResult {
  bool solved = false;
  bool limitHit = false;  // gave up at maxStates: the stage may still be solvable
  std::vector<KeyAction> actions;
  uint64_t states = 0;  // distinct states stored
};

// Shortest solution of the stage as it stands on `start` (loaded by loadBoard).
SolveResult SolveStage(const Board& start, const SolveOptions& options = {});

// Shortest action list after which the hero stands on (col, row), walked or
// landed there, with the stage still running; `solved` when there is one. The
// search keeps only states from which the stage can still be cleared.
SolveResult ReachCell(const Board& start, int col, int row, const SolveOptions& options = {});

// Block blockNo of a map file, read and checked as the play screen reads it and
// loaded onto *board. False with *error set when the file or block is unusable.
bool LoadStageFromMapFile(const QString& path, int blockNo, Board* board, QString* error);

// A solution file: one action a line. False with *error when a line is unreadable.
bool ReadSolutionFile(const QString& path, std::vector<KeyAction>* actions, QString* error);
QStringList SolutionLines(const std::vector<KeyAction>& actions);
