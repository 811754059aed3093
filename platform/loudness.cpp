/*
 * Turns interleaved samples into one K-weighted power per frame, then into loudness figures. Each
 * channel runs through two filters in series and its squared output is added to the frame's power.
 * The loudness functions take that power vector, average it over sliding windows and convert means
 * to decibels only at the end, so one filtering pass can serve several measurements.
 */
#include "platform/loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// One second-order section, direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values move first; the other order would copy the new sample into both delays.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The standard gives both filters for 48 kHz; these analogue designs, moved
// to the rate by the bilinear transform, give its coefficients there and the
// same response at 44.1 kHz.
Biquad headShelf(int rate) {
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  const double k = std::tan(M_PI * f0 / rate);
  const double vh = std::pow(10.0, gainDb / 20), vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

Biquad lowCut(int rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(M_PI * f0 / rate);
  const double a0 = 1 + k / q + k * k;
  // The numerator is left undivided by a0, so the gain well above the cut is slightly over one.
  return {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

template <typename Sample>
std::vector<double> kWeighted(const Sample* samples, size_t frames, int channels, int rate, double fullScale) {
  std::vector<double> power(frames, 0.0);
  // A negative count becomes zero channels and yields all-zero power instead of wrapping to a huge
  // stride.
  const size_t stride = static_cast<size_t>(std::max(channels, 0));
  for (size_t c = 0; c < stride; ++c) {
    // Fresh filters for each channel keep one channel's history out of the next.
    Biquad shelf = headShelf(rate), cut = lowCut(rate);
    for (size_t i = 0; i < frames; ++i) {
      const double y = cut.step(shelf.step(samples[i * stride + c] / fullScale));
      power[i] += y * y;
    }
  }
  return power;
}

// The mean power of each window of `window` frames, one every `step`.
std::vector<double> windowPowers(const std::vector<double>& power, size_t window, size_t step) {
  std::vector<double> sums(power.size() + 1, 0.0);
  // Running sums make each window one subtraction, however long it is, which matters when windows
  // start at every frame.
  for (size_t i = 0; i < power.size(); ++i) sums[i + 1] = sums[i] + power[i];
  std::vector<double> out;
  for (size_t at = 0; window > 0 && at + window <= power.size(); at += step)
    out.push_back(std::max(0.0, sums[at + window] - sums[at]) / static_cast<double>(window));
  return out;
}

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

constexpr double kAbsoluteGate = -70;
constexpr double kRelativeGate = -10;

}  // namespace

std::vector<double> KWeightedPower(const float* samples, size_t frames, int channels, int rate) {
  return kWeighted(samples, frames, channels, rate, 1.0);
}

std::vector<double> KWeightedPower(const int16_t* samples, size_t frames, int channels, int rate) {
  return kWeighted(samples, frames, channels, rate, 32768.0);
}

double LoudnessOfPower(double power) {
  return power > 0 ? -0.691 + 10 * std::log10(power) : -std::numeric_limits<double>::infinity();
}

double IntegratedLoudness(const std::vector<double>& power, int rate) {
  // At 48 kHz this is 19200 frames every 4800, so two seconds give 17 blocks; a partial block at
  // the end is dropped.
  std::vector<double> blocks = windowPowers(power, static_cast<size_t>(rate) * 4 / 10, static_cast<size_t>(rate) / 10);
  auto below = [&](double gate) {
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [&](double p) { return LoudnessOfPower(p) <= gate; }),
                 blocks.end());
  };
  below(kAbsoluteGate);
  // The gate is computed from the surviving blocks before any are removed. With none left the mean
  // is 0 and the result stays minus infinity.
  below(LoudnessOfPower(mean(blocks)) + kRelativeGate);
  return LoudnessOfPower(mean(blocks));
}

double LoudestWindow(const std::vector<double>& power, size_t windowFrames) {
  // Empty power makes the window zero, which yields no windows.
  const auto windows = windowPowers(power, std::min(windowFrames, power.size()), 1);
  return windows.empty() ? -std::numeric_limits<double>::infinity()
                         : LoudnessOfPower(*std::max_element(windows.begin(), windows.end()));
}

}  // namespace platform
