#pragma once
// The message for a file the player named (an answer file, a stage-unit
// export) that could not be written: which file, and that another name may do.
#include <QString>

#include "ui/msgbox.h"

ui::Message FileNotWrittenMessage(const QString& path);
