#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <map>
#include <vector>

#include "platform/loudness.h"
#include "platform/midi_length.h"
#include "tests/mixer_samples.h"
#include "tests/scoped_env.h"

namespace {

const QString kSource = QStringLiteral(KORIMO_SOURCE_DIR);

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The generators are built next to the tests.
QString tool(const QString& name) { return QCoreApplication::applicationDirPath() + "/" + name; }

constexpr int kRate = 44100;
constexpr int kTunes[] = {0, 1, 2, 3, 4, 10, 11, 12, 13};
constexpr int kEffects = 26;

using Samples = std::vector<int16_t>;  // interleaved stereo

// Every tune and effect as the sound library hands them to the card (44.1 kHz
// stereo, an effect on both channels), decoded once for the tests below. The
// card's thread adds the effect onto the tune, both at full level: the
// AudioDevice tests find each sample for sample in what the card is given.
class AudioLevels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ScopedEnv silent("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    for (int n : kTunes) tunes[n] = decode(QStringLiteral("BGM%1.ogg").arg(n));
    for (int n = 0; n < kEffects; ++n) effects[n] = decode(QStringLiteral("Sound%1.wav").arg(n));
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void SetUp() override {
    const auto whole = [](const std::map<int, Samples>& m, size_t count) {
      return m.size() == count && std::all_of(m.begin(), m.end(), [](const auto& e) { return e.second.size() >= 2; });
    };
    ASSERT_TRUE(whole(tunes, std::size(kTunes)) && whole(effects, kEffects)) << "every file decoded";
  }
  static void TearDownTestSuite() {
    tunes.clear();
    effects.clear();
  }
  static Samples decode(const QString& name) {
    Samples out = MixerSamples(kSource + "/data/" + name);
    EXPECT_FALSE(out.empty()) << name.toStdString();
    return out;
  }
  static std::vector<double> power(const Samples& s) {
    return platform::KWeightedPower(s.data(), s.size() / 2, 2, kRate);
  }
  static int peak(const Samples& s) {
    int most = 0;
    for (int16_t v : s) most = std::max(most, std::abs(int(v)));
    return most;
  }

  static inline std::map<int, Samples> tunes, effects;
};

}  // namespace

// A stage's tune is neither buried by the others nor louder than them, and
// none comes near full scale. The jingles and the title and ending tunes are
// held to the same loudness.
TEST_F(AudioLevels, EveryTuneIsAtOneLoudnessAndPeaksAtMostMinusOneDbfs) {
  const int minusOneDbfs = static_cast<int>(32768 * std::pow(10.0, -1.0 / 20));
  std::map<int, double> lufs;
  for (const auto& [n, tune] : tunes) {
    ASSERT_GT(tune.size(), 2u * kRate) << "BGM" << n;
    lufs[n] = platform::IntegratedLoudness(power(tune), kRate);
    EXPECT_LE(peak(tune), minusOneDbfs) << "BGM" << n;
  }
  const auto [quietest, loudest] =
      std::minmax_element(lufs.begin(), lufs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_LE(loudest->second - quietest->second, 3.0)
      << "BGM" << loudest->first << " at " << loudest->second << " LUFS, BGM" << quietest->first << " at "
      << quietest->second;
}

// Every effect over every tune: the sum reaches full scale nowhere, at the
// worst moment either. That moment is where the effect's largest sample of
// one sign meets the tune's largest of the same sign on the same channel, so
// that is where each effect is mixed in.
TEST_F(AudioLevels, NoEffectOverAnyTuneReachesFullScale) {
  // The frame of the largest sample of that sign on that channel.
  auto extreme = [](const Samples& s, int channel, int sign) {
    size_t at = 0;
    for (size_t i = 0; i < s.size() / 2; ++i)
      if (sign * s[2 * i + channel] > sign * s[2 * at + channel]) at = i;
    return at;
  };
  for (const auto& [t, tune] : tunes) {
    for (const auto& [e, effect] : effects) {
      int loudest = 0;
      for (int channel : {0, 1}) {
        for (int sign : {1, -1}) {
          const ptrdiff_t offset = static_cast<ptrdiff_t>(extreme(tune, channel, sign)) -
                                   static_cast<ptrdiff_t>(extreme(effect, channel, sign));
          for (size_t i = 0; i < effect.size(); ++i) {
            const ptrdiff_t at = offset * 2 + static_cast<ptrdiff_t>(i);
            if (at < 0 || at >= static_cast<ptrdiff_t>(tune.size())) continue;
            loudest = std::max(loudest, std::abs(tune[static_cast<size_t>(at)] + effect[i]));
          }
        }
      }
      EXPECT_LT(loudest, 32767) << "Sound" << e << " over BGM" << t;
    }
  }
}

// The quietest effect over the loudest moment of any tune still stands well
// above it. An effect is heard by its burst: its loudest 100 ms (the ear
// sums a short sound over about that long; the whole of an effect that is
// shorter), against the tune's loudest 400 ms.
TEST_F(AudioLevels, EveryEffectStandsWellAboveEveryTune) {
  constexpr double kMarginDb = 6;
  double loudestTune = -INFINITY;
  int which = -1;
  for (const auto& [n, tune] : tunes) {
    const double lufs = platform::LoudestWindow(power(tune), kRate * 4 / 10);
    if (lufs > loudestTune) loudestTune = lufs, which = n;
  }
  for (const auto& [n, effect] : effects)
    EXPECT_GE(platform::LoudestWindow(power(effect), kRate / 10) - loudestTune, kMarginDb)
        << "Sound" << n << " over BGM" << which << " at its loudest, " << loudestTune << " LUFS";
}

TEST(AudioAssets, CommittedFilesAreWhatTheGeneratorsMake) {
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  const struct {
    const char* tool;
    const char* sources;
    const char* pattern;
  } steps[] = {{"make_music", "/tools/scores", "BGM*.mid"}, {"make_sounds", "/tools/sounds", "Sound*.wav"}};
  for (const auto& s : steps) {
    ASSERT_TRUE(QFile::exists(tool(s.tool))) << "build the " << s.tool << " target first";
    QProcess p;
    p.start(tool(s.tool), {kSource + s.sources, out.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList made = QDir(out.path()).entryList({s.pattern}, QDir::Files);
    const QStringList committed = QDir(kSource + "/data").entryList({s.pattern}, QDir::Files);
    EXPECT_EQ(made, committed) << "run scripts/make-audio";
    for (const QString& name : made)
      EXPECT_EQ(readAll(out.filePath(name)), readAll(kSource + "/data/" + name))
          << name.toStdString() << " is stale: run scripts/make-audio";
  }
}

// The tunes the game plays are rendered from the MIDI files ahead of time.
// The coder's bytes may differ between library versions, so the tool renders
// each tune again and compares the decoded file with it within a tolerance
// (see tools/render_music.cpp); it also checks that each looping tune lasts
// exactly to its MIDI file's end, where the loop check expects it to stop, and
// each jingle its 3.4 s, that each is at the one loudness all are rendered
// to, that none peaks above the room the effects leave, and that each ends
// near silence.
TEST(AudioAssets, CommittedTunesAreFreshRenderingsCutAtTheMidiEnd) {
  QProcess p;
  p.start(tool("render_music"), {"--check", kSource + "/data"});
  ASSERT_TRUE(p.waitForFinished(280000)) << "hung";
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString() << "run scripts/make-audio";
  const QStringList checked = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(checked.size(), 9) << checked.join('\n').toStdString();
  qint64 bytes = 0;
  for (const QString& ogg : QDir(kSource + "/data").entryList({"BGM*.ogg"}, QDir::Files))
    bytes += QFileInfo(kSource + "/data/" + ogg).size();
  EXPECT_LT(bytes, 4 * 1024 * 1024) << "all nine tunes together";
}

TEST(AudioAssets, EveryTrackAndEffectIsThereWithItsLength) {
  for (int n : {0, 1, 2, 3, 4, 10, 11, 12, 13}) {
    const QByteArray midi = readAll(kSource + QStringLiteral("/data/BGM%1.mid").arg(n));
    const auto ms = platform::MidiLengthMs(reinterpret_cast<const unsigned char*>(midi.constData()), midi.size());
    ASSERT_TRUE(ms) << "BGM" << n;
    const bool jingle = n == 10 || n == 11;
    EXPECT_GE(*ms, jingle ? 2000 : 30000) << "BGM" << n;
    EXPECT_LE(*ms, jingle ? 4000 : 90000) << "BGM" << n;
  }
  for (int n = 0; n <= 25; ++n) {
    const QByteArray wav = readAll(kSource + QStringLiteral("/data/Sound%1.wav").arg(n));
    ASSERT_GE(wav.size(), 44) << "Sound" << n;
    EXPECT_TRUE(wav.startsWith("RIFF") && wav.mid(8, 8) == "WAVEfmt ") << "Sound" << n;
    EXPECT_EQ(wav[22], 1) << "Sound" << n << " is mono";
    EXPECT_EQ(wav[34], 16) << "Sound" << n << " is 16-bit";
    EXPECT_LE(wav.size(), 64 * 1024) << "Sound" << n << " is short";
  }
}
