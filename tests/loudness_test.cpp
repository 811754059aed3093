// The loudness meter against the standard's own figures: the reference
// signals of EBU Tech 3341, and the K-weighting filters' published
// coefficients at 48 kHz.
#include "platform/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

struct Stretch {
  double dbfs;  // the sine's peak
  double seconds;
};

// A 1 kHz sine (or `hz`) on both channels, stretch after stretch.
std::vector<float> sine(const std::vector<Stretch>& stretches, int rate, double hz = 1000) {
  std::vector<float> out;
  size_t n = 0;
  for (const Stretch& s : stretches) {
    const double amplitude = std::pow(10.0, s.dbfs / 20);
    const size_t frames = static_cast<size_t>(std::lround(s.seconds * rate));
    for (size_t i = 0; i < frames; ++i, ++n) {
      const float v = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(n) / rate));
      out.push_back(v);
      out.push_back(v);
    }
  }
  return out;
}

double integrated(const std::vector<float>& wave, int rate) {
  return platform::IntegratedLoudness(platform::KWeightedPower(wave.data(), wave.size() / 2, 2, rate), rate);
}

}  // namespace

TEST(LoudnessMeter, ReadsTheReferenceSignalsAsTheStandardAsks) {
  const struct {
    const char* what;
    std::vector<Stretch> signal;
    double lufs;
  } cases[] = {
      {"-23 dBFS", {{-23, 20}}, -23},
      {"-33 dBFS", {{-33, 20}}, -33},
      {"quiet ends under the relative gate", {{-36, 10}, {-23, 60}, {-36, 10}}, -23},
      {"near-silence under the absolute gate", {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}, -23},
      {"louder middle", {{-26, 20}, {-20, 20.1}, {-26, 20}}, -23},
  };
  for (int rate : {44100, 48000}) {
    for (const auto& c : cases)
      EXPECT_NEAR(integrated(sine(c.signal, rate), rate), c.lufs, 0.1) << c.what << " at " << rate << " Hz";
  }
}

TEST(LoudnessMeter, SilenceAndSoundsShorterThanABlockHaveNoIntegratedLoudness) {
  EXPECT_EQ(integrated(sine({{-200, 5}}, 44100), 44100), -INFINITY);
  EXPECT_EQ(integrated(sine({{-20, 0.3}}, 44100), 44100), -INFINITY);
  const std::vector<double> none;
  EXPECT_EQ(platform::LoudestWindow(none, 4410), -INFINITY);
}

// The filters' response, frequency by frequency, against that of the
// coefficients the standard prints for 48 kHz.
TEST(LoudnessMeter, WeighsFrequenciesAsTheStandardsFilters) {
  auto response = [](double hz) {
    const std::complex<double> z = std::polar(1.0, -2 * M_PI * hz / 48000);  // z^-1
    auto section = [&](double b0, double b1, double b2, double a1, double a2) {
      return std::abs((b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z));
    };
    return section(1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585) *
           section(1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621);
  };
  for (double hz : {25.0, 60.0, 200.0, 1000.0, 3000.0, 8000.0, 16000.0}) {
    const double dbfs = -20;
    const auto wave = sine({{dbfs, 2}}, 48000, hz);
    const auto power = platform::KWeightedPower(wave.data(), wave.size() / 2, 2, 48000);
    // Past the filters' settling: two channels of a sine of that peak.
    const std::vector<double> settled(power.begin() + 48000, power.end());
    const double gain = response(hz);
    const double expected = platform::LoudnessOfPower(2 * std::pow(10.0, dbfs / 10) / 2 * gain * gain);
    EXPECT_NEAR(platform::LoudestWindow(settled, settled.size()), expected, 0.05) << hz << " Hz";
  }
}

TEST(LoudnessMeter, TheLoudestWindowFindsTheBurst) {
  // 100 ms at -20 dBFS amid -40: the loudest 100 ms are the burst; the
  // loudest 400 ms hold it and 300 ms of the rest.
  const auto wave = sine({{-40, 1}, {-20, 0.1}, {-40, 0.9}}, 44100);
  const auto power = platform::KWeightedPower(wave.data(), wave.size() / 2, 2, 44100);
  EXPECT_NEAR(platform::LoudestWindow(power, 4410), -20, 0.2);
  EXPECT_NEAR(platform::LoudestWindow(power, 17640), 10 * std::log10((0.1 * 1e-2 + 0.3 * 1e-4) / 0.4), 0.2);
  EXPECT_NEAR(platform::LoudestWindow(power, 10 * 44100), 10 * std::log10((0.1 * 1e-2 + 1.9 * 1e-4) / 2), 0.2)
      << "a window longer than the sound: the whole";
}
