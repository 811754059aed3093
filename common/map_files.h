#pragma once
// Map files and the operations on their blocks. A map file is never edited in
// place: a block is appended at the end, removed by rewriting the file through
// a temporary file, and moved between files through a one-block pick-up file.
#include <QString>
#include <cstdint>

// The file of map number 0 (built-in) or 1..5 (user map files), in the data folder.
QString MapFileOf(int16_t MapNo);
void CreateUserMapFile(int16_t MapNo);
void DeleteStageBlock(int16_t BlockNo);
void RemoveBlock(int16_t BlockNo, const QString& MapPath);
void PickUpBlock(const QString& MapPath, int16_t BlockNo);
void AppendPickedBlock(int16_t BlockNo, const QString& MapPath);
void CopyStageBlock(int16_t SrcBlock, int16_t SrcMap, int16_t DstBlock, int16_t DstMap);
