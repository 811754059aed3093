#pragma once

#include <SDL_mixer.h>

#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

// A sound file as SDL_mixer decodes it for the open card, in the card's
// format (interleaved 16-bit samples); empty when the library refuses it.
inline std::vector<int16_t> MixerSamples(const QString& path) {
  Mix_Chunk* chunk = Mix_LoadWAV(QFile::encodeName(path).constData());
  if (!chunk) return {};
  const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
  std::vector<int16_t> out(s, s + chunk->alen / 2);
  Mix_FreeChunk(chunk);
  return out;
}
