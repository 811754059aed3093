#pragma once
// The help file and the help viewer. The file is HTML, but the text browser
// never reads it: we read it ourselves into a tree of the few elements a help
// page uses (headings, paragraphs, lists, tables, bold text, links within the
// file, pictures) and build the viewer's document from that tree alone. What
// else the file holds (style sheets, style attributes, other elements and
// attributes) is left out, numbers count only when written as plain integers
// and are held within a page's sizes, and what would make the layout run long
// (deep nesting, huge tables, a word without end, many or large pictures) is
// bounded. The file is read only as a regular file within a size limit, and
// its pictures only from its own folder, each file once, as regular files
// within a size limit: never a device, a FIFO or a link out of the folder.
#include <QString>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVariant>

#include "platform/help_file_limits.h"

namespace platform {

// The document the viewer shows. It loads nothing by itself (no picture, no
// style sheet, no other page): what it shows is what load() put in it.
class HelpDocument : public QTextDocument {
 public:
  explicit HelpDocument(QObject* parent) : QTextDocument(parent) {}
  // Fills the document from the help file: the help, or, when the file cannot
  // be shown, the message why not as plain text, which is returned (empty
  // when the help is shown).
  QString load(const QString& path);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

// The viewer's window: shows the help file, or the message why it cannot;
// a link leads only to a place within the file.
class HelpViewer : public QTextBrowser {
 public:
  HelpViewer();
  // Returns why the file is not shown, empty when it is.
  QString showFile(const QString& path);
};

}  // namespace platform
