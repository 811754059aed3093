// The help file as F1 shows it: the shipped file whole, hostile and damaged
// files shown or refused at once and within a help page's memory, and the
// file read as data: only what a help page uses reaches the viewer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <functional>

#include "common/game_text.h"
#include "platform/help_file.h"
#include "tests/thread_cpu.h"

namespace {

QByteArray Repeated(const QByteArray& piece, int times) {
  QByteArray out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}
QByteArray NestedTables(int depth) { return "<html><body>" + Repeated("<table><tr><td>", depth) + "x"; }

// The process's memory as the kernel counts it: "VmRSS" now, "VmHWM" the
// most since the last ResetPeakMemory().
qint64 MemoryBytes(const char* field) {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}
// AddressSanitizer holds freed memory back in its quarantine: the memory a
// file takes is looked at only without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsCounted = false;
#else
constexpr bool kMemoryIsCounted = true;
#endif
void ResetPeakMemory() {
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

QByteArray Png(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x >> 3, y >> 3, (x ^ y) >> 4));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

std::vector<QTextTable*> TablesOf(const QTextDocument& document) {
  std::vector<QTextTable*> tables;
  std::function<void(QTextFrame*)> walk = [&](QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
      if (auto* table = qobject_cast<QTextTable*>(child)) tables.push_back(table);
      walk(child);
    }
  };
  walk(document.rootFrame());
  return tables;
}

// The names of the pictures the page shows, one for each.
QStringList PicturesOf(const QTextDocument& document) {
  QStringList names;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat())
        for (int i = 0; i < it.fragment().length(); ++i) names << it.fragment().charFormat().toImageFormat().name();
  return names;
}

// The page's text block by block, '|' between blocks, with blanks folded;
// a link as {where:text}.
std::string TextOf(const QTextDocument& document) {
  QStringList blocks;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    QString block;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QString text = f.isImageFormat() ? QString("[picture]") : it.fragment().text();
      block += f.anchorHref().isEmpty() ? text : "{" + f.anchorHref() + ":" + text + "}";
    }
    block = block.simplified();
    if (!block.isEmpty()) blocks << block;
  }
  return blocks.join('|').toStdString();
}

// A folder with a help file and pictures beside it, and a file outside it.
class HelpFolder {
 public:
  HelpFolder() {
    EXPECT_TRUE(QDir(outside_.path()).mkdir("data"));
    Write(outside_.filePath("outside.png"), Png(4, 4));
  }
  QString folder() const { return outside_.filePath("data"); }
  QString file(const QString& name) const { return folder() + "/" + name; }
  QString help() const { return file("Korimo11.Hlp"); }
  QString outside(const QString& name) const { return outside_.filePath(name); }
  // The help file, whatever was at its name before.
  void writeHelp(const QByteArray& html) {
    clear();
    Write(help(), html);
  }
  void clear() {
    QFile::remove(help());
    QDir(help()).removeRecursively();
  }

 private:
  QTemporaryDir outside_;
};

}  // namespace

// The shipped file is shown whole: its text block by block as a browser shows
// it, its tables, lists, bold words and headings, and every link leads to a
// place in the page.
TEST(HelpFile, TheShippedFileIsShownWhole) {
  const QString path = QStringLiteral(KORIMO_SOURCE_DIR "/data/Korimo11.Hlp");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QTextDocument browser;  // the file as Qt's own reader shows it: ours, and trusted here
  browser.setHtml(QString::fromUtf8(f.readAll()));

  platform::HelpViewer viewer;
  viewer.show();
  ASSERT_EQ(viewer.showFile(path), QString());
  QTextDocument& shown = *viewer.document();
  EXPECT_EQ(TextOf(shown), TextOf(browser));
  EXPECT_TRUE(shown.toPlainText().contains(U("柚さん -Korimo- Ver.1.10")));

  // And it looks just as the browser shows it.
  viewer.document()->size();
  browser.setTextWidth(shown.textWidth());
  auto picture = [](QTextDocument& d) {
    QImage image(d.size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    d.drawContents(&painter);
    return image;
  };
  const QImage expected = picture(browser);
  EXPECT_TRUE(picture(shown) == expected) << "the page differs from the browser's";
  EXPECT_EQ(TablesOf(shown).size(), 6u);

  QSet<QString> places;
  QStringList links;
  for (QTextBlock b = shown.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat c = it.fragment().charFormat();
      for (const QString& name : c.anchorNames()) places << name;
      if (!c.anchorHref().isEmpty()) links << c.anchorHref();
    }
  EXPECT_EQ(links.size(), 11);
  for (const QString& link : links) {
    SCOPED_TRACE(link.toStdString());
    ASSERT_TRUE(places.contains(link.mid(1)));
  }
  viewer.scrollToAnchor("files");
  EXPECT_GT(viewer.verticalScrollBar()->value(), 1000);
}

// Hostile and damaged help files, each shown by the real viewer at its own
// width: the file is refused with a message, or shown without what it must
// not hold; either way within a second of the thread's time for reading,
// laying out and painting it, and with less than 64 MB more memory.
TEST(HelpFile, HostileFilesAreShownOrRefusedAtOnce) {
  HelpFolder dir;
  Write(dir.file("pic.png"), Png(4, 4));
  Write(dir.file("wide.png"), Png(platform::MaxHelpImageSide + 1, 2));
  Write(dir.file("big.png"), Png(platform::MaxHelpImageSide, platform::MaxHelpImageSide));
  ASSERT_LT(QFileInfo(dir.file("big.png")).size(), platform::MaxHelpImageBytes);
  ASSERT_EQ(mkfifo(QFile::encodeName(dir.file("pipe.png")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", dir.file("zero.png")));

  const QString beyond = U("書式が表示できる範囲を超えています");
  const QString unreadable = U("ヘルプファイルが読めません");
  const QString shown;  // shown as a page, no message
  using Check = std::function<void(const QTextDocument&)>;
  const Check nothing = [](const QTextDocument&) {};
  auto text = [](const std::string& expected) {
    return Check([expected](const QTextDocument& d) { EXPECT_EQ(TextOf(d), expected); });
  };
  auto pictures = [](int count, int files) {
    return Check([count, files](const QTextDocument& d) {
      const QStringList names = PicturesOf(d);
      EXPECT_EQ(names.size(), count);
      EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), files);
    });
  };
  QByteArray queries;
  for (int i = 1; queries.size() < platform::MaxHelpFileBytes - 32; ++i)
    queries += "<img src=\"big.png?" + QByteArray::number(i) + "\">";
  QByteArray places;
  for (int i = 0; i < 11000; ++i) places += "<a name=\"n" + QByteArray::number(i) + "\">x</a>";
  const struct {
    const char* name;
    std::function<void()> make;
    QString message;
    Check check;
  } cases[] = {
      // Numbers and sizes: plain integers within a page's sizes, no style.
      {"a padding and a spacing written as exponents",
       [&] { dir.writeHelp("<table border=1 cellpadding=\"1e8\" cellspacing=\"2e9\"><tr><td>x</table>"); }, shown,
       [](const QTextDocument& d) {
         ASSERT_EQ(TablesOf(d).size(), 1u);
         EXPECT_EQ(TablesOf(d)[0]->format().cellPadding(), 0);
         EXPECT_EQ(TablesOf(d)[0]->format().cellSpacing(), 2);
       }},
      {"a padding written in character references",
       [&] { dir.writeHelp("<table cellpadding=\"&#49;&#48;&#48;&#48;&#48;&#48;&#48;&#48;&#48;\"><tr><td>x</table>"); },
       shown,
       [](const QTextDocument& d) { EXPECT_EQ(TablesOf(d)[0]->format().cellPadding(), platform::MaxHelpTableGap); }},
      {"a cell's padding in a style attribute",
       [&] { dir.writeHelp("<table><tr><td style=\"padding:1e8px\">x</table>"); }, shown, text("x")},
      {"a cell's padding in a style sheet",
       [&] { dir.writeHelp("<style>td { padding: 1e8px }</style><table><tr><td>x</table>"); }, shown, text("x")},
      {"a colspan of 99999", [&] { dir.writeHelp("<table><tr><td colspan=99999>x<td>y<tr><td>z</table>"); }, shown,
       [](const QTextDocument& d) {
         QTextTable* t = TablesOf(d).at(0);
         EXPECT_EQ(t->columns(), platform::MaxHelpSpan + 1);
         EXPECT_EQ(t->cellAt(0, 0).columnSpan(), platform::MaxHelpSpan);
       }},
      {"2000 cells of colspan 99999", [&] { dir.writeHelp("<table><tr>" + Repeated("<td colspan=99999>x", 2000)); },
       beyond, nothing},
      // Nesting, counted on the tree that was read.
      {"items in cells, 200 deep", [&] { dir.writeHelp(Repeated("<table><tr><td><li>", 200) + "x"); }, beyond, nothing},
      {"tables nested 3 deep", [&] { dir.writeHelp(NestedTables(3)); }, beyond, nothing},
      {"tables nested 6000 deep", [&] { dir.writeHelp(NestedTables(6000)); }, beyond, nothing},
      {"bold text nested 30000 deep", [&] { dir.writeHelp(Repeated("<b>", 30000) + "x"); }, beyond, nothing},
      {"tables hidden from a count by closes in attributes",
       [&] { dir.writeHelp(Repeated("<table><tr><td><a title=\"</table></td></tr>\">x</a>", 300)); }, beyond, nothing},
      // Pictures: each file decoded once, a bounded number of them.
      {"one picture named 60 times with a query",
       [&] {
         QByteArray html;
         for (int i = 1; i <= 60; ++i) html += "<img src=\"big.png?" + QByteArray::number(i) + "\">";
         dir.writeHelp(html);
       },
       shown, pictures(60, 1)},
      {"a whole file of one picture named with queries", [&] { dir.writeHelp(queries); }, shown,
       pictures(platform::MaxHelpPictures, 1)},
      {"pictures that are no files of the folder",
       [&] {
         dir.writeHelp(
             "<p>pictures <img src=\"/dev/zero\"> <img src=\"file:///dev/zero\"> <img src=\"pipe.png\"> "
             "<img src=\"zero.png\"> <img src=\"../outside.png\"> <img src=\"" +
             QFile::encodeName(dir.outside("outside.png")) +
             "\"> <img src=\"wide.png\"> <img src=\"http://example.com/pic.png\"> <img src=\"pic.png\"></p>");
       },
       shown, text("pictures [picture]")},
      // Long text.
      {"one word of 256 KB", [&] { dir.writeHelp("<p>" + QByteArray(platform::MaxHelpFileBytes - 3, 'x')); }, beyond,
       nothing},
      {"a word of 15 000 letters in one of 32 columns",
       [&] {
         dir.writeHelp("<table><tr><td>" + QByteArray(15000, 'x') +
                       Repeated("<td>" + QByteArray(30, 'x'), platform::MaxHelpTableColumns - 1));
       },
       shown,
       [](const QTextDocument& d) {
         EXPECT_EQ(d.toPlainText().count(QChar(0x200B)), 15000 / platform::MaxHelpWordLength);
       }},
      {"a letter with 100 000 combining marks", [&] { dir.writeHelp("<p>a" + Repeated("\xcc\x81", 100000)); }, shown,
       text(("a" + QString(platform::MaxHelpMarks, QChar(0x301))).toStdString())},
      {"letters of two writing directions by turns", [&] { dir.writeHelp("<p>" + Repeated("a\xd7\x90", 16000)); },
       beyond, nothing},
      {"bold and plain letters by turns", [&] { dir.writeHelp("<p>" + Repeated("a<b>b</b>", 16000)); }, beyond,
       nothing},
      {"11 000 places for links to lead to", [&] { dir.writeHelp(places); }, shown, nothing},
      {"a list of 8000 items", [&] { dir.writeHelp("<ul>" + Repeated("<li>x", 8000)); }, beyond, nothing},
      // Files that are no help file.
      {"a file of 37 MB", [&] { dir.writeHelp("<p>" + QByteArray(37 << 20, 'x')); }, unreadable, nothing},
      {"a FIFO",
       [&] {
         dir.clear();
         ASSERT_EQ(mkfifo(QFile::encodeName(dir.help()).constData(), 0600), 0);
       },
       unreadable, nothing},
      {"a link to /dev/zero",
       [&] {
         dir.clear();
         ASSERT_TRUE(QFile::link("/dev/zero", dir.help()));
       },
       unreadable, nothing},
      {"a folder",
       [&] {
         dir.clear();
         ASSERT_TRUE(QDir().mkdir(dir.help()));
       },
       unreadable, nothing},
      {"a missing file", [&] { dir.clear(); }, U("ヘルプファイルが見つかりません"), nothing},
  };
  platform::HelpViewer viewer;
  viewer.show();
  viewer.showFile(QStringLiteral(KORIMO_SOURCE_DIR "/data/Korimo11.Hlp"));  // fonts and the like loaded once
  viewer.document()->size();
  viewer.grab();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    ResetPeakMemory();
    const qint64 before = MemoryBytes("VmRSS:");
    const double start = ThreadCpuSeconds();
    const QString message = viewer.showFile(dir.help());
    viewer.document()->size();  // laid out whole
    viewer.grab();              // and painted
    const double seconds = ThreadCpuSeconds() - start;
    EXPECT_LT(seconds, 1.0);
    if (kMemoryIsCounted) {
      EXPECT_LT(MemoryBytes("VmHWM:") - before, qint64(64) << 20);
    }
    const QTextDocument& d = *viewer.document();
    if (c.message.isEmpty()) {
      EXPECT_EQ(message, QString());
      EXPECT_EQ(d.textWidth(), viewer.viewport()->width());
      c.check(d);
    } else {
      EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
      EXPECT_TRUE(message.contains(dir.help()));
      EXPECT_EQ(d.toPlainText(), message);
    }
  }
}

// What the file says is shown as text, character for character: markup is
// taken only as a help page's elements, and none of them can change what the
// rest of the file shows.
TEST(HelpFile, WhatTheFileSaysIsShownAsText) {
  const QString word(platform::MaxHelpWordLength, 'x');
  const QChar gap(0x200B);
  const struct {
    const char* name;
    QByteArray html;
    QString text;
  } cases[] = {
      {"blocks and blanks", "<h1>A</h1>\n<p>b\n  c</p> d <ul><li>e<li> f </ul><hr>g", "A|b c|d|e|f|g"},
      {"elements a page does not use leave their text", "<div><font color=red>x</font> <blink>y</blink></div>", "x y"},
      {"title, script and style are not shown", "<title>t</title><script>s()</script><style>p{}</style>x", "x"},
      {"a '<' that begins no markup", "a < b <3 <=c", "a < b <3 <=c"},
      {"markup cut off by the file's end", "x<table border=\"1", "x"},
      {"comments and declarations", "<!DOCTYPE html><!-- <p>y</p> -->z<?xml?>", "z"},
      {"character references", "&lt;b&gt; &amp; &#x41;&#66;&#67 &bogus; &#;", "<b> & ABC &bogus; &#;"},
      {"characters no file may give", "a&#0;b&#xD800;c&#1114112;d&#x2029;e&#xFFFC;f&#1;g",
       U("a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"
         "c\xEF\xBF\xBD"
         "d\xEF\xBF\xBD"
         "e\xEF\xBF\xBD"
         "f\xEF\xBF\xBD"
         "g")},
      {"links lead only to places in the file",
       "<a href=\"#p\">in</a> <a href=\"http://example.com/\">out</a> <a href=\"file:///etc/passwd\">file</a> "
       "<a href=\"#\">none</a>",
       "{#p:in} out file none"},
      {"text of a table outside its cells goes into cells", "<table>t<tr><td>c</td>u</tr></table>", "t|c|u"},
      {"an end tag never reaches out of a cell", "<b><table><tr><td>x</b>y</table>z</b>w", "xy|zw"},
      {"items outside a list", "<li>a<li>b", "a|b"},
      {"a word longer than a line", QByteArray(3 * platform::MaxHelpWordLength + 1, 'x'),
       word + gap + word + gap + word + gap + "x"},
      {"a word in pieces", Repeated("<b>" + QByteArray(platform::MaxHelpWordLength / 2, 'x') + "</b>", 3),
       word + gap + QString(platform::MaxHelpWordLength / 2, 'x')},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("Korimo11.Hlp");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(path, c.html);
    platform::HelpDocument document(nullptr);
    EXPECT_EQ(document.load(path), QString());
    EXPECT_EQ(TextOf(document), c.text.toStdString());
  }
}

// A number in the file counts only as a plain integer, held within a page's
// sizes; anything else leaves the size as it is without one.
TEST(HelpFile, NumbersAreTakenOnlyAsPlainIntegers) {
  const struct {
    const char* written;
    qreal padding;
  } cases[] = {
      {"4", 4},
      {" 7 ", 7},
      {"&#52;", 4},
      {"100000000", platform::MaxHelpTableGap},
      {"99999999999999999999", platform::MaxHelpTableGap},
      {"1e8", 0},
      {"4px", 0},
      {"-3", 0},
      {"+4", 0},
      {"0x10", 0},
      {"4.5", 0},
      {"", 0},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("Korimo11.Hlp");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    Write(path, QByteArray("<table cellpadding=\"") + c.written + "\"><tr><td>x</table>");
    platform::HelpDocument document(nullptr);
    ASSERT_EQ(document.load(path), QString());
    ASSERT_EQ(TablesOf(document).size(), 1u);
    EXPECT_EQ(TablesOf(document)[0]->format().cellPadding(), c.padding);
  }
}
