#include "platform/help_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <map>
#include <optional>

#include "platform/help_file_tree.h"
#include "platform/text_file.h"

namespace platform {
namespace {

// A character the document keeps for its own structure (block and frame
// marks, the object mark), a line or paragraph separator or a control
// character is shown as the replacement character: the page's blocks are
// those of the file's elements, and no more.
QChar shownCharacter(QChar c) {
  const char16_t u = c.unicode();
  const bool reserved = u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029 || u == 0xFDD0 ||
                        u == 0xFDD1 || u == QChar::ObjectReplacementCharacter;
  return reserved ? QChar(QChar::ReplacementCharacter) : c;
}

class DocumentBuilder {
 public:
  DocumentBuilder(const HelpTree& tree, const QString& folder, QTextDocument* document)
      : tree_(tree), folder_(folder), document_(document), cursor_(document) {}

  // False when the page has more blocks, characters or runs of text than a
  // help page's.
  bool run() {
    QTextCursor edit(document_);
    edit.beginEditBlock();
    children(0, Context{});
    edit.endEditBlock();
    return !full();
  }

 private:
  // What the content of an element inherits.
  struct Context {
    QTextCharFormat format;
    Qt::Alignment alignment;
    int indent = 0;  // the lists it lies in
  };
  // The block the cursor is in: an empty one the next content may take, one
  // that content goes on in, or one whose element has ended.
  enum class Slot { Fresh, Open, Closed };

  const HelpTree& tree_;
  const QString folder_;
  QTextDocument* const document_;
  QTextCursor cursor_;
  Slot slot_ = Slot::Fresh;
  QTextBlockFormat freshFormat_;  // what a fresh block keeps when text takes it
  // A blank shown before the next character, in the format of the text it was in.
  std::optional<QTextCharFormat> pendingSpace_;
  int sinceBreak_ = 0;        // characters since the last place the line may break
  QStringList pendingNames_;  // names of the place the next character is at
  int sinceBase_ = 0;         // combining marks since the last character they combine with
  int places_ = 0;
  int blocks_ = 0;
  int characters_ = 0;
  int runs_ = 0;
  int blockRuns_ = 0;
  QTextCharFormat lastFormat_;
  QChar::Script lastScript_ = QChar::Script_Unknown;
  int lastDirection_ = -1;
  std::map<QString, QString> pictures_;  // file -> the document's name for it, empty when not shown
  int picturesShown_ = 0;
  int picturesRead_ = 0;
  qint64 picturePixels_ = 0;

  bool full() const {
    return blocks_ > MaxHelpBlocks || characters_ > MaxHelpCharacters || runs_ > MaxHelpTextRuns ||
           blockRuns_ > MaxHelpBlockRuns;
  }

  void children(int i, const Context& c) {
    for (const int k : tree_.children(i)) {
      if (full()) return;
      node(k, c);
    }
  }

  void node(int i, const Context& c) {
    const HelpNode& n = tree_.nodes[i];
    Context inner = c;
    switch (n.tag) {
      case HelpTag::Text:
        text(n.text, c);
        return;
      case HelpTag::B:
        inner.format.setFontWeight(QFont::Bold);
        children(i, inner);
        return;
      case HelpTag::A:
        link(i, c);
        return;
      case HelpTag::Img:
        picture(i, c);
        return;
      case HelpTag::P:
        block(i, c, margins(12, 12), QTextCharFormat());
        return;
      case HelpTag::H1:
      case HelpTag::H2:
      case HelpTag::H3:
        heading(i, c);
        return;
      case HelpTag::Hr: {
        QTextBlockFormat rule = margins(0, 0);
        rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength());
        startBlock(rule, QTextCharFormat());
        slot_ = Slot::Closed;
        return;
      }
      case HelpTag::Ul:
        list(i, c);
        return;
      case HelpTag::Table:
        table(i, c);
        return;
      default:  // the root; an item, a row or a cell is built by its list or table
        children(i, c);
        return;
    }
  }

  static QTextBlockFormat margins(qreal top, qreal bottom) {
    QTextBlockFormat f;
    f.setTopMargin(top);
    f.setBottomMargin(bottom);
    return f;
  }
  QTextBlockFormat within(QTextBlockFormat f, const Context& c) const {
    if (c.alignment) f.setAlignment(c.alignment);
    if (c.indent) f.setIndent(c.indent);
    return f;
  }

  void startBlock(const QTextBlockFormat& f, const QTextCharFormat& blockChars) {
    if (slot_ == Slot::Fresh) {
      cursor_.setBlockFormat(f);
      // Merged: a cell keeps its spans in its first block's format.
      cursor_.mergeBlockCharFormat(blockChars);
    } else {
      cursor_.insertBlock(f, blockChars);
      ++blocks_;
    }
    slot_ = Slot::Open;
    pendingSpace_.reset();
    sinceBreak_ = 0;
    sinceBase_ = 0;
    lastScript_ = QChar::Script_Unknown;
    lastDirection_ = -1;
    blockRuns_ = 0;
  }
  // The block inline content goes into: the open one, or a new one.
  void ensureBlock(const Context& c) {
    if (slot_ == Slot::Open) return;
    startBlock(slot_ == Slot::Fresh ? freshFormat_ : within(QTextBlockFormat(), c), QTextCharFormat());
  }
  void makeFresh(const QTextBlockFormat& f) {
    slot_ = Slot::Fresh;
    freshFormat_ = f;
  }

  void block(int i, const Context& c, const QTextBlockFormat& f, const QTextCharFormat& chars) {
    startBlock(within(f, c), chars);
    Context inner = c;
    inner.format.merge(chars);
    children(i, inner);
    slot_ = Slot::Closed;
  }

  void heading(int i, const Context& c) {
    const HelpTag tag = tree_.nodes[i].tag;
    const int level = tag == HelpTag::H1 ? 1 : tag == HelpTag::H2 ? 2 : 3;
    QTextBlockFormat f = margins(20 - 2 * level, 12);
    f.setHeadingLevel(level);
    QTextCharFormat chars;
    chars.setProperty(QTextFormat::FontSizeAdjustment, 4 - level);
    chars.setFontWeight(QFont::Bold);
    block(i, c, f, chars);
  }

  void link(int i, const Context& c) {
    const QString& href = tree_.nodes[i].text;
    const QString& name = tree_.of(i).name;
    if (!name.isEmpty() && places_ < MaxHelpPlaces) {
      ++places_;
      pendingNames_ << name;
    }
    Context inner = c;
    // Only a place within the file: no other page is ever shown.
    if (href.size() > 1 && href.startsWith(u'#')) {
      inner.format.setAnchor(true);
      inner.format.setAnchorHref(href);
      inner.format.setForeground(QGuiApplication::palette().link());
      inner.format.setFontUnderline(true);
    }
    children(i, inner);
  }

  // Blanks fold into one, and none begins or ends a block; a word longer than
  // a line is given places to break. Marks beyond a few on one character are
  // left out: the shaper looks back over all of them for each.
  void text(const QString& t, const Context& c) {
    QString run;
    for (qsizetype i = 0; i < t.size(); ++i) {
      const QChar ch = t[i];
      if (IsHtmlBlank(ch)) {
        if (slot_ == Slot::Open && !pendingSpace_) pendingSpace_ = c.format;
        sinceBase_ = 0;
        continue;
      }
      const bool pair = ch.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate();
      const char32_t code = pair ? QChar::surrogateToUcs4(ch, t[i + 1]) : ch.unicode();
      const QChar::Category category = QChar::category(code);
      if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
          category == QChar::Mark_Enclosing) {
        if (++sinceBase_ > MaxHelpMarks) {
          i += pair;
          continue;
        }
      } else if (category != QChar::Other_Format) {  // such as a zero-width space, which the shaper passes over
        sinceBase_ = 0;
      }
      ensureBlock(c);
      countShaping(code);
      if (pendingSpace_ && *pendingSpace_ == c.format) run += u' ';
      if (pendingSpace_ && *pendingSpace_ != c.format) insert(QStringLiteral(" "), *pendingSpace_);
      pendingSpace_.reset();
      run += shownCharacter(ch);
      if (pair) run += t[++i];
    }
    insert(run, c.format);
  }

  void insert(const QString& run, const QTextCharFormat& format) {
    if (run.isEmpty()) return;
    characters_ += static_cast<int>(std::min<qsizetype>(run.size(), MaxHelpCharacters + 1));
    if (full()) return;
    QString shown = withBreaks(run);
    if (!pendingNames_.isEmpty()) {
      QTextCharFormat named = format;
      named.setAnchor(true);
      named.setAnchorNames(pendingNames_);
      pendingNames_.clear();
      const qsizetype first = shown[0].isHighSurrogate() && shown.size() > 1 ? 2 : 1;
      insertRun(shown.left(first), named);
      shown.remove(0, first);
    }
    if (!shown.isEmpty()) insertRun(shown, format);
  }

  // Each run of text in one format, one script and one writing direction is
  // shaped on its own: the page holds a bounded number of them.
  void insertRun(const QString& text, const QTextCharFormat& format) {
    if (format != lastFormat_) addRun();
    lastFormat_ = format;
    cursor_.insertText(text, format);
  }
  void addRun() {
    ++runs_;
    ++blockRuns_;
  }
  void countShaping(char32_t c) {
    const QChar::Script script = QChar::script(c);
    if (script != QChar::Script_Common && script != QChar::Script_Inherited && script != lastScript_) {
      addRun();
      lastScript_ = script;
    }
    const QChar::Direction direction = QChar::direction(c);
    const int rightToLeft = direction == QChar::DirR || direction == QChar::DirAL ? 1
                            : direction == QChar::DirL                            ? 0
                                                                                  : -1;
    if (rightToLeft >= 0 && rightToLeft != lastDirection_) {
      addRun();
      lastDirection_ = rightToLeft;
    }
  }

  // The run with a zero-width space wherever more characters than a word's
  // length follow one another without a place to break the line; the count
  // goes on from the run before in the same block.
  QString withBreaks(const QString& run) {
    QString out;
    out.reserve(run.size());
    qsizetype from = 0;
    auto copyTo = [&](qsizetype to) {
      while (from < to) {
        if (sinceBreak_ >= MaxHelpWordLength) {
          out += QChar(0x200B);
          sinceBreak_ = 0;
        }
        qsizetype take = std::min<qsizetype>(to - from, MaxHelpWordLength - sinceBreak_);
        if (take < to - from && run[from + take - 1].isHighSurrogate()) ++take;
        out += QStringView(run).mid(from, take);
        from += take;
        sinceBreak_ += static_cast<int>(take);
      }
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, run);
    for (qsizetype p = finder.toNextBoundary(); p > 0 && p < run.size(); p = finder.toNextBoundary()) {
      copyTo(p);
      if (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) sinceBreak_ = 0;
    }
    copyTo(run.size());
    if (run.back().isSpace()) sinceBreak_ = 0;
    return out;
  }

  void picture(int i, const Context& c) {
    if (picturesShown_ >= MaxHelpPictures) return;
    const QString name = pictureName(tree_.nodes[i].text);
    if (name.isEmpty()) return;
    ++picturesShown_;
    ensureBlock(c);
    if (pendingSpace_) insert(QStringLiteral(" "), *pendingSpace_);
    pendingSpace_.reset();
    QTextImageFormat f;
    f.merge(c.format);
    f.setName(name);
    const HelpAttributes& size = tree_.of(i);
    if (size.width) f.setWidth(size.width);
    if (size.height) f.setHeight(size.height);
    if (!pendingNames_.isEmpty()) {
      f.setAnchor(true);
      f.setAnchorNames(pendingNames_);
      pendingNames_.clear();
    }
    addRun();
    cursor_.insertImage(f);
    sinceBreak_ = 0;
  }

  // The document's name for the picture a file of the folder holds, decoded
  // once whatever query or fragment follows the file's name; empty when it is
  // not shown: not a file of the folder (itself or through a link), one file
  // more than a page's, not a picture, or more pixels than a page's.
  QString pictureName(const QString& source) {
    const QUrl url(source);
    if (!url.isValid() || (!url.scheme().isEmpty() && !url.isLocalFile())) return QString();
    const QString given = url.isLocalFile() ? url.toLocalFile() : url.path();
    if (given.isEmpty() || given.contains(QChar(0)) || folder_.isEmpty()) return QString();
    const QString path = QFileInfo(QDir(folder_), given).canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(folder_ + QLatin1Char('/'))) return QString();
    const auto known = pictures_.find(path);
    if (known != pictures_.end()) return known->second;
    QString name;
    if (picturesRead_ < MaxHelpPictureFiles) {
      ++picturesRead_;
      const QImage image = readPicture(path);
      if (!image.isNull()) {
        name = QStringLiteral("korimo-help-picture:%1").arg(picturesRead_);
        // Held as a pixmap: one held as an image would be converted again
        // each time it is laid out or painted.
        document_->addResource(QTextDocument::ImageResource, QUrl(name), QPixmap::fromImage(image));
      }
    }
    pictures_.emplace(path, name);
    return name;
  }

  QImage readPicture(const QString& path) {
    auto bytes = ReadRegularFile(path, MaxHelpImageBytes);
    if (!bytes) return QImage();
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "gif" && format != "bmp") return QImage();
    const QSize size = reader.size();
    if (size.isEmpty() || size.width() > MaxHelpImageSide || size.height() > MaxHelpImageSide) return QImage();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (picturePixels_ + pixels > MaxHelpPicturePixels) return QImage();
    picturePixels_ += pixels;
    const QImage image = reader.read();
    return image.size() == size ? image : QImage();
  }

  void list(int i, const Context& c) {
    Context inner = c;
    ++inner.indent;
    QTextList* items = nullptr;
    int first = -1, last = -1;
    for (const int k : tree_.children(i)) {
      if (tree_.nodes[k].tag != HelpTag::Li) continue;
      if (first < 0) first = k;
      last = k;
    }
    for (const int k : tree_.children(i)) {
      if (full()) return;
      if (tree_.nodes[k].tag != HelpTag::Li) {
        node(k, inner);
        continue;
      }
      // Only an outermost list stands apart from what is around it.
      const qreal apart = c.indent == 0 ? 12 : 0;
      QTextBlockFormat f = margins(k == first ? apart : 0, k == last ? apart : 0);
      if (c.alignment) f.setAlignment(c.alignment);
      startBlock(f, QTextCharFormat());
      if (!items) {
        QTextListFormat style;
        style.setStyle(inner.indent == 1   ? QTextListFormat::ListDisc
                       : inner.indent == 2 ? QTextListFormat::ListCircle
                                           : QTextListFormat::ListSquare);
        style.setIndent(inner.indent);
        items = cursor_.createList(style);
      } else {
        items->add(cursor_.block());
      }
      makeFresh(cursor_.blockFormat());
      children(k, inner);
      slot_ = Slot::Closed;
    }
  }

  void table(int i, const Context& c) {
    const HelpAttributes& t = tree_.of(i);
    const int rows = tree_.childCount(i);
    if (rows == 0 || t.columns == 0) return;
    blocks_ += rows * t.columns;
    if (full()) return;
    QTextTableFormat f;
    f.setBorder(t.border);
    f.setBorderBrush(QColor(128, 128, 128));
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Outset);
    f.setCellPadding(t.padding);
    f.setCellSpacing(t.spacing);
    f.setMargin(0);
    QTextTable* table = cursor_.insertTable(rows, t.columns, f);
    for (const int r : tree_.children(i))
      for (const int k : tree_.children(r)) {
        const HelpAttributes& cell = tree_.of(k);
        if (cell.rowspan > 1 || cell.colspan > 1) table->mergeCells(cell.row, cell.column, cell.rowspan, cell.colspan);
      }
    for (const int r : tree_.children(i))
      for (const int k : tree_.children(r)) {
        if (full()) return;
        const HelpAttributes& cell = tree_.of(k);
        const bool heading = tree_.nodes[k].tag == HelpTag::Th;
        Context inner = c;
        inner.indent = 0;
        inner.alignment = heading ? Qt::AlignHCenter : Qt::AlignLeft;
        if (heading) inner.format.setFontWeight(QFont::Bold);
        cursor_ = table->cellAt(cell.row, cell.column).firstCursorPosition();
        makeFresh(within(QTextBlockFormat(), inner));
        children(k, inner);
      }
    // The empty block after the table stays, a line's space before what follows.
    cursor_.setPosition(table->lastPosition() + 1);
    slot_ = Slot::Closed;
  }
};

}  // namespace

QString HelpDocument::load(const QString& path) {
  clear();
  setUndoRedoEnabled(false);  // nothing is ever undone here, and it would keep every step
  const QFileInfo info(path);
  QString message;
  if (!info.exists()) {
    message = QString::fromUtf8("ヘルプファイルが見つかりません: ") + path;
  } else if (const auto bytes = ReadRegularFile(path, MaxHelpFileBytes); !bytes) {
    message = QString::fromUtf8("ヘルプファイルが読めません: ") + path;
  } else {
    QString text = QString::fromUtf8(*bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const std::optional<HelpTree> tree = ReadHelpTree(text);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!tree || !DocumentBuilder(*tree, folder, this).run())
      message = QString::fromUtf8("ヘルプファイルの書式が表示できる範囲を超えています: ") + path;
  }
  if (!message.isEmpty()) {
    clear();
    setPlainText(message);
  }
  return message;
}

QVariant HelpDocument::loadResource(int, const QUrl&) { return QVariant(); }

HelpViewer::HelpViewer() {
  setDocument(new HelpDocument(this));
  setWindowTitle(QString::fromUtf8("柚さん -Korimo- ヘルプ"));
  resize(640, 560);
  // The page is laid out once, at a width that its length never changes.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setOpenExternalLinks(false);
  // A link is followed here, to a place within the file; no other page is loaded.
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (!url.fragment().isEmpty()) scrollToAnchor(url.fragment());
  });
}

QString HelpViewer::showFile(const QString& path) {
  // Built apart from the window, which lays it out once, at its own width.
  auto* fresh = new HelpDocument(this);
  const QString message = fresh->load(path);
  // No page size yet: the window gives it its width, and only then is the
  // page laid out.
  fresh->setPageSize(QSizeF(0, 0));
  QTextDocument* old = document();
  setDocument(fresh);
  if (old->parent() == this) delete old;
  return message;
}

}  // namespace platform
