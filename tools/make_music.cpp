// make_music: turns the readable scores in a folder (bgm<N>.txt) into General
// MIDI files BGM<N>.mid.   usage: make_music <scores dir> <out dir>
//
// Score format (one directive per line; '#' at the start of a word starts a
// comment):
//   tempo 132                 quarter notes per minute
//   meter 4                   quarter-note beats per bar
//   chords | C | Am F | G7 |  the harmony, bar by bar; a bar's chords share it
//                             evenly. Chords: root (C, F#, Bb), quality
//                             (m 7 m7 maj7 dim dim7 aug sus2 sus4 6 m6 add9 9
//                             m7b5), optional /bass. Repeat a group: ( ... )*2
//   part NAME key=value ...   starts a part. Keys: program (GM, 0-based),
//                             volume, pan, reverb, octave, gate (% of each
//                             note sounded), velocity, style, drums=1
//   A part with a style plays the chords: pad, bass, bass2, bass8, bounce,
//   root, arp8, arp16, comp, waltz, strum. Other parts are written out as notes:
//     e5:8  note E5, an eighth (1 whole, 2, 4, 8, 16; 12 = eighth triplet;
//           a dot adds half; 2+8 ties)
//     g     octave and length as the last note;  r:4 a rest
//     [c5 e5 g5]:2  notes sounded together;  | checks that a bar is full
//     ( ... )*2     plays the group twice
//   A drums part has lines   drum kick x...x...x...x...   one bar of steps
//   (x hit, X accent, o soft, . rest) repeated every bar of the song.
// Every part must last exactly as long as the chords, so each tune loops back
// to its start on the bar.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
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

// Ticks per quarter note. 480 divides evenly into eighths (240), sixteenths (120) and eighth
// triplets (160).
constexpr int kPpq = 480;
// Written lengths are fractions of this: "4" is 1920 / 4 = 480 ticks.
constexpr int kWhole = kPpq * 4;

// Times are in ticks from the start of the song. length is the sounded time after the gate, not
// the written one, and addNote keeps key and velocity inside the MIDI range.
struct Note {
  int64_t start;
  int64_t length;
  int key;
  int velocity;
};

// Intervals are semitones above the root and may pass the octave, as 14 does for a ninth.
// parseChord leaves start and length at zero; readChords fills them in.
struct Chord {
  int root;  // pitch class
  int bass;  // pitch class
  std::vector<int> intervals;
  int64_t start;
  int64_t length;
};

// Options stay as text until they are asked for. makeMidi decides from them which of the part's
// data counts: drum lines, the song's chords through a style, or the tokens.
struct Part {
  std::string name;
  std::map<std::string, std::string> opts;
  std::vector<std::string> tokens;  // written-out notes
  std::vector<std::pair<std::string, std::string>> drumLines;
  int line = 0;
  // A missing key gives the fallback. Text that does not start with a number makes stoi throw,
  // which fails the whole score.
  int get(const std::string& key, int fallback) const {
    auto it = opts.find(key);
    return it == opts.end() ? fallback : std::stoi(it->second);
  }
  std::string getS(const std::string& key) const {
    auto it = opts.find(key);
    return it == opts.end() ? std::string() : it->second;
  }
};

// Tempo and meter hold for the whole song. Nothing is rendered until the file has been read, so a
// later line replaces an earlier one even for parts already listed.
struct Score {
  int tempo = 120;
  int meter = 4;
  std::vector<std::string> chordTokens;
  std::vector<Part> parts;
};

// Every complaint about a score goes through an exception, which main catches per file so that the
// other scores are still made.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// '#' starts a comment only at the start of a word: "f#5" is a note.
size_t commentStart(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) return i;
  // Without a comment the result is the line's length, so erasing from there removes nothing.
  return line.size();
}


std::vector<std::string> splitWords(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Expands ( ... )*N groups, nested or not.
std::vector<std::string> expandRepeats(const std::vector<std::string>& in, size_t& i, bool inner) {
  // The index is shared with the nested calls. An inner call returns with it just past its ")",
  // exactly where the caller looks for "*N". So ( a b )*2 c becomes a b a b c.
  std::vector<std::string> out;
  while (i < in.size()) {
    const std::string& t = in[i++];
    if (t == "(") {
      std::vector<std::string> group = expandRepeats(in, i, true);
      int times = 1;
      // The count is optional: a group without one plays once, and "*0" drops it.
      if (i < in.size() && in[i].rfind("*", 0) == 0) times = std::stoi(in[i++].substr(1));
      for (int k = 0; k < times; ++k) out.insert(out.end(), group.begin(), group.end());
    } else if (t == ")") {
      // Only a nested call may meet ")"; in the outermost one it has no partner.
      if (!inner) fail("')' without '('");
      return out;
    } else {
      out.push_back(t);
    }
  }
  if (inner) fail("'(' without ')'");
  return out;
}

std::vector<std::string> tokenize(const std::vector<std::string>& words) {
  // "(" and ")*2" may touch their neighbours; split them off.
  std::vector<std::string> out;
  // Takes each word apart from the left: "(c5:4" gives "(" and "c5:4", while "g5)*2" gives "g5",
  // ")" and "*2". expandRepeats depends on the count being a token of its own.
  for (std::string w : words) {
    while (!w.empty() && w[0] == '(') {
      out.push_back("(");
      w.erase(0, 1);
    }
    const size_t close = w.find(')');
    if (close != std::string::npos && close > 0) {
      out.push_back(w.substr(0, close));
      w.erase(0, close);
    }
    if (!w.empty() && w[0] == ')') {
      out.push_back(")");
      if (w.size() > 1) out.push_back(w.substr(1));
      continue;
    }
    if (!w.empty()) out.push_back(w);
  }
  size_t i = 0;
  return expandRepeats(out, i, false);
}

// Semitones above C, in a table that starts at 'a'. Only lower case is accepted: parseChord lowers
// its letter first, but written notes must already be lower case.
int pitchClass(char letter) {
  static const int pcs[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (letter < 'a' || letter > 'g') fail(std::string("not a note name: ") + letter);
  return pcs[letter - 'a'];
}

// Adds up the pieces joined by '+': "2+8" is 960 + 240 = 1200 ticks, "4." is 480 + 240 = 720, "12"
// is 160.
int64_t parseDuration(const std::string& s) {
  int64_t total = 0;
  std::stringstream in(s);
  std::string piece;
  while (std::getline(in, piece, '+')) {
    bool dotted = !piece.empty() && piece.back() == '.';
    if (dotted) piece.pop_back();
    const int n = std::stoi(piece);
    // A length must divide the whole note into whole ticks. "7" is refused, because rounding it
    // would keep bars from ever coming out full.
    if (n <= 0 || kWhole % n) fail("bad length: " + s);
    int64_t ticks = kWhole / n;
    if (dotted) ticks += ticks / 2;
    total += ticks;
  }
  return total;
}

// Cuts off the bass after '/', then reads the root; what remains must match a quality exactly.
// "Am7/G" gives root 9, quality m7 and bass 7.
Chord parseChord(std::string s) {
  Chord c{};
  auto rootOf = [](const std::string& t, size_t& used) {
    if (t.empty()) fail("empty chord");
    int pc = pitchClass(static_cast<char>(std::tolower(t[0])));
    used = 1;
    // A 'b' straight after the letter is a flat, so "Bb" is 11 - 1 = 10.
    if (t.size() > 1 && (t[1] == '#' || t[1] == 'b')) {
      pc += t[1] == '#' ? 1 : -1;
      used = 2;
    }
    // Adding 12 first keeps Cb from going negative: -1 becomes 11. B# wraps round to 0.
    return (pc + 12) % 12;
  };
  std::string bassPart;
  const size_t slash = s.find('/');
  if (slash != std::string::npos) {
    bassPart = s.substr(slash + 1);
    s = s.substr(0, slash);
  }
  size_t used = 0;
  c.root = rootOf(s, used);
  const std::string q = s.substr(used);
  static const std::map<std::string, std::vector<int>> qualities = {
      {"", {0, 4, 7}},          {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},
      {"maj7", {0, 4, 7, 11}},  {"m7", {0, 3, 7, 10}},   {"dim", {0, 3, 6}},
      {"dim7", {0, 3, 6, 9}},   {"aug", {0, 4, 8}},      {"sus2", {0, 2, 7}},
      {"sus4", {0, 5, 7}},      {"6", {0, 4, 7, 9}},     {"m6", {0, 3, 7, 9}},
      {"add9", {0, 4, 7, 14}},  {"9", {0, 4, 7, 10, 14}}, {"m7b5", {0, 3, 6, 10}},
  };
  auto it = qualities.find(q);
  if (it == qualities.end()) fail("unknown chord: " + s);
  c.intervals = it->second;
  // A slash changes only the bass note; the chord tones are still built on the root.
  c.bass = c.root;
  if (!bassPart.empty()) c.bass = rootOf(bassPart, used);
  return c;
}

// Lays the chords out in ticks, bar by bar. In 4/4 a bar is 1920 ticks, so in "| Am F |" each
// chord gets 960.
std::vector<Chord> readChords(const Score& sc) {
  const int64_t bar = static_cast<int64_t>(kPpq) * sc.meter;
  std::vector<Chord> chords;
  std::vector<std::string> inBar;
  int64_t barStart = 0;
  auto flush = [&] {
    // An empty bar takes no time, so the opening "|" of a line, or the closing one of the line
    // before it, adds nothing.
    if (inBar.empty()) return;
    const int64_t each = bar / static_cast<int64_t>(inBar.size());
    for (size_t k = 0; k < inBar.size(); ++k) {
      // "%" repeats the chord before it, with a new start and length. As the first chord of a song
      // it has nothing to repeat and is refused by parseChord.
      Chord c = inBar[k] == "%" && !chords.empty() ? chords.back() : parseChord(inBar[k]);
      c.start = barStart + each * static_cast<int64_t>(k);
      c.length = each;
      chords.push_back(c);
    }
    barStart += bar;
    inBar.clear();
  };
  for (const std::string& t : sc.chordTokens) {
    if (t == "|") {
      flush();
    } else {
      inBar.push_back(t);
    }
  }
  // The last bar may lack its closing "|".
  flush();
  return chords;
}

// Chord tones upward from the root in the part's octave.
std::vector<int> voicing(const Chord& c, int octave) {
  std::vector<int> keys;
  // Octaves count so that C4 is key 60. A minor in octave 3 gives 48 + 9 = 57, then 60 and 64.
  const int base = 12 * (octave + 1) + c.root;
  for (int iv : c.intervals) keys.push_back(base + iv);
  return keys;
}

// Same octave count as voicing, but from the bass note, which differs from the root in a slash
// chord.
int bassKey(const Chord& c, int octave) { return 12 * (octave + 1) + c.bass; }

// The gate shortens the sound, not the time until the next note: a quarter at 90 sounds 432 of 480
// ticks, and one tick at the least. Clamping lets callers add or subtract accents freely. Velocity
// stops at 1 because MIDI reads a note-on with velocity 0 as a note-off.
void addNote(std::vector<Note>& out, int64_t start, int64_t len, int key, int vel, int gate) {
  const int64_t sounded = std::max<int64_t>(1, len * gate / 100);
  out.push_back({start, sounded, std::clamp(key, 0, 127), std::clamp(vel, 1, 127)});
}

// Plays one pattern over each chord. Steps and accents are counted from the chord's own start, so
// a pattern begins afresh at every chord change, even inside a bar.
std::vector<Note> styleNotes(const Part& p, const std::vector<Chord>& chords, int meter) {
  const std::string style = p.getS("style");
  const int octave = p.get("octave", 3);
  const int vel = p.get("velocity", 80);
  const int gate = p.get("gate", 90);
  const int64_t beat = kPpq, eighth = kPpq / 2, sixteenth = kPpq / 4;
  std::vector<Note> out;
  for (const Chord& c : chords) {
    const std::vector<int> keys = voicing(c, octave);
    const int bass = bassKey(c, octave);
    // The fifth above the bass, dropped an octave: 7 - 12 = -5.
    const int lowFifth = bass - 5;
    const int64_t end = c.start + c.length;
    if (style == "root") {
      addNote(out, c.start, c.length, bass, vel, gate);
    } else if (style == "pad") {
      // A pad ignores the part's gate and sounds for its full length, so that chords join without
      // a gap.
      for (int k : keys) addNote(out, c.start, c.length, k, vel, 100);
    } else if (style == "bass") {
      for (int64_t t = c.start; t < end; t += beat) addNote(out, t, beat, bass, vel, gate);
    } else if (style == "bass2") {
      // Two notes need at least two beats; a shorter chord gets the bass note alone.
      const int64_t half = c.length >= 2 * beat ? c.length / 2 : c.length;
      addNote(out, c.start, half, bass, vel, gate);
      if (half < c.length) addNote(out, c.start + half, c.length - half, lowFifth, vel - 8, gate);
    } else if (style == "bass8") {
      // The third eighth of every four jumps up an octave, and the off-beat eighths are 12 softer.
      int n = 0;
      for (int64_t t = c.start; t < end; t += eighth, ++n)
        addNote(out, t, eighth, (n % 4 == 2) ? bass + 12 : bass, n % 2 ? vel - 12 : vel, gate);
    } else if (style == "bounce") {
      int n = 0;
      for (int64_t t = c.start; t < end; t += beat, ++n)
        addNote(out, t, beat, n % 2 ? lowFifth : bass, n % 2 ? vel - 10 : vel, gate);
    } else if (style == "arp8" || style == "arp16") {
      const int64_t step = style == "arp8" ? eighth : sixteenth;
      // Goes up through the chord to the octave and back down, leaving out the root at the end
      // because the next round starts with it. C major runs C E G C' G E, so eight eighths end on
      // C E of the second round.
      std::vector<int> cycle = keys;
      cycle.push_back(keys[0] + 12);
      for (int i = static_cast<int>(keys.size()) - 1; i > 0; --i) cycle.push_back(keys[static_cast<size_t>(i)]);
      size_t n = 0;
      for (int64_t t = c.start; t < end; t += step, ++n)
        addNote(out, t, step, cycle[n % cycle.size()], (t - c.start) % beat ? vel - 10 : vel, gate);
    } else if (style == "comp") {
      // Chords fall on the second half of each beat, leaving the beat itself free.
      for (int64_t t = c.start + eighth; t < end; t += beat)
        for (int k : keys) addNote(out, t, eighth, k, vel, gate);
    } else if (style == "waltz") {
      // Skips the chord's first beat, leaving it to a bass part. A chord of one beat therefore
      // plays nothing.
      for (int64_t t = c.start + beat; t < end; t += beat)
        for (int k : keys) addNote(out, t, beat, k, vel, gate);
    } else if (style == "strum") {
      for (int64_t t = c.start; t < end; t += beat) {
        // Each tone enters 12 ticks after the one below it and is shortened by as much, so none
        // runs into the next beat. Every second beat is 12 softer.
        int64_t lag = 0;
        for (int k : keys) {
          addNote(out, t + lag, beat - lag, k, (t - c.start) % (2 * beat) ? vel - 12 : vel, gate);
          lag += 12;
        }
      }
    } else {
      fail("part " + p.name + ": unknown style " + style);
    }
  }
  (void)meter;
  return out;
}

// Walks the tokens with a time cursor. Octave and length carry over from note to note, so token
// order matters. The total handed back is the written time, not the gated one; makeMidi compares
// it with the song.
std::vector<Note> writtenNotes(const Part& p, int meter, int64_t& length) {
  const int64_t bar = static_cast<int64_t>(kPpq) * meter;
  int octave = p.get("octave", 5);
  const int vel = p.get("velocity", 100);
  const int gate = p.get("gate", 90);
  int64_t dur = kPpq;
  int64_t t = 0;
  int barNo = 1;
  std::vector<Note> out;
  auto parseKey = [&](const std::string& s) {
    const int pc0 = pitchClass(s[0]);
    size_t i = 1;
    int pc = pc0;
    // The pitch is not wrapped here, unlike in parseChord: cb5 comes out as 71, just below c5 at
    // 72. A 'b' after the letter is a flat, so "bb4" is B flat.
    if (i < s.size() && (s[i] == '#' || s[i] == 'b')) pc += s[i++] == '#' ? 1 : -1;
    // Stores the octave for the notes that follow: after "c6", a plain "g" is also in octave 6.
    if (i < s.size()) octave = std::stoi(s.substr(i));
    return 12 * (octave + 1) + pc;
  };
  std::vector<int> chordKeys;
  for (size_t k = 0; k < p.tokens.size(); ++k) {
    const std::string& tok = p.tokens[k];
    if (tok == "|") {
      // A "|" takes no time; it only checks that the cursor stands on a bar line. The number in
      // the message is that of the bar which began at the last check.
      if (t % bar) fail("part " + p.name + ": bar " + std::to_string(barNo) + " is not full");
      barNo = static_cast<int>(t / bar) + 1;
      continue;
    }
    std::string body = tok, lenText;
    const size_t colon = tok.rfind(':');
    if (colon != std::string::npos) {
      body = tok.substr(0, colon);
      lenText = tok.substr(colon + 1);
    }
    if (!body.empty() && body[0] == '[') {
      // A chord may be written across words: "[c5 e5 g5]:4".
      std::string joined = body;
      // Gathers words up to the one with "]". For "[c5 e5 g5]:4" that is three tokens, and a colon
      // counts as the length only after the bracket. k moves along, so the main loop does not read
      // these words again.
      while (joined.find(']') == std::string::npos && ++k < p.tokens.size()) {
        std::string next = p.tokens[k];
        const size_t c2 = next.rfind(':');
        if (c2 != std::string::npos && next.find(']') != std::string::npos && c2 > next.find(']')) {
          lenText = next.substr(c2 + 1);
          next = next.substr(0, c2);
        }
        joined += " " + next;
      }
      if (joined.find(']') == std::string::npos) fail("part " + p.name + ": '[' without ']'");
      body = joined;
    }
    // Set before the rest is handled, so "r:4" also makes the following notes quarters until
    // another length is given.
    if (!lenText.empty()) dur = parseDuration(lenText);
    if (body == "r") {
      t += dur;
      continue;
    }
    std::vector<int> keys;
    if (body[0] == '[') {
      // Takes the text between the brackets. The octave carries on inside the chord, so "[c5 e g]"
      // stays in octave 5.
      for (const std::string& w : splitWords(body.substr(1, body.find(']') - 1))) keys.push_back(parseKey(w));
    } else {
      keys.push_back(parseKey(body));
    }
    // All tones of a chord start together; the cursor moves on once, after them.
    for (int key : keys) addNote(out, t, dur, key, vel, gate);
    t += dur;
  }
  length = t;
  return out;
}

std::vector<Note> drumNotes(const Part& p, int meter, int64_t songLength) {
  // Keys of the General MIDI percussion set, which apply on the drum channel that makeMidi gives
  // these parts.
  static const std::map<std::string, int> kit = {
      {"kick", 36}, {"snare", 38}, {"rim", 37},   {"clap", 39},  {"hat", 42},  {"pedal", 44},
      {"ohat", 46}, {"tom", 45},   {"htom", 50},  {"crash", 49}, {"ride", 51}, {"tamb", 54},
      {"bell", 83}, {"shaker", 82}, {"tri", 81},  {"wood", 76},  {"cabasa", 69},
  };
  const int64_t bar = static_cast<int64_t>(kPpq) * meter;
  const int vel = p.get("velocity", 90);
  std::vector<Note> out;
  for (const auto& [name, grid] : p.drumLines) {
    auto it = kit.find(name);
    if (it == kit.end()) fail("unknown drum: " + name);
    // The grid's length sets the step: 16 characters in a 4/4 bar are 120 ticks each. A grid that
    // does not divide the bar evenly is refused, as it would drift against the beat.
    if (grid.empty() || bar % static_cast<int64_t>(grid.size())) fail("drum grid does not divide the bar: " + name);
    const int64_t step = bar / static_cast<int64_t>(grid.size());
    for (int64_t b = 0; b < songLength; b += bar) {
      for (size_t s = 0; s < grid.size(); ++s) {
        const char g = grid[s];
        if (g == '.') continue;
        // With the default velocity of 90, 'x' plays 90, 'X' 110 and 'o' 60. Characters other than
        // these and '.' count as a plain hit.
        const int v = g == 'X' ? vel + 20 : g == 'o' ? vel - 30 : vel;
        addNote(out, b + step * static_cast<int64_t>(s), step, it->second, v, 50);
      }
    }
  }
  return out;
}

// The first word of a line decides what it is. Lines that open with no directive are notes for the
// latest part, so a part line must come before its notes and drum lines.
Score readScore(const fs::path& file) {
  std::ifstream in(file);
  if (!in) fail("cannot read " + file.string());
  Score sc;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    line.erase(commentStart(line));
    std::vector<std::string> w = splitWords(line);
    if (w.empty()) continue;
    if (w[0] == "tempo") {
      sc.tempo = std::stoi(w.at(1));
    } else if (w[0] == "meter") {
      sc.meter = std::stoi(w.at(1));
    } else if (w[0] == "chords") {
      // Several chords lines join into one progression.
      sc.chordTokens.insert(sc.chordTokens.end(), w.begin() + 1, w.end());
    } else if (w[0] == "part") {
      Part p;
      p.name = w.at(1);
      p.line = lineNo;
      for (size_t k = 2; k < w.size(); ++k) {
        const size_t eq = w[k].find('=');
        if (eq == std::string::npos) fail("line " + std::to_string(lineNo) + ": expected key=value");
        p.opts[w[k].substr(0, eq)] = w[k].substr(eq + 1);
      }
      sc.parts.push_back(p);
    } else if (w[0] == "drum") {
      // Exactly three words are needed, so a grid cannot contain spaces.
      if (sc.parts.empty() || w.size() != 3) fail("line " + std::to_string(lineNo) + ": drum outside a part");
      sc.parts.back().drumLines.emplace_back(w[1], w[2]);
    } else {
      if (sc.parts.empty()) fail("line " + std::to_string(lineNo) + ": notes outside a part");
      auto& toks = sc.parts.back().tokens;
      toks.insert(toks.end(), w.begin(), w.end());
    }
  }
  // Groups are expanded only once the whole file is read, which lets a repeat or a bracketed chord
  // run over several lines.
  sc.chordTokens = tokenize(sc.chordTokens);
  for (Part& p : sc.parts) p.tokens = tokenize(p.tokens);
  return sc;
}

// MIDI variable-length number: seven bits to a byte, highest group first, the top bit set on all
// but the last byte. The groups are collected lowest first and then written backwards: 480 becomes
// 83 60 in hex. Five bytes are enough for 32 bits.
void putVarLen(std::string& out, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = v & 0x7f;
  while (v >>= 7) bytes[n++] = static_cast<uint8_t>((v & 0x7f) | 0x80);
  while (n) out.push_back(static_cast<char>(bytes[--n]));
}

// Highest byte first, as MIDI files require: 480 in two bytes is 01 E0.
void putBE(std::string& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// bytes is a complete message without its time; trackChunk puts the distance from the previous
// event in front.
struct Event {
  int64_t tick;
  int order;  // note-offs before note-ons at the same tick
  std::string bytes;
};

std::string trackChunk(std::vector<Event> events, int64_t end) {
  // Note-offs go first at equal ticks, otherwise the end of one note would silence the same key
  // struck again at that moment. The stable sort keeps a track's setup messages in the order they
  // were added.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string body;
  int64_t now = 0;
  for (const Event& e : events) {
    putVarLen(body, static_cast<uint32_t>(e.tick - now));
    body += e.bytes;
    now = e.tick;
  }
  // The track ends at the song's end and not at its last event, so a closing rest stays in the
  // loop. No event may lie after end, or this difference would wrap to a huge number.
  putVarLen(body, static_cast<uint32_t>(end - now));
  // The length is given because the text holds a zero byte, at which it would otherwise be cut
  // off.
  body += std::string("\xff\x2f\x00", 3);
  std::string chunk = "MTrk";
  putBE(chunk, static_cast<uint32_t>(body.size()), 4);
  return chunk + body;
}

std::string bytesOf(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Renders every part to notes first, because the song's length must be known before a track can be
// closed. The result is the whole file as bytes.
std::string makeMidi(const Score& sc) {
  const std::vector<Chord> chords = readChords(sc);
  int64_t songLength = 0;
  for (const Chord& c : chords) songLength = std::max(songLength, c.start + c.length);

  // Holds pointers into the score's parts, which stay valid because the score outlives this
  // function and is not changed.
  std::vector<std::pair<const Part*, std::vector<Note>>> rendered;
  for (const Part& p : sc.parts) {
    std::vector<Note> notes;
    if (p.get("drums", 0)) {
      if (songLength == 0) fail("drums need chords to know the song's length");
      notes = drumNotes(p, sc.meter, songLength);
    } else if (!p.getS("style").empty()) {
      notes = styleNotes(p, chords, sc.meter);
    } else {
      int64_t len = 0;
      notes = writtenNotes(p, sc.meter, len);
      // Without chords the first written-out part sets the length, and the written parts after it
      // must match.
      if (songLength == 0) songLength = len;
      if (len != songLength)
        fail("part " + p.name + " lasts " + std::to_string(len) + " ticks, the song " + std::to_string(songLength));
    }
    rendered.emplace_back(&p, std::move(notes));
  }
  if (songLength == 0) fail("empty score");

  std::string file = "MThd";
  // Header: six bytes of data, format 1 (tracks played together), the number of tracks with one
  // extra for tempo and meter, and the ticks per quarter.
  putBE(file, 6, 4);
  putBE(file, 1, 2);
  putBE(file, static_cast<uint32_t>(rendered.size() + 1), 2);
  putBE(file, kPpq, 2);

  // MIDI stores tempo as microseconds per quarter note in three bytes: 132 per minute gives
  // 454545.
  const uint32_t usPerQuarter = 60000000u / static_cast<uint32_t>(sc.tempo);
  std::vector<Event> meta;
  meta.push_back({0, 0, bytesOf({0xff, 0x51, 3, static_cast<int>(usPerQuarter >> 16), static_cast<int>((usPerQuarter >> 8) & 0xff), static_cast<int>(usPerQuarter & 0xff)})});
  // The 2 is the beat unit as a power of two, a quarter note; then come 24 MIDI clocks per click
  // and eight 32nds per quarter.
  meta.push_back({0, 0, bytesOf({0xff, 0x58, 4, sc.meter, 2, 24, 8})});
  file += trackChunk(meta, songLength);

  int nextChannel = 0;
  for (const auto& [part, notes] : rendered) {
    const bool drums = part->get("drums", 0) != 0;
    // Channel 9, counted from 0, is percussion in General MIDI, so all drum parts share it. Other
    // parts take channels in order and step over it: the tenth gets channel 10.
    int ch = drums ? 9 : nextChannel++;
    if (ch == 9 && !drums) ch = nextChannel++;
    if (ch > 15) fail("too many parts");
    std::vector<Event> ev;
    std::string name = bytesOf({0xff, 0x03});
    putVarLen(name, static_cast<uint32_t>(part->name.size()));
    ev.push_back({0, 0, name + part->name});
    if (!drums) ev.push_back({0, 0, bytesOf({0xc0 | ch, part->get("program", 0)})});
    // Controllers 7, 10 and 91 are volume, pan and reverb. They carry order 0 at tick 0 and so
    // come before the first note.
    ev.push_back({0, 0, bytesOf({0xb0 | ch, 7, part->get("volume", 100)})});
    ev.push_back({0, 0, bytesOf({0xb0 | ch, 10, part->get("pan", 64)})});
    ev.push_back({0, 0, bytesOf({0xb0 | ch, 91, part->get("reverb", 40)})});
    for (const Note& n : notes) {
      // Notes beyond the song's end are dropped and those crossing it are cut there, which keeps
      // every event within the track end that trackChunk writes.
      if (n.start >= songLength) continue;
      const int64_t off = std::min(n.start + n.length, songLength);
      ev.push_back({n.start, 1, bytesOf({0x90 | ch, n.key, n.velocity})});
      ev.push_back({off, 0, bytesOf({0x80 | ch, n.key, 0})});
    }
    file += trackChunk(ev, songLength);
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_music <scores dir> <out dir>\n";
    return 2;
  }
  const fs::path scores = argv[1], outDir = argv[2];
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(scores))
    if (e.path().extension() == ".txt" && e.path().stem().string().rfind("bgm", 0) == 0) files.push_back(e.path());
  // Directory order is unspecified; sorting makes the order of work and messages repeatable.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::cerr << "no scores in " << scores << "\n";
    return 1;
  }
  int failures = 0;
  for (const fs::path& f : files) {
    // Each score stands alone: a failed one is reported and counted, and the rest are still made.
    try {
      const std::string midi = makeMidi(readScore(f));
      // Drops "bgm" from the name and keeps the rest, so bgm2.txt becomes BGM2.mid. The output
      // folder is not created here; if it is missing, the write fails.
      const fs::path out = outDir / ("BGM" + f.stem().string().substr(3) + ".mid");
      // Binary mode keeps Windows from widening newline bytes inside the MIDI data.
      std::ofstream o(out, std::ios::binary);
      o << midi;
      if (!o) fail("cannot write " + out.string());
    } catch (const std::exception& e) {
      std::cerr << f.string() << ": " << e.what() << "\n";
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
