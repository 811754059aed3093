#include "platform/help_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "platform/regular_file.h"

namespace platform {
namespace {

bool isOneOf(const QString& name, const std::vector<const char*>& names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == QLatin1String(n); });
}

// The largest number written in s[from, to), as far as it exceeds `largest`.
qint64 largestNumberIn(const QString& s, qsizetype from, qsizetype to, qint64 largest) {
  qint64 value = 0;
  for (qsizetype i = from; i < to; ++i) {
    const char16_t c = s[i].unicode();
    if (c >= u'0' && c <= u'9') {
      value = std::min<qint64>(value * 10 + (c - u'0'), qint64(1) << 40);
      largest = std::max(largest, value);
    } else {
      value = 0;
    }
  }
  return largest;
}

// Reads the text the way the browser's parser does, so that what it takes for
// a tag, an attribute value or a comment is what the browser takes for one.
// Where the two might differ the count comes out deeper, never shallower.
class Measurer {
 public:
  explicit Measurer(const QString& text) : s_(text), n_(text.size()) {}

  HtmlMeasures run() {
    qsizetype textFrom = 0;
    while (pos_ < n_) {
      if (s_[pos_] != u'<') {
        ++pos_;
        continue;
      }
      if (styleOpen()) found_.largestNumber = largestNumberIn(s_, textFrom, pos_, found_.largestNumber);
      const qsizetype from = pos_++;
      tag();
      found_.largestNumber = largestNumberIn(s_, from, pos_, found_.largestNumber);
      textFrom = pos_;
    }
    if (styleOpen()) found_.largestNumber = largestNumberIn(s_, textFrom, n_, found_.largestNumber);
    return found_;
  }

 private:
  const QString& s_;
  const qsizetype n_;
  qsizetype pos_ = 0;
  std::vector<QString> open_;
  int tables_ = 0;
  HtmlMeasures found_;

  bool at(char16_t c, qsizetype ahead = 0) const { return pos_ + ahead < n_ && s_[pos_ + ahead] == c; }
  void skipSpace() {
    while (pos_ < n_ && s_[pos_].isSpace()) ++pos_;
  }
  void skipPast(char16_t c) {
    while (pos_ < n_ && s_[pos_++] != c) {
    }
  }
  bool styleOpen() const { return std::find(open_.begin(), open_.end(), QStringLiteral("style")) != open_.end(); }

  // A name or a value: quoted up to its closing quote, or up to a blank, '<',
  // '=', '>' or "/>".
  QString word() {
    if (at(u'"') || at(u'\'')) {
      const char16_t quote = s_[pos_++].unicode();
      const qsizetype from = pos_;
      while (pos_ < n_ && s_[pos_] != quote) ++pos_;
      const QString w = s_.mid(from, pos_ - from);
      if (pos_ < n_) ++pos_;
      return w;
    }
    const qsizetype from = pos_;
    while (pos_ < n_) {
      const QChar c = s_[pos_];
      if (c == u'>' || c == u'<' || c == u'=' || c.isSpace() || (c == u'/' && at(u'>', 1))) break;
      ++pos_;
    }
    return s_.mid(from, pos_ - from);
  }

  void tag() {
    skipSpace();
    if (at(u'!')) {
      ++pos_;
      if (at(u'-') && at(u'-', 1)) {
        const qsizetype end = s_.indexOf(QLatin1String("-->"), pos_ + 2);
        pos_ = end < 0 ? n_ : end + 3;
      } else {
        skipPast(u'>');
      }
      return;
    }
    if (at(u'/')) {
      ++pos_;
      const QString name = word().toLower().trimmed();
      skipPast(u'>');
      close(name);
      return;
    }
    const QString name = word().toLower();
    // The attributes, then on to the tag's end.
    while (pos_ < n_) {
      skipSpace();
      if (at(u'>') || at(u'/')) break;
      if (word().isEmpty()) break;
      skipSpace();
      if (at(u'=')) {
        ++pos_;
        skipSpace();
        word();
      }
    }
    skipPast(u'>');
    if (isOneOf(name, {"br", "hr", "img", "meta"})) return;
    openElement(name);
  }

  // Closes the innermost open element of that name, with all it holds; never
  // across a table, and a close of what is not open changes nothing.
  void close(const QString& name) {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      if (*it == name) {
        popTo(std::prev(it.base()) - open_.begin());
        return;
      }
      if (*it == QLatin1String("table")) return;
    }
  }

  void popTo(qsizetype size) {
    tables_ -= static_cast<int>(std::count(open_.begin() + size, open_.end(), QStringLiteral("table")));
    open_.resize(static_cast<size_t>(size));
  }

  // The open element the new one goes into: a cell into its row, a row into
  // its table, an item into its list, a paragraph beside the paragraph.
  void openElement(const QString& name) {
    std::vector<const char*> parents;
    if (isOneOf(name, {"td", "th"})) parents = {"tr"};
    if (name == QLatin1String("tr")) parents = {"table", "thead", "tbody", "tfoot"};
    if (name == QLatin1String("li")) parents = {"ul", "ol"};
    for (auto it = open_.rbegin(); !parents.empty() && it != open_.rend(); ++it) {
      if (isOneOf(*it, parents)) {
        popTo(it.base() - open_.begin());
        break;
      }
    }
    if (name == QLatin1String("p") && !open_.empty() && open_.back() == name) popTo(open_.size() - 1);
    open_.push_back(name);
    if (name == QLatin1String("table")) ++tables_;
    found_.elements = std::max(found_.elements, static_cast<int>(open_.size()));
    found_.tables = std::max(found_.tables, tables_);
  }
};

}  // namespace

HtmlMeasures MeasureHtml(const QByteArray& html) {
  const QString text = QString::fromUtf8(html);
  return Measurer(text).run();
}

bool HelpFits(const HtmlMeasures& m) {
  return m.elements <= MaxHelpNesting && m.tables <= MaxHelpTableNesting && m.largestNumber <= MaxHelpMarkupNumber;
}

HelpText ReadHelpFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {QString(), QString::fromUtf8("ヘルプファイルが見つかりません: ") + path};
  const auto bytes = ReadRegularFile(path, MaxHelpFileBytes);
  if (!bytes) return {QString(), QString::fromUtf8("ヘルプファイルが読めません: ") + path};
  if (!HelpFits(MeasureHtml(*bytes)))
    return {QString(), QString::fromUtf8("ヘルプファイルの書式が表示できる範囲を超えています: ") + path};
  return {QString::fromUtf8(*bytes), QString()};
}

void HelpDocument::setFolder(const QString& folder) { folder_ = QFileInfo(folder).canonicalFilePath(); }

QVariant HelpDocument::loadResource(int type, const QUrl& name) {
  if (type != QTextDocument::ImageResource || folder_.isEmpty()) return QVariant();
  if (!name.scheme().isEmpty() && !name.isLocalFile()) return QVariant();
  const QString given = name.isLocalFile() ? name.toLocalFile() : name.path();
  if (given.contains(QChar(0))) return QVariant();  // no file has such a name
  const QString path = QFileInfo(QDir(folder_), given).canonicalFilePath();
  // Only a file within the folder: a name that leads out of it, itself or
  // through a link, is not read.
  if (path.isEmpty() || !path.startsWith(folder_ + QLatin1Char('/'))) return QVariant();
  auto bytes = ReadRegularFile(path, MaxHelpImageBytes);
  if (!bytes) return QVariant();
  QBuffer buffer(&*bytes);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > MaxHelpImageSide || size.height() > MaxHelpImageSide) return QVariant();
  const QImage image = reader.read();
  return image.isNull() ? QVariant() : QVariant(image);
}

HelpViewer::HelpViewer() : document_(new HelpDocument(this)) {
  setDocument(document_);
  setWindowTitle(QString::fromUtf8("柚さん -Korimo- ヘルプ"));
  resize(640, 560);
  setOpenExternalLinks(false);
  // A link is followed here, to a place within the file; no other page is loaded.
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (!url.fragment().isEmpty()) scrollToAnchor(url.fragment());
  });
}

void HelpViewer::showFile(const QString& path) {
  document_->clear();
  document_->setFolder(QFileInfo(path).absolutePath());
  const HelpText text = ReadHelpFile(path);
  if (text.message.isEmpty())
    setHtml(text.html);
  else
    setPlainText(text.message);
}

}  // namespace platform
