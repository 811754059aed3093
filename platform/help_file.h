#pragma once
// The help file and the help viewer. The file is HTML that the text browser
// lays out; it is read only as a regular file within a size limit, and only
// when its elements nest no deeper than a help page needs, since the
// browser's time (and, deep enough, its stack) grows with the nesting, and
// when the sizes in its markup are no larger than a page's (a table's
// padding of 10^8 pixels keeps the browser busy for good). The
// pictures it names are taken only from its own folder, as regular files
// within a size limit: never a device, a FIFO or a link out of the folder.
#include <QByteArray>
#include <QString>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVariant>

namespace platform {

// Our help file is some 20 kB, its deepest element six within one another,
// its tables one level deep and no number in its markup above 8.
constexpr qint64 MaxHelpFileBytes = 256 * 1024;
constexpr int MaxHelpNesting = 16;
constexpr int MaxHelpTableNesting = 2;
constexpr qint64 MaxHelpMarkupNumber = 99999;
constexpr qint64 MaxHelpImageBytes = 2 * 1024 * 1024;
constexpr int MaxHelpImageSide = 2048;

// How deep the elements of an HTML text lie within one another (the deepest
// of all, and of tables alone), as a reader that knows the elements that
// close themselves counts them; what lies in comments and in attribute values
// does not count. And the largest number written in its markup: in a tag or
// in a style sheet.
struct HtmlMeasures {
  int elements = 0;
  int tables = 0;
  qint64 largestNumber = 0;
};
HtmlMeasures MeasureHtml(const QByteArray& html);
// Whether the viewer shows a text of these measures.
bool HelpFits(const HtmlMeasures& m);

// The help file as the viewer shows it: its text, or, when it cannot be
// shown, why not (html empty, message set).
struct HelpText {
  QString html;
  QString message;
};
HelpText ReadHelpFile(const QString& path);

// A document whose pictures come only from one folder; nothing else is ever
// loaded (no style sheet, no other page).
class HelpDocument : public QTextDocument {
 public:
  explicit HelpDocument(QObject* parent) : QTextDocument(parent) {}
  void setFolder(const QString& folder);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  QString folder_;
};

// The viewer's window: shows the help file, or the message why it cannot;
// a link leads only to a place within the file.
class HelpViewer : public QTextBrowser {
 public:
  HelpViewer();
  void showFile(const QString& path);

 private:
  HelpDocument* document_;
};

}  // namespace platform
