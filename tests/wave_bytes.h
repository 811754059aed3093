#pragma once
// The bytes of a wave file, made to measure: a plain effect by default, any
// field of its header changed on demand.
#include <cstdint>
#include <vector>

namespace wave_bytes {

using Bytes = std::vector<unsigned char>;

inline void le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void tag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }

struct Wave {
  uint32_t format = 1, channels = 1, rate = 22050, bits = 16;
  uint32_t blockAlign = 0;       // 0: channels x 2
  uint32_t dataBytes = 4000;     // as declared
  int64_t bodyBytes = -1;        // in the file; -1: as declared
  bool extraChunkFirst = false;  // a LIST chunk of odd length before the format
  bool dataFirst = false;
  Bytes bytes() const {
    Bytes fmt, data, out;
    tag(fmt, "fmt "), le(fmt, 16, 4), le(fmt, format, 2), le(fmt, channels, 2), le(fmt, rate, 4);
    const uint32_t align = blockAlign ? blockAlign : channels * 2;
    le(fmt, rate * align, 4), le(fmt, align, 2), le(fmt, bits, 2);
    tag(data, "data"), le(data, dataBytes, 4);
    data.resize(data.size() + static_cast<size_t>(bodyBytes < 0 ? dataBytes : bodyBytes), 0x10);
    tag(out, "RIFF"), le(out, 0, 4), tag(out, "WAVE");
    if (extraChunkFirst) tag(out, "LIST"), le(out, 3, 4), out.insert(out.end(), {'a', 'b', 'c', 0});
    const Bytes& a = dataFirst ? data : fmt;
    const Bytes& b = dataFirst ? fmt : data;
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
  }
};

}  // namespace wave_bytes
