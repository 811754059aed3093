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
