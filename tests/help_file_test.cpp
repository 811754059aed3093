// The shipped help file: readable as UTF-8 HTML, and every link of its
// contents leads to a section that exists.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

TEST(HelpFile, LinksLeadToItsSections) {
  QFile f(QStringLiteral(KORIMO_SOURCE_DIR "/data/Korimo11.Hlp"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QString html = QString::fromUtf8(bytes);
  ASSERT_EQ(html.toUtf8(), bytes) << "not UTF-8";

  QSet<QString> anchors;
  for (const auto& m : QRegularExpression(R"re(name="([^"]+)")re").globalMatch(html)) anchors << m.captured(1);
  int links = 0;
  for (const auto& m : QRegularExpression(R"re(href="#([^"]+)")re").globalMatch(html)) {
    ++links;
    EXPECT_TRUE(anchors.contains(m.captured(1))) << m.captured(1).toStdString();
  }
  EXPECT_GT(links, 0);

  QTextDocument doc;
  doc.setHtml(html);
  EXPECT_TRUE(doc.toPlainText().contains(QString::fromUtf8("柚さん -Korimo- Ver.1.10")));
}

// ---- The help file as F1 shows it ----

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

#include "platform/help_file.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

QByteArray Repeated(const QByteArray& piece, int times) {
  QByteArray out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}
QByteArray NestedTables(int depth) { return "<html><body>" + Repeated("<table><tr><td>", depth) + "x"; }

// The memory the process holds now, in bytes.
qint64 ResidentBytes() {
  QFile f("/proc/self/statm");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

QByteArray Png(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

TEST(HelpFile, MeasuresAsTheBrowserSeesThem) {
  const struct {
    const char* name;
    QByteArray html;
    int elements;
    int tables;
    qint64 number;
  } cases[] = {
      {"elements closed", "<html><body><p><b>x</b></p><p>y</p></body></html>", 4, 0, 0},
      {"paragraphs and cells close their siblings", "<ul><li>a<li>b<li>c</ul><table><tr><td>1<td>2<tr><td>3</table>", 3, 1,
       0},
      {"empty elements, and others closed by \"/>\" too", "<div><br><img src=a.png><hr/><span/>x</div>", 2, 0, 0},
      {"a close of what is not open is ignored", "<div></table></b><div>x</div></div>", 2, 0, 0},
      {"tables within tables", NestedTables(3), 11, 3, 0},
      {"a close in an attribute value does not close",
       Repeated("<table><tr><td><a title=\"</table></td></tr>\">x</a>", 3), 10, 3, 0},
      {"nor one in a comment", Repeated("<table><!-- </table> -->", 4), 4, 4, 0},
      {"a comment in an attribute value is none", "<a title='<!--'><table><table>--></table></table></a>", 3, 2, 0},
      {"names in any case", "<TABLE><Table><tr><TD>x</td></tr></table></TABLE>", 4, 2, 0},
      {"a tag cut off at the end", "<div><div><table", 3, 1, 0},
      {"a quote within a word opens no value", "<a href=x\"y><table><tr><td><table>", 5, 2, 0},
      {"blanks after '<'", "< table>< table>", 2, 2, 0},
      {"a close does not reach across a table", "<b><table></b><table>", 3, 2, 0},
      {"an item goes into its list", "<ul><li><p>a<li><p>b</ul>", 3, 0, 0},
      {"numbers in attributes", "<h1>x</h1><table border=\"1\" cellpadding=\"4\"><tr><td>2147483647</table>", 3, 1, 4},
      {"a size in a style attribute", "<td style=\"padding:100000000px\">x", 1, 0, 100000000},
      {"a size in a style sheet", "<style>td { padding: 100000000px }</style><p>1234567</p>", 1, 0, 100000000},
      {"a number too long to hold", "<p width=" + QByteArray(40, '9') + ">", 1, 0, qint64(1) << 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::HtmlMeasures m = platform::MeasureHtml(c.html);
    EXPECT_EQ(m.elements, c.elements);
    EXPECT_EQ(m.tables, c.tables);
    EXPECT_EQ(m.largestNumber, c.number);
  }
}

// Hostile and damaged help files, each shown by the real viewer: the file is
// refused with a message, or shown without what it must not load; the viewer
// answers at once and the process holds no more memory than a help page needs.
TEST(HelpFile, HostileFilesAreShownSafely) {
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  ASSERT_TRUE(QDir(outside.path()).mkdir("data"));
  const QString folder = outside.filePath("data");
  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  };
  write(outside.filePath("outside.png"), Png(4, 4));
  write(folder + "/pic.png", Png(4, 4));
  write(folder + "/wide.png", Png(platform::MaxHelpImageSide + 1, 2));
  ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/pipe.png").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", folder + "/zero.png"));

  const QString beyond = U("書式が表示できる範囲を超えています");
  const QString unreadable = U("ヘルプファイルが読めません");
  const QString shown;  // shown as HTML, no message
  const struct {
    const char* name;
    std::function<void(const QString& path)> make;
    QString message;
  } cases[] = {
      {"tables nested 300 deep", [&](const QString& p) { write(p, NestedTables(300)); }, beyond},
      {"tables nested 3000 deep", [&](const QString& p) { write(p, NestedTables(3000)); }, beyond},
      {"tables nested 6000 deep", [&](const QString& p) { write(p, NestedTables(6000)); }, beyond},
      {"tables nested 3 deep", [&](const QString& p) { write(p, NestedTables(3)); }, beyond},
      {"bold text nested 30000 deep", [&](const QString& p) { write(p, Repeated("<b>", 30000) + "x"); }, beyond},
      {"tables hidden from a count by closes in attributes",
       [&](const QString& p) { write(p, Repeated("<table><tr><td><a title=\"</table></td></tr>\">x</a>", 300)); },
       beyond},
      {"a table's padding of 10^8 pixels",
       [&](const QString& p) { write(p, "<table cellpadding=100000000><tr><td>x</table>"); }, beyond},
      {"a cell's padding of 10^8 pixels in a style sheet",
       [&](const QString& p) { write(p, "<style>td { padding: 100000000px }</style><table><tr><td>x</table>"); },
       beyond},
      {"a file of 37 MB", [&](const QString& p) { write(p, "<p>" + QByteArray(37 << 20, 'x')); }, unreadable},
      {"a FIFO", [&](const QString& p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0); }, unreadable},
      {"a link to /dev/zero", [&](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }, unreadable},
      {"a folder", [&](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, unreadable},
      {"a missing file", [](const QString&) {}, U("ヘルプファイルが見つかりません")},
      {"pictures that are no files of the folder",
       [&](const QString& p) {
         write(p, "<p>pictures <img src=\"/dev/zero\"> <img src=\"file:///dev/zero\"> <img src=\"pipe.png\"> "
                  "<img src=\"zero.png\"> <img src=\"../outside.png\"> <img src=\"wide.png\"> "
                  "<img src=\"pic.png\"></p>");
       },
       shown},
  };
  platform::HelpViewer viewer;
  viewer.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder + "/Korimo11.Hlp";
    QFile::remove(path);
    QDir(path).removeRecursively();
    c.make(path);
    const qint64 before = ResidentBytes();
    viewer.showFile(path);
    viewer.document()->size();  // laid out, and its pictures loaded
    viewer.grab();               // and painted
    QCoreApplication::processEvents();
    EXPECT_LT(ResidentBytes() - before, qint64(64) << 20);
    const QString text = viewer.toPlainText();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(text.startsWith("pictures")) << text.left(200).toStdString();
    } else {
      EXPECT_TRUE(text.contains(c.message)) << text.left(200).toStdString();
      EXPECT_TRUE(text.contains(path));
    }
  }
  // Of all the pictures named, only the one in the folder was read.
  auto loaded = [&](const char* name) {
    return viewer.document()->resource(QTextDocument::ImageResource, QUrl(name)).isValid();
  };
  EXPECT_TRUE(loaded("pic.png"));
  for (const char* name : {"/dev/zero", "file:///dev/zero", "pipe.png", "zero.png", "../outside.png", "wide.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(loaded(name));
  }
}

// The shipped file is shown whole: its measures are well within the limits.
TEST(HelpFile, TheShippedFileIsShown) {
  const QString path = QStringLiteral(KORIMO_SOURCE_DIR "/data/Korimo11.Hlp");
  const platform::HelpText text = platform::ReadHelpFile(path);
  EXPECT_TRUE(text.message.isEmpty()) << text.message.toStdString();
  const platform::HtmlMeasures m = platform::MeasureHtml(text.html.toUtf8());
  EXPECT_EQ(m.elements, 6);
  EXPECT_EQ(m.tables, 1);
  EXPECT_EQ(m.largestNumber, 8) << "of utf-8";
  platform::HelpViewer viewer;
  viewer.showFile(path);
  EXPECT_TRUE(viewer.toPlainText().contains(U("柚さん -Korimo- Ver.1.10")));
}
