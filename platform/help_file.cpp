#include "platform/help_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/regular_file.h"

namespace platform {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(char c) { return isLetter(c) || (c >= '0' && c <= '9'); }

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}
// Elements that hold nothing and are never closed.
bool isEmptyElement(const std::string& name) {
  return isOneOf(name, {"br", "hr", "img", "meta", "link", "input", "col", "area", "base", "wbr", "param", "source",
                        "embed", "track"});
}
// An open element that the start of `name` closes: a <p> after an open <p>,
// a cell or a row after a cell, an item after an item.
bool closedBy(const std::string& open, const std::string& name) {
  if (open == "p") return isOneOf(name, {"p", "li", "dt", "dd", "td", "th", "tr"});
  if (isOneOf(name, {"td", "th"})) return isOneOf(open, {"td", "th"});
  if (name == "tr") return isOneOf(open, {"tr", "td", "th"});
  if (isOneOf(name, {"dt", "dd"})) return isOneOf(open, {"dt", "dd"});
  return open == name && isOneOf(name, {"li", "option"});
}

// The largest number written in s[from, to), as far as it exceeds `largest`.
qint64 largestNumberIn(const char* s, qsizetype from, qsizetype to, qint64 largest) {
  qint64 value = 0;
  for (qsizetype i = from; i < to; ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      value = std::min<qint64>(value * 10 + (s[i] - '0'), qint64(1) << 40);
      largest = std::max(largest, value);
    } else {
      value = 0;
    }
  }
  return largest;
}

}  // namespace

HtmlMeasures MeasureHtml(const QByteArray& html) {
  const char* s = html.constData();
  const qsizetype n = html.size();
  std::vector<std::string> open;
  HtmlMeasures deepest;
  int tables = 0;
  qsizetype i = 0;
  while (i < n) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    if (i + 3 < n && std::memcmp(s + i, "<!--", 4) == 0) {
      const qsizetype end = html.indexOf("-->", i + 4);
      if (end < 0) break;
      i = end + 3;
      continue;
    }
    qsizetype k = i + 1;
    const bool closing = k < n && s[k] == '/';
    if (closing) ++k;
    std::string name;
    while (k < n && isNameChar(s[k])) name += static_cast<char>(s[k++] | 0x20);
    if (name.empty() || !isLetter(name[0])) {
      ++i;
      continue;
    }
    // The tag's end: the first '>' outside a quoted attribute value.
    char quote = 0;
    while (k < n && (quote || s[k] != '>')) {
      if (quote) {
        if (s[k] == quote) quote = 0;
      } else if (s[k] == '"' || s[k] == '\'') {
        quote = s[k];
      }
      ++k;
    }
    if (k >= n) break;
    deepest.largestNumber = largestNumberIn(s, i, k, deepest.largestNumber);
    const bool selfClosed = s[k - 1] == '/';
    i = k + 1;
    if (!closing && name == "style") {
      const qsizetype end = html.indexOf("</", i);
      deepest.largestNumber = largestNumberIn(s, i, end < 0 ? n : end, deepest.largestNumber);
    }
    if (closing) {
      const auto found = std::find(open.rbegin(), open.rend(), name);
      if (found == open.rend()) continue;
      const auto from = std::prev(found.base());
      tables -= static_cast<int>(std::count(from, open.end(), std::string("table")));
      open.erase(from, open.end());
      continue;
    }
    if (selfClosed || isEmptyElement(name)) continue;
    while (!open.empty() && closedBy(open.back(), name)) open.pop_back();
    open.push_back(name);
    if (name == "table") ++tables;
    deepest.elements = std::max(deepest.elements, static_cast<int>(open.size()));
    deepest.tables = std::max(deepest.tables, tables);
  }
  return deepest;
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
