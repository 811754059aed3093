// render_music: renders each tune (BGM<N>.mid) ahead of time into the file the
// game plays (BGM<N>.ogg, Ogg Vorbis, beside it), so that nothing is
// synthesized on the player's machine.
//
//   render_music <midi dir> <out dir>   writes <out dir>/BGM<N>.ogg for each tune
//   render_music --check <data dir>     renders each tune again, compares it
//                                       with the committed BGM<N>.ogg and checks
//                                       that file's loudness and peak
//
// FluidSynth plays the file once with the General MIDI soundfont (SOUNDFONT in
// the environment, else the system's default), default settings at 44.1 kHz,
// in blocks of 512 frames. Each tune is then brought to one loudness
// (integrated, ITU-R BS.1770), so that no stage's tune is quieter or louder
// than another's, and that loudness is low enough that the effects, mixed on
// top at full level, stand well above every tune and never add up to full
// scale with it. The jingles count alike: at 3.4 s they are long enough for
// the measure, and effects sound over them too.
//
// A looping tune is cut where the MIDI file ends, so that the game's loop
// check (which restarts a tune once it has stopped) hears it stop on time
// rather than after the synthesizer's tail; its last milliseconds fade out and
// the very last are silence, so that what the decoder gives back at the seam
// is near zero too. A jingle plays once and the stage's outcome waits 3.5 s
// while it sounds: it keeps its release past the MIDI file's end and fades to
// silence well before that wait is over.
#include <fluidsynth.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/loudness.h"
#include "platform/midi_length.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBlockFrames = 512;
constexpr float kSynthGain = 0.75f;
// Every tune's loudness. The effects are mixed onto the tune unscaled and
// reach 0.78 of full scale as the card gets them (the splash: its 0.65 rises
// as the card doubles its rate), so a tune must stay below 0.22 for the sum
// to stay below full scale; our tunes peak 10 to 14 dB above their loudness.
// The quietest effect, the step, then stands 7 dB over the loudest moment of
// any tune.
constexpr double kTargetLufs = -27.0;
// Decoded, each tune within this of the target, so any two within 1 dB.
constexpr double kLoudnessTolerance = 0.5;
// A looping tune's end: 30 ms fading out, then 50 ms of silence (a long
// block of the coder, so its noise does not reach the last samples).
constexpr int kLoopFadeFrames = kRate * 30 / 1000;
constexpr int kLoopSilenceFrames = kRate * 50 / 1000;
// The jingles: they last 3.4 s, 0.1 s less than the outcome's wait, and their
// last 0.3 s fade out.
constexpr int kJingles[] = {10, 11};
constexpr int64_t kJingleFrames = kRate * 3400 / 1000;
constexpr int kJingleFadeFrames = kRate * 300 / 1000;
// About 80 kbit/s: the nine tunes take some 3 MB.
constexpr float kQuality = 0.1f;
// The decoded file against a fresh rendering, in windows of 2 s that have
// sound: a lossy coder keeps the sound, not each sample, so the difference is
// measured as a ratio of energies, window by window so that one changed bar
// counts. Our tunes come out at 10 to 22 dB; a window of other notes (another
// score, another soundfont) at about 0 dB.
constexpr double kMinSignalToDifferenceDb = 6.0;
constexpr size_t kWindowFrames = 2 * kRate;
// Windows quieter than this (RMS) are left out: there is nothing to compare.
constexpr double kSoundRms = 100;
// Decoded, no sample above 0.22 of full scale (-13.2 dBFS; sample peak: the
// samples are what the effects are added to), and the last millisecond within
// -54 dBFS of silence, so that neither the end nor a loop's seam clicks.
constexpr int kMaxPeak = 7200;
constexpr int kEndFrames = kRate / 1000;
constexpr int kMaxEnd = 64;

using Pcm = std::vector<int16_t>;  // interleaved stereo
using Wave = std::vector<float>;  // interleaved stereo, full scale 1

std::vector<char> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
            : std::vector<char>();
}

std::string soundFont() {
  if (const char* env = std::getenv("SOUNDFONT")) return env;
  return "/usr/share/sounds/sf3/default-GM.sf3";
}

bool isJingle(int tune) { return std::find(std::begin(kJingles), std::end(kJingles), tune) != std::end(kJingles); }

// How long the file lasts: a looping tune to the MIDI file's last event.
std::optional<int64_t> tuneFrames(const std::vector<char>& midi, int tune) {
  const auto ms = platform::MidiLengthMs(reinterpret_cast<const unsigned char*>(midi.data()), midi.size());
  if (!ms) return std::nullopt;
  return isJingle(tune) ? kJingleFrames : *ms * kRate / 1000;
}

struct Synth {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  ~Synth() {
    if (player) delete_fluid_player(player);
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
};

// Fades the last `fade` frames before `end` out along half a cosine, and
// silences everything from `end` on.
void fadeOut(Wave& wave, int64_t end, int64_t fade) {
  const int64_t frames = static_cast<int64_t>(wave.size()) / kChannels;
  fade = std::min(fade, end);
  for (int64_t i = end - fade; i < frames; ++i) {
    const double gain = i < end ? 0.5 + 0.5 * std::cos(M_PI * static_cast<double>(i - (end - fade) + 1) / fade) : 0.0;
    for (int c = 0; c < kChannels; ++c) wave[static_cast<size_t>(i * kChannels + c)] *= static_cast<float>(gain);
  }
}

// Of float renderings and of 16-bit decodings alike.
template <typename Samples>
double loudness(const Samples& wave) {
  return platform::IntegratedLoudness(platform::KWeightedPower(wave.data(), wave.size() / kChannels, kChannels, kRate),
                                      kRate);
}

// The rendering brought to the target loudness, in 16-bit samples; nothing
// for a silent one.
std::optional<Pcm> atTargetLoudness(const Wave& wave) {
  const double lufs = loudness(wave);
  if (!std::isfinite(lufs)) return std::nullopt;
  const double gain = std::pow(10.0, (kTargetLufs - lufs) / 20);
  Pcm pcm(wave.size());
  for (size_t i = 0; i < wave.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::clamp(std::lround(wave[i] * gain * 32768.0), -32768L, 32767L));
  return pcm;
}

std::optional<Wave> render(const std::vector<char>& midi, int64_t frames, bool jingle) {
  Synth s;
  fluid_settings_setnum(s.settings, "synth.sample-rate", kRate);
  s.synth = new_fluid_synth(s.settings);
  if (!s.synth || fluid_synth_sfload(s.synth, soundFont().c_str(), 1) == FLUID_FAILED) return std::nullopt;
  s.player = new_fluid_player(s.synth);
  if (!s.player || fluid_player_add_mem(s.player, midi.data(), midi.size()) != FLUID_OK) return std::nullopt;
  fluid_synth_set_gain(s.synth, kSynthGain);
  fluid_player_set_loop(s.player, 1);
  fluid_player_play(s.player);
  Wave wave(static_cast<size_t>((frames + kBlockFrames) * kChannels));
  for (int64_t at = 0; at < frames; at += kBlockFrames) {
    float* block = wave.data() + at * kChannels;
    fluid_synth_write_float(s.synth, kBlockFrames, block, 0, 2, block, 1, 2);
  }
  wave.resize(static_cast<size_t>(frames * kChannels));
  if (jingle) {
    fadeOut(wave, frames, kJingleFadeFrames);
  } else {
    fadeOut(wave, frames - kLoopSilenceFrames, kLoopFadeFrames);
  }
  return wave;
}

bool encode(const Pcm& pcm, int serial, const fs::path& out) {
  std::ofstream file(out, std::ios::binary);
  if (!file) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, kChannels, kRate, kQuality) != 0) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);  // a fixed serial number: the same tune gives the same file
  ogg_page og;
  ogg_packet op;
  auto writePage = [&] {
    file.write(reinterpret_cast<const char*>(og.header), og.header_len);
    file.write(reinterpret_cast<const char*>(og.body), og.body_len);
  };
  {
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &og) != 0) writePage();
  }
  const size_t frames = pcm.size() / kChannels;
  constexpr size_t kChunk = 4096;
  bool eos = false;
  for (size_t at = 0; !eos;) {
    const size_t n = std::min(kChunk, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < kChannels; ++c) buffer[c][i] = pcm[(at + i) * kChannels + c] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          writePage();
          eos = ogg_page_eos(&og);
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return static_cast<bool>(file.flush());
}

std::optional<Pcm> decode(const fs::path& path) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return std::nullopt;
  const vorbis_info* vi = ov_info(&vf, -1);
  Pcm pcm;
  if (vi && vi->channels == kChannels && vi->rate == kRate) {
    char buffer[8192];
    int section = 0;
    long got;
    while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
      const auto* s = reinterpret_cast<const int16_t*>(buffer);
      pcm.insert(pcm.end(), s, s + got / 2);
    }
    if (got < 0) pcm.clear();
  }
  ov_clear(&vf);
  if (pcm.empty()) return std::nullopt;
  return pcm;
}

double signalToDifferenceDb(const int16_t* fresh, const int16_t* decoded, size_t n, double* signalPower = nullptr) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d = double(fresh[i]) - decoded[i];
    signal += double(fresh[i]) * fresh[i];
    noise += d * d;
  }
  if (signalPower) *signalPower = signal / static_cast<double>(n);
  return noise > 0 ? 10 * std::log10(signal / noise) : INFINITY;
}

// The lowest signal to difference over the windows that have sound.
double worstWindowDb(const Pcm& fresh, const Pcm& decoded) {
  double worst = INFINITY;
  const size_t n = kWindowFrames * kChannels;
  for (size_t at = 0; at < fresh.size(); at += n) {
    const size_t len = std::min(n, fresh.size() - at);
    double power = 0;
    const double db = signalToDifferenceDb(fresh.data() + at, decoded.data() + at, len, &power);
    if (power >= kSoundRms * kSoundRms) worst = std::min(worst, db);
  }
  return worst;
}

std::vector<fs::path> tunes(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("BGM", 0) == 0 && e.path().extension() == ".mid") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

int tuneOf(const fs::path& midi) { return std::atoi(midi.stem().string().substr(3).c_str()); }

// One tune: rendered, then written or checked. Returns false on a failure,
// which it has reported.
bool one(const fs::path& midiPath, const fs::path& outDir, bool check) {
  const std::string name = midiPath.filename().string();
  const std::vector<char> midi = readFile(midiPath);
  const int tune = tuneOf(midiPath);
  const auto frames = tuneFrames(midi, tune);
  if (!frames) return std::fprintf(stderr, "%s: not a MIDI file we can read\n", name.c_str()), false;
  const auto wave = render(midi, *frames, isJingle(tune));
  if (!wave) return std::fprintf(stderr, "%s: FluidSynth cannot render it with %s\n", name.c_str(),
                                 soundFont().c_str()), false;
  const auto pcm = atTargetLoudness(*wave);
  if (!pcm) return std::fprintf(stderr, "%s: renders silent\n", name.c_str()), false;
  const fs::path ogg = outDir / midiPath.filename().replace_extension(".ogg");
  if (!check) {
    if (!encode(*pcm, tune + 1, ogg)) return std::fprintf(stderr, "cannot write %s\n", ogg.c_str()), false;
    return true;
  }
  const auto decoded = decode(ogg);
  if (!decoded) return std::fprintf(stderr, "%s: missing or not 44.1 kHz stereo Ogg Vorbis\n", ogg.c_str()), false;
  const int64_t got = static_cast<int64_t>(decoded->size() / kChannels);
  if (got != *frames)
    return std::fprintf(stderr, "%s: %lld frames, %lld expected\n", ogg.c_str(), static_cast<long long>(got),
                        static_cast<long long>(*frames)), false;
  int peak = 0;
  for (int16_t v : *decoded) peak = std::max(peak, std::abs(int(v)));
  if (peak > kMaxPeak)
    return std::fprintf(stderr, "%s: peaks at %d, above %d (-13.2 dBFS)\n", ogg.c_str(), peak, kMaxPeak), false;
  const double lufs = loudness(*decoded);
  if (!(std::fabs(lufs - kTargetLufs) <= kLoudnessTolerance))
    return std::fprintf(stderr, "%s: %.1f LUFS, not within %.1f dB of %.1f\n", ogg.c_str(), lufs, kLoudnessTolerance,
                        kTargetLufs), false;
  int last = 0;
  for (size_t i = decoded->size() - kChannels * kEndFrames; i < decoded->size(); ++i)
    last = std::max(last, std::abs(int((*decoded)[i])));
  if (last > kMaxEnd)
    return std::fprintf(stderr, "%s: its last %d frames reach %d, above %d\n", ogg.c_str(), kEndFrames, last, kMaxEnd),
           false;
  const double whole = signalToDifferenceDb(pcm->data(), decoded->data(), pcm->size());
  const double db = worstWindowDb(*pcm, *decoded);
  std::printf("%s: %lld frames, %.1f LUFS, peak %d, signal to difference %.1f dB, %.1f dB in its worst 2 s\n",
              ogg.filename().c_str(), static_cast<long long>(got), lufs, peak, whole, db);
  if (db < kMinSignalToDifferenceDb)
    return std::fprintf(stderr, "%s: differs from a fresh rendering (%.1f dB, at least %.0f asked)\n", ogg.c_str(),
                        db, kMinSignalToDifferenceDb), false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_music <midi dir> <out dir> | render_music --check <data dir>\n");
    return 2;
  }
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, nullptr, nullptr);
  const fs::path in = check ? argv[2] : argv[1];
  const fs::path out = argv[2];
  const std::vector<fs::path> all = tunes(in);
  if (all.empty()) return std::fprintf(stderr, "no BGM*.mid in %s\n", in.c_str()), 1;
  bool ok = true;
  for (const fs::path& midi : all) ok = one(midi, out, check) && ok;
  return ok ? 0 : 1;
}
