#pragma once
// The play record file "PlayInfo.DAT" in the data folder: the music and sound
// settings, the furthest stage reached and the total playing time.
#include <QString>

#include "common/story.h"
#include "ui/msgbox.h"

// What reading the record came to.
enum class RecordRead {
  Read,        // the record was read
  FirstStart,  // there is none yet: nothing played, the playing time known and 0
  Damaged,     // the record was read and is damaged: stage 1, time unknown
  NotRead,     // a record is there that could not be read (no right to read
               // it, a read error, no regular file): stage 1, time unknown,
               // and the record is kept as it is for the whole run
};

// What a save does with a record another copy of the game saved meanwhile.
enum class RecordSave {
  Merge,    // keeps the furthest stage of the two and the playing time of both
  Replace,  // this copy's progress as it stands: the player deleted the play data
};

// Reads the record into the story's progress and settings, once at start-up.
// The settings a damaged record still gives are kept.
RecordRead LoadPlayInfo(Story& story);
// Rewrites the record from the story's progress and settings. It reads the
// record first, under the data folder's lock up to the rename, so another
// copy's save in between is merged in (RecordSave::Merge), never lost; the
// story then holds what was written. A damaged record gives way to this
// copy's values. False when the record could not be written, or is kept
// because it could not be read (at start-up or now); the old record then
// stays as it was.
bool SavePlayInfo(Story& story, RecordSave how = RecordSave::Merge);

// The messages for a damaged record, for one that could not be read and for
// one that could not be saved.
ui::Message BadRecordMessage();
ui::Message RecordNotReadMessage();
ui::Message RecordNotSavedMessage();

// The record's path in the data folder.
QString PlayInfoPath(const QString& DataDir);
