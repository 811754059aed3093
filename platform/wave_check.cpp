/*
 * Walks the chunks of a RIFF file in order, taking the byte rate from the first format chunk and
 * letting the first data chunk after it decide the answer.
 */
#include "platform/wave_check.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 96000;
constexpr uint32_t kMaxSeconds = 10;

uint32_t le16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

}  // namespace

bool IsEffectWave(const unsigned char* data, size_t size) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  uint32_t bytesPerSecond = 0;  // 0 until the format chunk has been read
  size_t at = 12;
  while (size - at >= 8) {
    const unsigned char* chunk = data + at;
    const uint32_t length = le32(chunk + 4);
    // The loop condition leaves at least 8 bytes here, so the subtraction cannot wrap.
    if (length > size - at - 8) return false;  // runs past the end of the file
    const unsigned char* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && bytesPerSecond == 0) {
      if (length < 16) return false;
      const uint32_t format = le16(body), channels = le16(body + 2), rate = le32(body + 4);
      const uint32_t blockAlign = le16(body + 12), bits = le16(body + 14);
      if (format != 1 || bits != 16 || channels < 1 || channels > 2) return false;
      if (rate < kMinRate || rate > kMaxRate || blockAlign != channels * 2) return false;
      bytesPerSecond = rate * blockAlign;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Sound data ahead of the format is refused; at 96 kHz stereo the limit is 384000 * 10 =
      // 3840000 bytes, well within 32 bits.
      return bytesPerSecond != 0 && length <= bytesPerSecond * kMaxSeconds;
    }
    // Chunks are padded to even length: 5 bytes of body advance 14.
    at += 8 + static_cast<size_t>(length) + (length & 1);
    // An odd last chunk without its pad byte would make size - at wrap.
    if (at > size) return false;
  }
  return false;  // no sound data
}

}  // namespace platform
