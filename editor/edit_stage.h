#pragma once
// The editor's stage as plain data: the ground palette, the cell format, the
// object limits, and the conversion between the editor layers (EditFloor,
// EditItem, EditHeroCell, the counters) and a stage block. No controls here.
#include <QString>

#include "common/codes.h"
#include "common/stage_block.h"
#include "editor/editor_state.h"

// Cell index 10 x + y; EditHeroCell holds this value when the stage has no hero.
constexpr int NoHeroCell = 120;
constexpr int EditCells = 100;

// The element codes of the object palette, in its order.
constexpr int ObjectPaletteOrder[] = {Element::YellowFlower, Element::RedFlower, Element::Stone,
                                      Element::PxBlock, Element::Hero, Element::Eraser};

// The ground palette: 6 columns of 5 codes, column by column.
constexpr int PaletteColumns = 6, PaletteRows = 5;
int PaletteCode(int col, int row);
bool IsPaletteGround(int code);
bool IsObjectElement(int code);

// "xy": the column digit and the row digit of a cell index.
QString FormatCellXY(int CellNo);

// True when the right brush is a counted object whose counter is at its limit.
bool ItemLimitReached(const EditorState& g);

// The block the editor writes for its stage (the head and end come from the
// block number given to stageBlockLines).
StageBlock EditStageBlock(const EditorState& g, bool firstFlowerYellow, int bgm);

// What a stage block gives the editor's controls.
struct EditControls {
  int firstFlower = 0;  // OptFirst index
  int bgm = 0;          // VScrBGM value, 0..4
};

// Fills the editor layers, the counters, the hero and the comment from a
// block. Whatever the block holds, the layers come out consistent: every
// floor is two characters, the counters count the cells, and the hero cell
// holds the hero.
EditControls LoadEditLayers(const StageBlock& block, EditorState& g);
