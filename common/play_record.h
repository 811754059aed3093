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
  Unreadable,  // the record is damaged or could not be read: stage 1, time unknown
};

// Reads the record into the story's progress and settings, once at start-up.
// The settings a damaged record still gives are kept.
RecordRead LoadPlayInfo(Story& story);
// Rewrites the record from the story's progress and settings. False when it
// could not be written; the old record then stays as it was.
bool SavePlayInfo(const Story& story);

// The messages for an unreadable record and for one that could not be saved.
ui::Message BadRecordMessage();
ui::Message RecordNotSavedMessage();

// The record's path in the data folder.
QString PlayInfoPath(const QString& DataDir);
