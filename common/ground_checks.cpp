/*
 * Sorts ground codes by exact comparison, so a code outside these short lists, such as sand for
 * digging, simply gives false.
 */
#include "common/ground_checks.h"

#include "common/codes.h"

bool IsWaterGround(const Code& ground) { return ground == Ground::Water || ground == Ground::DeepWater; }

bool IsHoleGround(const Code& ground) {
  return ground == Ground::HoleLightGrass || ground == Ground::HoleDarkGrass || ground == Ground::HoleSnow ||
         ground == Ground::HoleSand;
}

bool IsDiggableGround(const Code& ground) { return ground == Ground::LightGrass || ground == Ground::DarkGrass; }
