#pragma once
// What kind of ground a code is, one copy for the board rules, the shore
// edges, the editor and the stage tools.
#include "common/code.h"

// Water, "32" or "33": a pushed block sinks in it, the shore edges ring it.
bool IsWaterGround(const Code& ground);
// The open holes "13", "14", "38" and "39": a pushed block fills one.
bool IsHoleGround(const Code& ground);
// Light and dark grass are the grounds a hole can be dug in.
bool IsDiggableGround(const Code& ground);
