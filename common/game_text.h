#pragma once
// The game's own texts and numbers as it writes them.
#include <QString>

// A text of the game's own, written as UTF-8 in the source.
inline QString U(const char* s) { return QString::fromUtf8(s); }

// A number in the form "0#", at least two digits: block markers, map file
// names, slot captions.
inline QString TwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
