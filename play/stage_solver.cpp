#include "play/stage_solver.h"

#include <array>
#include <cstring>

#include "common/codes.h"
#include "common/ground_checks.h"
#include "common/map_blocks.h"
#include "common/stage_block.h"
#include "platform/text_file.h"
#include "play/key_rules.h"
#include "play/landing_rules.h"
#include "play/move_rule.h"

namespace {

const char* const KeyNames[] = {"LEFT", "UP", "RIGHT", "DOWN", "TURN", "DIG", "JUMP"};

// ---------------------------------------------------------------------------
// The compact form of a state. Permanent walls never change, so only the cells
// that can (walkable ground, holes, gates) are kept: the ground code of those
// whose ground may change, the object of every one. Sprite indices are left
// out: no rule looks at them, so states that differ only there are the same.

enum ObjectByte : uint8_t { ObjNone, ObjHero, ObjHole, ObjStone, ObjPx, ObjYellow, ObjRed, ObjOther };

struct ObjectByteTable {
  uint8_t v[256] = {};
  constexpr ObjectByteTable() {
    for (int i = 0; i < 256; ++i) v[i] = ObjOther;
    v[0] = ObjNone;
    v[static_cast<uint8_t>('N')] = ObjNone;
    v[static_cast<uint8_t>('Q')] = ObjHero;
    v[static_cast<uint8_t>('E')] = ObjHole;
    v[static_cast<uint8_t>('S')] = ObjStone;
    v[static_cast<uint8_t>('P')] = ObjPx;
    v[static_cast<uint8_t>('Y')] = ObjYellow;
    v[static_cast<uint8_t>('R')] = ObjRed;
  }
};
constexpr ObjectByteTable ObjectBytes;

uint8_t objectByte(const Code& c) { return ObjectBytes.v[static_cast<uint8_t>(c.c[0])]; }

constexpr Code ObjectCodes[] = {Object::None, Object::Hero, Object::OpenHole, Code("S 0"),
                                Code("P 0"),   Code("Y 0"),  Code("R 0"),       Object::None};

const Code& objectCode(uint8_t v) { return ObjectCodes[v < std::size(ObjectCodes) ? v : 0]; }

// Ground codes are two digits, so the number itself is the compact form.
uint8_t groundByte(const Code& g) {
  return static_cast<uint8_t>((g.c[0] - '0') * 10 + (g.c[1] - '0'));
}

Code groundCode(uint8_t v) {
  const char text[2] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  return Code(std::string_view(text, 2));
}

bool canChangeGround(const Code& g) { return IsDiggableGround(g) || IsHoleGround(g) || g == Ground::GateClosed; }

bool isTrackedCell(const Code& g) { return g.walkable() || IsHoleGround(g) || g == Ground::GateClosed; }

// Cells a PX block can never be pushed from or into: walls that stay walls.
// Water is one too, for a PX block (it is lost there, and nobody stands in it).
bool isPermanentWall(const Code& g) { return !isTrackedCell(g); }

class StateCodec {
 public:
  explicit StateCodec(const Board& start) : base_(start) {
    for (int c = 0; c < FieldSize; ++c) {
      for (int r = 0; r < FieldSize; ++r) {
        const Code& g = start.GroundMap[c][r];
        if (isTrackedCell(g)) objectCells_.push_back(static_cast<uint8_t>(c * FieldSize + r));
        if (canChangeGround(g)) groundCells_.push_back(static_cast<uint8_t>(c * FieldSize + r));
        wall_[c][r] = isPermanentWall(g);
        diggable_[c][r] = IsDiggableGround(g);
      }
    }
    size_ = objectCells_.size() + groundCells_.size() + ExtraBytes;
  }

  size_t size() const { return size_; }

  void encode(const Board& b, uint8_t* out) const {
    uint8_t* p = out;
    for (uint8_t cell : objectCells_) *p++ = objectByte(b.ObjectMap[cell / FieldSize][cell % FieldSize]);
    for (uint8_t cell : groundCells_) *p++ = groundByte(b.GroundMap[cell / FieldSize][cell % FieldSize]);
    *p++ = static_cast<uint8_t>(b.HeroCol);
    *p++ = static_cast<uint8_t>(b.HeroRow);
    // The facing only counts for a dig or a jump: every arrow sets it anew.
    const bool facingCounts = b.groundAt(b.HeroCol, b.HeroRow) == Ground::JumpPad || digMayHelp(b);
    *p++ = facingCounts ? static_cast<uint8_t>(b.HeroFacing) : 4;
    *p++ = static_cast<uint8_t>(b.NextFlower);
    *p++ = static_cast<uint8_t>(b.YellowTaken);
    *p++ = static_cast<uint8_t>(b.RedTaken);
    *p++ = static_cast<uint8_t>(b.PxPlanted);
    // What no rule will read again is left out, so equal futures meet.
    for (int i = 0; i < 3; ++i) {
      *p++ = static_cast<uint8_t>(b.FlowerSlotState[i]);
      *p++ = b.FlowerSlotState[i] ? objectByte(b.FlowerSlotCode[i]) : 0;
    }
    const bool pending = b.FlowerRestorePending != 0;
    *p++ = pending;
    *p++ = pending ? objectByte(b.FlowerRestoreCode) : 0;
    *p++ = pending ? static_cast<uint8_t>(b.FlowerRestoreCol) : 0;
    *p++ = pending ? static_cast<uint8_t>(b.FlowerRestoreRow) : 0;
    const bool byWalk = b.OnFlowerByWalk != 0;
    *p++ = byWalk;
    *p++ = byWalk ? objectByte(b.FlowerUnderHero) : 0;
  }

  void decode(const uint8_t* in, Board& b) const {
    b = base_;
    const uint8_t* p = in;
    for (uint8_t cell : objectCells_) b.ObjectMap[cell / FieldSize][cell % FieldSize] = objectCode(*p++);
    for (uint8_t cell : groundCells_) b.GroundMap[cell / FieldSize][cell % FieldSize] = groundCode(*p++);
    b.HeroCol = *p++;
    b.HeroRow = *p++;
    b.HeroFacing = *p++;
    b.NextFlower = *p++;
    b.YellowTaken = *p++;
    b.RedTaken = *p++;
    b.PxPlanted = *p++;
    for (int i = 0; i < 3; ++i) {
      b.FlowerSlotState[i] = *p++;
      b.FlowerSlotCode[i] = b.FlowerSlotState[i] ? objectCode(*p) : Code();
      ++p;
    }
    b.FlowerRestorePending = *p++ ? -1 : 0;
    b.FlowerRestoreCode = objectCode(*p++);
    b.FlowerRestoreCol = *p++;
    b.FlowerRestoreRow = *p++;
    b.OnFlowerByWalk = *p++ ? -1 : 0;
    b.FlowerUnderHero = objectCode(*p++);
  }

  // Whether digging one more hole can still help. A hole only ever helps by
  // taking a block (an open one only takes a cell from the hero), and each block
  // fills one hole: so a dig is left out while the holes dug and still open are
  // as many as the blocks left. Any solution keeps working without the digs
  // nobody fills; at worst a refused step against such a hole becomes a turn.
  bool digMayHelp(const Board& b) const {
    int blocks = 0, dugOpen = 0;
    for (uint8_t cell : objectCells_) {
      const int c = cell / FieldSize, r = cell % FieldSize;
      const char o = b.ObjectMap[c][r].first();
      if (o == 'S' || o == 'P') ++blocks;
      if (o == 'E' && diggable_[c][r]) ++dugOpen;
    }
    return dugOpen < blocks;
  }

  // A state from which the stage can never be cleared.
  bool isDead(const Board& b) const {
    // Every PX block needs a hole of its own, and holes only come from open
    // holes and grass that can still be dug.
    int holesLeft = 0;
    int pxLeft = 0;
    for (uint8_t cell : objectCells_) {
      const int c = cell / FieldSize, r = cell % FieldSize;
      const Code& g = b.GroundMap[c][r];
      const char o = b.ObjectMap[c][r].first();
      if (o == 'E' || IsDiggableGround(g)) ++holesLeft;
      if (o != 'P') continue;
      ++pxLeft;
      // A PX block with a lasting wall on one side across each axis can never move.
      const bool horizStuck = wallAt(c - 1, r) || wallAt(c + 1, r);
      const bool vertStuck = wallAt(c, r - 1) || wallAt(c, r + 1);
      if (horizStuck && vertStuck) return true;
    }
    return pxLeft > holesLeft;
  }

 private:
  static constexpr size_t ExtraBytes = 7 + 6 + 4 + 2;
  bool wallAt(int c, int r) const { return !Board::inside(c, r) || wall_[c][r]; }

  Board base_;
  std::vector<uint8_t> objectCells_;
  std::vector<uint8_t> groundCells_;
  bool wall_[FieldSize][FieldSize] = {};
  bool diggable_[FieldSize][FieldSize] = {};  // grass at the start: its holes are dug ones
  size_t size_ = 0;
};

uint64_t hashBytes(const uint8_t* p, size_t n) {
  uint64_t h = 0x243f6a8885a308d3ull ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  for (; i < n; ++i) tail = (tail << 8) | p[i];
  h = (h ^ tail) * 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 31);
}

// Every state found so far, in the order found (which is the BFS queue), with
// the state it came from and the action that led here.
class StateStore {
 public:
  explicit StateStore(size_t stateBytes) : n_(stateBytes) { table_.assign(1 << 16, Slot{Empty, 0}); }

  size_t count() const { return parent_.size(); }
  const uint8_t* at(size_t i) const { return bytes_.data() + i * n_; }
  uint32_t parent(size_t i) const { return parent_[i]; }
  uint8_t action(size_t i) const { return action_[i]; }

  // Adds the state unless it is known; true when it was new.
  bool insert(const uint8_t* s, uint32_t parent, uint8_t action) {
    if ((count() + 1) * 2 > table_.size()) grow();
    const uint64_t h = hashBytes(s, n_);
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    const size_t mask = table_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot slot = table_[i];
      if (slot.index == Empty) {
        table_[i] = Slot{static_cast<uint32_t>(count()), tag};
        bytes_.insert(bytes_.end(), s, s + n_);
        parent_.push_back(parent);
        action_.push_back(action);
        return true;
      }
      if (slot.tag == tag && std::memcmp(at(slot.index), s, n_) == 0) return false;
    }
  }

 private:
  static constexpr uint32_t Empty = 0xffffffffu;
  struct Slot {
    uint32_t index;
    uint32_t tag;  // high half of the hash, so most misses skip the compare
  };
  void grow() {
    std::vector<Slot> bigger(table_.size() * 2, Slot{Empty, 0});
    const size_t mask = bigger.size() - 1;
    for (const Slot& slot : table_) {
      if (slot.index == Empty) continue;
      size_t i = hashBytes(at(slot.index), n_) & mask;
      while (bigger[i].index != Empty) i = (i + 1) & mask;
      bigger[i] = slot;
    }
    table_.swap(bigger);
  }

  size_t n_;
  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> parent_;
  std::vector<uint8_t> action_;
  std::vector<Slot> table_;
};

// Action numbers in the store: 0..5 the keys, 6 + charge the jumps.
uint8_t actionByte(const KeyAction& a) {
  return a.kind == KeyKind::Jump ? static_cast<uint8_t>(6 + a.charge) : static_cast<uint8_t>(a.kind);
}
KeyAction actionOf(uint8_t v) {
  if (v >= 6) return {KeyKind::Jump, static_cast<int8_t>(v - 6)};
  return {static_cast<KeyKind>(v), 0};
}

}  // namespace

std::string ActionText(const KeyAction& a) {
  std::string s = KeyNames[static_cast<int>(a.kind)];
  if (a.kind == KeyKind::Jump) s += " " + std::to_string(a.charge);
  return s;
}

bool ParseActionText(std::string_view line, KeyAction* out) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.remove_suffix(1);
  for (int k = 0; k < 6; ++k) {
    if (line == KeyNames[k]) {
      *out = {static_cast<KeyKind>(k), 0};
      return true;
    }
  }
  if (line.size() == 6 && line.substr(0, 5) == "JUMP " && line[5] >= '1' && line[5] <= '7') {
    *out = {KeyKind::Jump, static_cast<int8_t>(line[5] - '0')};
    return true;
  }
  return false;
}

int ApplyAction(Board& b, const KeyAction& a, NullEffects& fx) {
  fx.clear();
  switch (a.kind) {
    case KeyKind::Left:
    case KeyKind::Up:
    case KeyKind::Right:
    case KeyKind::Down:
      StepHero(b, static_cast<int16_t>(static_cast<int>(a.kind) + 1), fx);
      break;
    case KeyKind::Turn:
      TurnHero(b, fx);
      break;
    case KeyKind::Dig:
      DigFront(b, fx);
      break;
    case KeyKind::Jump: {
      if (!StartJumpCharge(b, fx)) break;
      const int16_t cells = JumpDistance(b, a.charge);
      if (cells > 0) JumpHero(b, cells, false, fx);
      break;
    }
  }
  return fx.outcome;
}

int ReplayActions(Board& b, const std::vector<KeyAction>& actions, NullEffects& fx, size_t* used) {
  for (size_t i = 0; i < actions.size(); ++i) {
    const int outcome = ApplyAction(b, actions[i], fx);
    if (outcome >= 0) {
      if (used) *used = i + 1;
      return outcome;
    }
  }
  if (used) *used = actions.size();
  return -1;
}

namespace {

// The breadth-first search behind the solver: the shortest action list whose
// last action meets `reached` (given the action's outcome and the board after it).
template <class Goal>
SolveResult searchActions(const Board& start, const SolveOptions& options, Goal reached) {
  SolveResult result;
  const StateCodec codec(start);
  const size_t n = codec.size();
  StateStore store(n);
  std::vector<uint8_t> buf(n);
  codec.encode(start, buf.data());
  store.insert(buf.data(), 0, 0);

  // A jump of one charge level stands for every level that jumps as far.
  static constexpr int8_t JumpLevels[] = {1, 3, 5, 6, 7};
  std::vector<KeyAction> moves = {{KeyKind::Left, 0}, {KeyKind::Up, 0},  {KeyKind::Right, 0},
                                  {KeyKind::Down, 0}, {KeyKind::Turn, 0}, {KeyKind::Dig, 0}};
  Board from, next;
  NullEffects fx;
  for (size_t i = 0; i < store.count(); ++i) {
    codec.decode(store.at(i), from);
    const bool onPad = from.groundAt(from.HeroCol, from.HeroRow) == Ground::JumpPad;
    const bool digUseful = codec.digMayHelp(from);
    int16_t lastCells = -1;
    const size_t tries = moves.size() + (onPad ? std::size(JumpLevels) : 0);
    for (size_t m = 0; m < tries; ++m) {
      KeyAction a = m < moves.size() ? moves[m] : KeyAction{KeyKind::Jump, JumpLevels[m - moves.size()]};
      if (a.kind == KeyKind::Dig && !digUseful) continue;
      if (a.kind == KeyKind::Jump) {
        const int16_t cells = JumpDistance(from, a.charge);
        if (cells == 0 || cells == lastCells) continue;  // cancelled, or no farther than the last
        lastCells = cells;
      }
      next = from;
      const int outcome = ApplyAction(next, a, fx);
      if (reached(outcome, next)) {
        result.solved = true;
        result.states = store.count();
        std::vector<KeyAction> path{a};
        for (size_t k = i; k != 0; k = store.parent(k)) path.push_back(actionOf(store.action(k)));
        result.actions.assign(path.rbegin(), path.rend());
        return result;
      }
      if (outcome >= 0) continue;  // MISS or WARP
      if (codec.isDead(next)) continue;
      codec.encode(next, buf.data());
      store.insert(buf.data(), static_cast<uint32_t>(i), actionByte(a));
    }
    if (store.count() >= options.maxStates) {
      result.limitHit = true;
      break;
    }
  }
  result.states = store.count();
  return result;
}

}  // namespace

SolveResult SolveStage(const Board& start, const SolveOptions& options) {
  return searchActions(start, options, [](int outcome, const Board&) { return outcome == OutcomeClear; });
}

SolveResult ReachCell(const Board& start, int col, int row, const SolveOptions& options) {
  return searchActions(start, options, [col, row](int outcome, const Board& b) {
    return outcome < 0 && b.HeroCol == col && b.HeroRow == row;
  });
}

bool LoadStageFromMapFile(const QString& path, int blockNo, Board* board, QString* error) {
  const platform::TextRead read = platform::ReadTextLines(path);
  if (read.status != platform::FileStatus::Ok) {
    *error = QStringLiteral("cannot read %1").arg(path);
    return false;
  }
  const FoundBlock found = findBlockForPlay(read.lines, blockNo);
  if (found.status != BlockSearch::Found) {
    *error = QStringLiteral("block %1 not found in %2").arg(blockNo).arg(path);
    return false;
  }
  const QString problem = validateStageBlock(found.block);
  if (!problem.isEmpty()) {
    *error = problem;
    return false;
  }
  loadBoard(found.block, *board, nullptr);
  return true;
}

bool ReadSolutionFile(const QString& path, std::vector<KeyAction>* actions, QString* error) {
  const platform::TextRead read = platform::ReadTextLines(path);
  if (read.status != platform::FileStatus::Ok) {
    *error = QStringLiteral("cannot read %1").arg(path);
    return false;
  }
  actions->clear();
  for (int i = 0; i < read.lines.size(); ++i) {
    KeyAction a;
    if (!ParseActionText(read.lines[i].toStdString(), &a)) {
      *error = QStringLiteral("%1 line %2: not an action").arg(path).arg(i + 1);
      return false;
    }
    actions->push_back(a);
  }
  return true;
}

QStringList SolutionLines(const std::vector<KeyAction>& actions) {
  QStringList lines;
  for (const KeyAction& a : actions) lines << QString::fromStdString(ActionText(a));
  return lines;
}
