/*
 * Applies one key action at a time to the board. Each function checks its conditions before
 * changing cells and reports sounds and pictures through the effects object, so the rules need no
 * window. StepHero stores its move kind on the board before the walk and FinishStep follow.
 */
#include "play/key_rules.h"

#include "common/codes.h"
#include "play/move_rule.h"
#include "play/step_rules.h"

int16_t StepHero(Board& b, int16_t facing, StepEffects& fx) {
  b.HeroFacing = facing;
  if (IsFrontOutside(b)) return MoveBlocked;
  b.MoveKind = ClassifyMove(b);
  if (b.MoveKind == MoveBlocked) return MoveBlocked;
  if (b.MoveKind == MovePushStone) fx.sound(SoundPushStone);
  if (b.MoveKind == MovePushPx) fx.sound(SoundPushPx);
  fx.walkStep();
  FinishStep(b, fx);
  return b.MoveKind;
}

void TurnHero(Board& b, StepEffects& fx) {
  // The remainder makes facing 4 wrap round to 1, since 4 % 4 + 1 = 1, while 3 becomes 4.
  b.HeroFacing = static_cast<int16_t>(b.HeroFacing % 4 + 1);
  fx.sound(SoundTurn);
}

bool DigFront(Board& b, StepEffects& fx) {
  const int fc = GetFrontCol(b), fr = GetFrontRow(b);
  const Code ground = b.groundAt(fc, fr);
  if (IsFrontOutside(b) || b.objectAt(fc, fr) != Object::None || !IsDiggableGround(ground)) {
    fx.sound(SoundRefuse);
    return false;
  }
  const Code hole = ground == Ground::LightGrass ? Ground::HoleLightGrass : Ground::HoleDarkGrass;
  b.ObjectMap[fc][fr] = Object::OpenHole;
  b.GroundMap[fc][fr] = hole;
  fx.sound(SoundDig);
  fx.paintTile(fc, fr, hole);
  fx.dug(fc, fr);
  return true;
}

bool StartJumpCharge(const Board& b, StepEffects& fx) {
  if (b.groundAt(b.HeroCol, b.HeroRow) != Ground::JumpPad) {
    fx.sound(SoundJumpCancel);
    return false;
  }
  fx.sound(SoundCharge);
  return true;
}
