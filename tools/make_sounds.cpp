// make_sounds: synthesizes the sound effects from readable recipes
// (sound<N>.txt in a folder) into mono 16-bit wave files Sound<N>.wav.
//   usage: make_sounds <recipes dir> <out dir>
//
// Recipe format ('#' at the start of a word starts a comment):
//   length 0.25        seconds of the whole effect
//   peak 0.6           loudest sample after mixing (1.0 = full scale)
//   voice WAVE key value ...   one layer; WAVE is sine, triangle, square, saw
//                              or noise. Keys:
//     at S        start time (s)           len S       length (s, default: to the end)
//     freq HZ     pitch (or a note: c5, f#4)   to HZ   pitch at the end (glides)
//     attack S    rise time                decay S     fall time constant (none: held)
//     vol V       loudness of the layer    duty D      square width (0..1)
//     lowpass HZ  one-pole low-pass        lpto HZ     low-pass cutoff at the end
//     highpass HZ one-pole high-pass       vibrato RATE SEMITONES
//     notes n1 n2 ...  the layer again on each note, one after another,
//     step S      time between those notes
// Every layer fades out over its last few milliseconds, so nothing clicks.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// '#' starts a comment only at the start of a word: "f#5" is a note.
size_t commentStart(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) return i;
  return line.size();
}


struct Voice {
  std::string wave = "sine";
  double at = 0, len = -1, freq = 440, to = -1, attack = 0.002, decay = -1, vol = 1;
  double duty = 0.5, lowpass = -1, lpto = -1, highpass = -1, vibRate = 0, vibDepth = 0, step = 0.08;
  std::vector<double> notes;
};

double noteFreq(const std::string& s) {
  if (s.empty()) fail("empty pitch");
  if (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.') return std::stod(s);
  static const int pcs[] = {9, 11, 0, 2, 4, 5, 7};
  if (s[0] < 'a' || s[0] > 'g') fail("not a pitch: " + s);
  int pc = pcs[s[0] - 'a'];
  size_t i = 1;
  if (i < s.size() && (s[i] == '#' || s[i] == 'b')) pc += s[i++] == '#' ? 1 : -1;
  const int octave = std::stoi(s.substr(i));
  const int key = 12 * (octave + 1) + pc;
  return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

struct Recipe {
  double length = 0.2;
  double peak = 0.6;
  std::vector<Voice> voices;
};

Recipe readRecipe(const fs::path& file) {
  std::ifstream in(file);
  if (!in) fail("cannot read " + file.string());
  Recipe r;
  std::string line;
  while (std::getline(in, line)) {
    line.erase(commentStart(line));
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    if (key == "length") {
      words >> r.length;
    } else if (key == "peak") {
      words >> r.peak;
    } else if (key == "voice") {
      Voice v;
      words >> v.wave;
      std::string k, val;
      while (words >> k) {
        if (k == "notes") {
          while (words >> val && val != "step") v.notes.push_back(noteFreq(val));
          if (val == "step") words >> v.step;
          continue;
        }
        if (!(words >> val)) fail("missing value for " + k);
        if (k == "at") v.at = std::stod(val);
        else if (k == "len") v.len = std::stod(val);
        else if (k == "freq") v.freq = noteFreq(val);
        else if (k == "to") v.to = noteFreq(val);
        else if (k == "attack") v.attack = std::stod(val);
        else if (k == "decay") v.decay = std::stod(val);
        else if (k == "vol") v.vol = std::stod(val);
        else if (k == "duty") v.duty = std::stod(val);
        else if (k == "lowpass") v.lowpass = std::stod(val);
        else if (k == "lpto") v.lpto = std::stod(val);
        else if (k == "highpass") v.highpass = std::stod(val);
        else if (k == "step") v.step = std::stod(val);
        else if (k == "vibrato") {
          v.vibRate = std::stod(val);
          words >> v.vibDepth;
        } else fail("unknown key: " + k);
      }
      if (v.wave != "sine" && v.wave != "triangle" && v.wave != "square" && v.wave != "saw" && v.wave != "noise")
        fail("unknown wave: " + v.wave);
      r.voices.push_back(v);
    } else {
      fail("unknown line: " + key);
    }
  }
  if (r.voices.empty()) fail("no voices");
  return r;
}

// A small fixed generator, so every run makes the same file.
struct Noise {
  uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 8388608.0 - 1.0;
  }
};

void renderVoice(const Voice& v, double freq, double at, double total, uint32_t seed, std::vector<double>& mix) {
  const double len = v.len > 0 ? v.len : total - at;
  const size_t first = static_cast<size_t>(at * kRate);
  const size_t count = static_cast<size_t>(len * kRate);
  const double fadeOut = std::min(0.008, len / 4);
  Noise noise{seed};
  double phase = 0, lp = 0, hpIn = 0, hpOut = 0;
  for (size_t n = 0; n < count && first + n < mix.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    const double progress = len > 0 ? t / len : 0;
    double f = v.to > 0 ? freq * std::pow(v.to / freq, progress) : freq;
    if (v.vibDepth > 0) f *= std::pow(2.0, v.vibDepth / 12.0 * std::sin(2 * kPi * v.vibRate * t));
    phase += f / kRate;
    phase -= std::floor(phase);
    double s;
    if (v.wave == "sine") s = std::sin(2 * kPi * phase);
    else if (v.wave == "triangle") s = 4 * std::fabs(phase - 0.5) - 1;
    else if (v.wave == "square") s = phase < v.duty ? 1 : -1;
    else if (v.wave == "saw") s = 2 * phase - 1;
    else s = noise.next();
    if (v.lowpass > 0) {
      const double cut = v.lpto > 0 ? v.lowpass * std::pow(v.lpto / v.lowpass, progress) : v.lowpass;
      const double a = 1 - std::exp(-2 * kPi * cut / kRate);
      lp += a * (s - lp);
      s = lp;
    }
    if (v.highpass > 0) {
      const double rc = 1 / (2 * kPi * v.highpass), dt = 1.0 / kRate;
      hpOut = rc / (rc + dt) * (hpOut + s - hpIn);
      hpIn = s;
      s = hpOut;
    }
    double env = v.attack > 0 ? std::min(1.0, t / v.attack) : 1.0;
    if (v.decay > 0 && t > v.attack) env *= std::exp(-(t - v.attack) / v.decay);
    if (len - t < fadeOut) env *= std::max(0.0, (len - t) / fadeOut);
    mix[first + n] += s * env * v.vol;
  }
}

std::string makeWave(const Recipe& r) {
  std::vector<double> mix(static_cast<size_t>(r.length * kRate), 0.0);
  uint32_t seed = 12345;
  for (const Voice& v : r.voices) {
    if (v.notes.empty()) {
      renderVoice(v, v.freq, v.at, r.length, seed++, mix);
    } else {
      for (size_t k = 0; k < v.notes.size(); ++k)
        renderVoice(v, v.notes[k], v.at + v.step * static_cast<double>(k), r.length, seed++, mix);
    }
  }
  double loudest = 0;
  for (double s : mix) loudest = std::max(loudest, std::fabs(s));
  if (loudest <= 0) fail("the recipe is silent");
  const double gain = r.peak / loudest;

  std::string data;
  for (double s : mix) {
    const int v = static_cast<int>(std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767));
    data.push_back(static_cast<char>(v & 0xff));
    data.push_back(static_cast<char>((v >> 8) & 0xff));
  }
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return s;
  };
  std::string out = "RIFF" + le(static_cast<uint32_t>(36 + data.size()), 4) + "WAVE";
  out += "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(kRate, 4) + le(kRate * 2, 4) + le(2, 2) + le(16, 2);
  out += "data" + le(static_cast<uint32_t>(data.size()), 4) + data;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_sounds <recipes dir> <out dir>\n";
    return 2;
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(argv[1]))
    if (e.path().extension() == ".txt" && e.path().stem().string().rfind("sound", 0) == 0) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::cerr << "no recipes in " << argv[1] << "\n";
    return 1;
  }
  int failures = 0;
  for (const fs::path& f : files) {
    try {
      const std::string wav = makeWave(readRecipe(f));
      const fs::path out = fs::path(argv[2]) / ("Sound" + f.stem().string().substr(5) + ".wav");
      std::ofstream o(out, std::ios::binary);
      o << wav;
      if (!o) fail("cannot write " + out.string());
    } catch (const std::exception& e) {
      std::cerr << f.string() << ": " << e.what() << "\n";
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
