#pragma once
// The game's name and version, as the caption of its main windows and the
// first line of its version boxes.
constexpr char GameCaption[] = "柚さん -Korimo- Ver.1.10";
