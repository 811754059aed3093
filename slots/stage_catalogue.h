#pragma once
// The catalogue of the map files: for each map number 0..5 and stage 0..30,
// whether a block is stored and the caption of its slot button.
#include <QString>
#include <QStringList>
#include <vector>

#include "slots/slot_state.h"

struct CataloguedBlock {
  int no = 0;
  QString comment;
};

// The slots a map file's lines hold, by number (common/map_blocks.h): each
// number with a block, or damaged by a stray end line, with the comment of
// its first block. The comment is empty where it cannot be told: no block, a
// block cut short before its comment line, or one whose own end line comes
// after a line too many or too few.
std::vector<CataloguedBlock> CatalogueBlocks(const QStringList& lines);

// Reads every map file of the data folder into StageExists and StageCaption; a
// map file that is missing is announced and created with its path and a hyphen
// line. One that is there but cannot be read is announced and left as it is.
void BuildStageCatalogue(SlotState& g, const QString& DataDir);
// True when a map file is no longer the one the catalogue was read from.
bool StageCatalogueOutOfDate(const SlotState& g, const QString& DataDir);

// Slot captions. One that begins with "*" is an empty slot.
QString StoredSlotCaption(int stage, const QString& comment);
QString EmptySlotCaption(int stage);
QString DeletedSlotCaption(int stage);
inline bool IsEmptySlotCaption(const QString& caption) { return caption.startsWith('*'); }
