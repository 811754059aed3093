#pragma once
// Loudness as ITU-R BS.1770 (EBU R128) measures it, in LUFS: the signal
// K-weighted (a high shelf for the head, a high-pass for the lows the ear
// hardly hears), its power summed over the channels. The tunes are rendered
// to one loudness by it, and the tests hold the shipped files to it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The K-weighted power of each frame of interleaved samples, summed over the
// channels (left and right count alike); full scale is 1.0, or 32768 for
// 16-bit samples.
std::vector<double> KWeightedPower(const float* samples, size_t frames, int channels, int rate);
std::vector<double> KWeightedPower(const int16_t* samples, size_t frames, int channels, int rate);

// The loudness of a mean K-weighted power; minus infinity for silence.
double LoudnessOfPower(double power);

// Integrated loudness: 400 ms blocks, 100 ms apart, gated at -70 LUFS and
// then at 10 LU below the loudness of what passed; minus infinity for
// silence or a sound shorter than one block.
double IntegratedLoudness(const std::vector<double>& power, int rate);

// The loudness of the loudest stretch of `windowFrames` (of the whole when
// it is shorter).
double LoudestWindow(const std::vector<double>& power, size_t windowFrames);

}  // namespace platform
