/*
 * Holds platform::IsTuneOgg to a yes or no on whole Ogg Vorbis files in memory. Tunes read from
 * the data folder must pass. One of them is then altered a little at a time to probe the pages and
 * the stream, and small tunes built by ogg_bytes::Tune probe the setup header. A changed page is
 * signed again unless the case is about damage, so that the refusal comes from the change itself.
 * Both tables pair a name and bytes with the expected answer, and a loop runs them through the
 * same check().
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <string>

#include "platform/tune_check.h"
#include "tests/ogg_bytes.h"

namespace {

using ogg_bytes::Bytes;

const QString kData = QStringLiteral(KORIMO_SOURCE_DIR "/data");

// A file that cannot be opened gives no bytes rather than an error. The check is expected to
// refuse empty input, so a missing tune shows up as a failure of the shipped-tune test under its
// own number.
Bytes readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray raw = f.readAll();
  return Bytes(raw.begin(), raw.end());
}

// For an empty vector data() may be null, so the "nothing" case can hand over a null pointer with
// size 0.
bool check(const Bytes& b) { return platform::IsTuneOgg(b.data(), b.size()); }

}  // namespace

TEST(TuneCheck, TakesEveryShippedTune) {
  // The tunes' numbers have a gap from 5 to 9. EXPECT lets the loop go on after a refusal, so one
  // run names every tune that is refused.
  for (int n : {0, 1, 2, 3, 4, 10, 11, 12, 13})
    EXPECT_TRUE(check(readBytes(kData + QStringLiteral("/BGM%1.ogg").arg(n)))) << "BGM" << n;
}

TEST(TuneCheck, RefusesWhatOurTunesAreNot) {
  const Bytes tune = readBytes(kData + "/BGM10.ogg");  // 3.4 s at 44.1 kHz
  // Has to stop the test here: without the file there would be no pages, and pages.back() on an
  // empty vector is undefined.
  ASSERT_FALSE(tune.empty());
  // Offsets at which the pages start. The cases add the fixed places of an Ogg page header to
  // them: 5 for the flags, 6 for the 64-bit sample position, 14 for the stream's serial number.
  const std::vector<size_t> pages = ogg_bytes::pages(tune);
  // The last page carries the end-of-stream flag (0x04), and its sample position tells the length
  // of the whole tune.
  const size_t last = pages.back();
  // The tune with one change; `sign` signs the pages it names again.
  auto with = [&](const std::function<void(Bytes&)>& change, std::vector<size_t> sign = {}) {
    // Works on a copy, so no case sees another's change and the offsets in `pages` stay right for
    // each.
    Bytes b = tune;
    change(b);
    // Comes after the change because an Ogg page's checksum covers its own bytes. Signed earlier,
    // or not at all, the page would be refused for its checksum and the case would prove nothing
    // about the field.
    for (size_t page : sign) ogg_bytes::sign(b, page);
    return b;
  };
  auto rate = [&](uint32_t hz) { return with([&](Bytes& b) { ogg_bytes::put32(b, ogg_bytes::kRate, hz); }, {0}); };
  auto channels = [&](unsigned char n) { return with([&](Bytes& b) { b[ogg_bytes::kChannels] = n; }, {0}); };
  // Length is this position over the rate: 44100 x 120 = 5292000 samples at 44.1 kHz is exactly
  // two minutes and passes, and one sample more is refused.
  auto samples = [&](uint64_t n) { return with([&](Bytes& b) { ogg_bytes::put64(b, last + 6, n); }, {last}); };
  // Cases without a page to sign either change the length of the file or mean the checksum to be
  // wrong. Cutting at `last` leaves whole, rightly signed pages, so just the missing end can give
  // it away. Byte 28 is the first of the first packet: 27 bytes of page header and one of segment
  // table come before it.
  const struct {
    const char* name;
    Bytes bytes;
    bool ok;
  } cases[] = {
      {"the tune as shipped", tune, true},
      {"8 kHz", rate(8000), true},
      {"96 kHz", rate(96000), true},
      {"two minutes", samples(44100ull * 120), true},
      {"1 Hz", rate(1), false},
      {"7999 Hz", rate(7999), false},
      {"96001 Hz", rate(96001), false},
      {"no channels", channels(0), false},
      {"three channels", channels(3), false},
      {"mono, with a setup for two channels", channels(1), false},
      {"longer than two minutes", samples(44100ull * 120 + 1), false},
      {"no samples", samples(0), false},
      {"a field changed and the page not signed again",
       with([&](Bytes& b) { ogg_bytes::put32(b, ogg_bytes::kRate, 1); }), false},
      {"a byte of sound changed", with([&](Bytes& b) { b[pages[4] + 100] ^= 1; }), false},
      {"cut short", with([](Bytes& b) { b.resize(b.size() - 100); }), false},
      {"cut at a page's end, the stream's end missing", with([&](Bytes& b) { b.resize(last); }), false},
      {"no end of stream", with([&](Bytes& b) { b[last + 5] &= ~0x04; }, {last}), false},
      {"bytes after the end", with([](Bytes& b) { b.push_back(0); }), false},
      {"a second stream after the first", with([&](Bytes& b) { b.insert(b.end(), tune.begin(), tune.end()); }),
       false},
      {"a page of another stream",
       with([&](Bytes& b) { ogg_bytes::put32(b, pages[3] + 14, 7); }, {pages[3]}), false},
      {"a page going on with a packet the page before ended",
       with([&](Bytes& b) { b[pages[3] + 5] |= 0x01; }, {pages[3]}), false},
      {"another codec", with([](Bytes& b) { b[28] = 0x80; }, {0}), false},
      {"a MIDI file", readBytes(kData + "/BGM10.mid"), false},
      {"a wave file", readBytes(kData + "/Sound12.wav"), false},
      {"nothing", Bytes{}, false},
      {"a page header alone", Bytes(tune.begin(), tune.begin() + 27), false},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.bytes), c.ok) << c.name;
}

// The decoder builds its tables from the setup header as the tune starts, on
// the sound card's thread: what a tune may ask there is what our tunes ask,
// with room to spare. Each case is a small silent tune, whole and signed,
// with one thing in its setup changed.
TEST(TuneCheck, ReadsTheSetupHeaderAndRefusesWhatOurTunesNeverAsk) {
  using ogg_bytes::Book;
  using ogg_bytes::Tune;
  // Starts from the default Tune, which the first case expects to be taken, so a refusal further
  // down is owed to the change.
  auto tune = [](const std::function<void(Tune&)>& change) {
    Tune t;
    change(t);
    return t.bytes();
  };
  // Adds to the books the tune already has, whose numbers stay valid. `more` is captured by value
  // since the returned function runs after this call has ended.
  auto books = [](std::vector<Book> more) {
    return [more](Tune& t) { t.books.insert(t.books.end(), more.begin(), more.end()); };
  };
  // Here n is the total, the tune's own books included, so 128 and 129 are the exact counts on
  // both sides of the limit.
  auto manyBooks = [](size_t n, Book b) {
    return [n, b](Tune& t) { t.books.resize(n, b); };
  };
  const Book flat{1, 16, 0};  // entry numbers only
  // Limits are tested in pairs, the last value taken and the first refused: 16384 and 16385
  // entries, 16 and 17 dimensions, eight and nine floors. The large codebooks each keep within
  // those limits, so the fourth is refused for the sum of the tables.
  const struct {
    const char* name;
    Bytes bytes;
    bool ok;
  } cases[] = {
      {"the small tune", tune([](Tune&) {}), true},
      {"in stereo, its channels coupled, both in one residue", tune([](Tune& t) {
         // Residue type 2 interleaves the channels into one vector, so its end doubles: 2 x 128 =
         // 256, where 128 is the limit for the mono tune.
         t.channels = 2, t.couplings = {{0, 1}}, t.residueType = 2, t.residueEnd = 256;
       }),
       true},
      // The two that reached the decoder: a stack overrun, and 1.2 GB held.
      {"a codebook of 2^20 entries", tune(books({{1, 1u << 20, 0}})), false},
      {"256 codebooks of 2^19 entries", tune(manyBooks(256, {1, 1u << 19, 0})), false},
      {"a codebook of 16384 entries", tune(books({{1, 16384, 0}})), true},
      {"a codebook of 16385 entries", tune(books({{1, 16385, 0}})), false},
      {"a codebook of 16 dimensions", tune(books({{16, 16, 1}})), true},
      {"a codebook of 17 dimensions", tune(books({{17, 16, 1}})), false},
      {"128 codebooks", tune(manyBooks(128, flat)), true},
      {"129 codebooks", tune(manyBooks(129, flat)), false},
      // Each some 1.2 MB of tables: vectors of 16 floats for 16384 entries.
      {"three large codebooks", tune(books(std::vector<Book>(3, {16, 16384, 1}))), true},
      {"four large codebooks", tune(books(std::vector<Book>(4, {16, 16384, 1}))), false},
      {"a codebook listing every value", tune(books({{2, 4, 2}})), false},
      {"a codebook of an unknown lookup", tune(books({{2, 4, 3}})), false},
      {"a code with a word left unused", tune(books({{1, 4, 0, true}})), false},
      {"a floor of type 0", tune([](Tune& t) { t.floorType = 0; }), false},
      {"a floor of 65 points", tune([](Tune& t) {
         // 63 listed points and the two ends a floor of type 1 has implicitly make 65.
         t.floorXs.clear();
         for (uint32_t x = 1; x <= 63; ++x) t.floorXs.push_back(x);
       }),
       true},
      {"a floor of 66 points", tune([](Tune& t) {
         // 64 listed points and the two implicit ends make 66, one too many.
         t.floorXs.clear();
         for (uint32_t x = 1; x <= 64; ++x) t.floorXs.push_back(x);
       }),
       false},
      {"a floor's point twice", tune([](Tune& t) { t.floorXs = {32, 64, 32}; }), false},
      {"a floor's point on its end", tune([](Tune& t) { t.floorXs = {32, 64, 0}; }), false},
      {"a floor's class book beyond the books", tune([](Tune& t) { t.floorMasterBook = 2; }), false},
      {"a floor's subclass book beyond the books", tune([](Tune& t) { t.floorSubBook = 2; }), false},
      {"a residue of type 3", tune([](Tune& t) { t.residueType = 3; }), false},
      {"a residue's pass by a book of no values", tune([](Tune& t) {
         // Lookup 0 means the book has no vectors to add to the residue. It becomes book 1, so the
         // number is valid and the missing values are the reason for refusal.
         t.books.push_back(Book{2, 4, 0});
         t.residueBook = 1;
       }),
       false},
      {"a residue's partition not a whole number of vectors", tune([](Tune& t) { t.residuePartition = 15; }),
       false},
      {"a residue's class book beyond the books", tune([](Tune& t) { t.residueClassBook = 1; }), false},
      {"more residue classes than its class book can name", tune([](Tune& t) { t.residueClasses = 3; }), false},
      {"a residue beyond the long block", tune([](Tune& t) { t.residueEnd = 129; }), false},
      {"a residue that begins where it ends", tune([](Tune& t) { t.residueBegin = 128; }), false},
      {"a mapping of type 1", tune([](Tune& t) { t.mappingType = 1; }), false},
      {"a mapping's floor beyond the floors", tune([](Tune& t) { t.mappingFloor = 1; }), false},
      {"a mapping's residue beyond the residues", tune([](Tune& t) { t.mappingResidue = 1; }), false},
      {"a channel coupled with itself", tune([](Tune& t) {
         // Same as the accepted stereo tune but for the pair, so the coupling of channel 1 with
         // itself is what is refused.
         t.channels = 2, t.couplings = {{1, 1}}, t.residueType = 2, t.residueEnd = 256;
       }),
       false},
      {"a mode's mapping beyond the mappings", tune([](Tune& t) { t.modeMapping = 1; }), false},
      {"a mode's window of type 1", tune([](Tune& t) { t.windowType = 1; }), false},
      {"a time-domain transform", tune([](Tune& t) { t.timeValue = 1; }), false},
      {"eight floors, residues, mappings and modes",
       tune([](Tune& t) { t.floors = t.residues = t.mappings = t.modes = 8; }), true},
      {"nine floors", tune([](Tune& t) { t.floors = 9; }), false},
      {"nine residues", tune([](Tune& t) { t.residues = 9; }), false},
      {"nine mappings", tune([](Tune& t) { t.mappings = 9; }), false},
      {"nine modes", tune([](Tune& t) { t.modes = 9; }), false},
      {"no framing bit", tune([](Tune& t) { t.framingBit = false; }), false},
      {"a byte after the setup", tune([](Tune& t) { t.setupSizeChange = 1; }), false},
      {"the setup cut short", tune([](Tune& t) { t.setupSizeChange = -2; }), false},
      {"sound on the setup's page", tune([](Tune& t) { t.soundOnHeaderPage = true; }), false},
      {"a vendor text longer than its header", tune([](Tune& t) { t.vendorLengthChange = 100; }), false},
      {"a comment of 4000 bytes", tune([](Tune& t) { t.commentBytes = 4000; }), true},
      {"a comment of 5000 bytes", tune([](Tune& t) { t.commentBytes = 5000; }), false},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.bytes), c.ok) << c.name;
}
