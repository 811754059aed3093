#include "platform/help_file_tree.h"

#include <algorithm>
#include <initializer_list>

#include "platform/help_file_limits.h"

namespace platform {
namespace {

const struct {
  const char* name;
  HelpTag tag;
} knownTags[] = {{"h1", HelpTag::H1}, {"h2", HelpTag::H2},       {"h3", HelpTag::H3}, {"p", HelpTag::P},
                 {"ul", HelpTag::Ul}, {"li", HelpTag::Li},       {"a", HelpTag::A},   {"b", HelpTag::B},
                 {"hr", HelpTag::Hr}, {"table", HelpTag::Table}, {"tr", HelpTag::Tr}, {"td", HelpTag::Td},
                 {"th", HelpTag::Th}, {"img", HelpTag::Img}};

std::optional<HelpTag> tagNamed(const QString& name) {
  for (const auto& known : knownTags)
    if (name == QLatin1String(known.name)) return known.tag;
  return std::nullopt;
}

bool isOneOf(HelpTag tag, std::initializer_list<HelpTag> tags) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}
bool isHeading(HelpTag tag) { return isOneOf(tag, {HelpTag::H1, HelpTag::H2, HelpTag::H3}); }

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A number written as a plain integer, held within [low, high]; nothing for
// anything else (an exponent, a fraction, a unit, a sign).
std::optional<int> plainInteger(const QString& written, int low, int high) {
  const QString digits = written.trimmed();
  if (digits.isEmpty()) return std::nullopt;
  qint64 value = 0;
  for (const QChar c : digits) {
    if (!isAsciiDigit(c)) return std::nullopt;
    value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), high);
  }
  return static_cast<int>(std::max<qint64>(value, low));
}

QString characterOf(char32_t code) {
  const bool shown = code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
  const char32_t c = shown ? code : 0xFFFD;
  return QString::fromUcs4(&c, 1);
}

// Decodes the character references of a text ("&amp;", "&#49;", "&#x31;");
// an ampersand that begins none of them stands for itself.
QString decodeReferences(QStringView s) {
  if (!s.contains(u'&')) return s.toString();
  static const struct {
    const char* name;
    char16_t c;
  } named[] = {{"amp;", u'&'}, {"lt;", u'<'}, {"gt;", u'>'}, {"quot;", u'"'}, {"apos;", u'\''}, {"nbsp;", 0xA0}};
  QString out;
  out.reserve(s.size());
  qsizetype i = 0;
  while (i < s.size()) {
    if (s[i] != u'&') {
      out += s[i++];
      continue;
    }
    qsizetype j = i + 1;
    if (j < s.size() && s[j] == u'#') {
      ++j;
      const bool hex = j < s.size() && (s[j] == u'x' || s[j] == u'X');
      if (hex) ++j;
      const qsizetype first = j;
      char32_t code = 0;
      for (; j < s.size(); ++j) {
        const char16_t c = s[j].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit < 0) break;
        code = std::min<char32_t>(code * (hex ? 16 : 10) + digit, 0x110000);
      }
      if (j > first) {
        if (j < s.size() && s[j] == u';') ++j;
        out += characterOf(code);
        i = j;
        continue;
      }
    } else {
      bool found = false;
      for (const auto& n : named) {
        if (s.mid(j).startsWith(QLatin1String(n.name))) {
          out += QChar(n.c);
          i = j + qsizetype(qstrlen(n.name));
          found = true;
          break;
        }
      }
      if (found) continue;
    }
    out += s[i++];
  }
  return out;
}

// Reads the file's text into the tree, the way a browser builds one: a
// paragraph ends where another block begins, an item where the next item of
// its list begins, a cell where the next cell or row begins; an end tag closes
// the innermost open element of its name, and only a table's, a row's or a
// cell's own end tag reaches out of a cell; what a table
// holds outside its cells goes into a cell of its own. An element the page
// does not use leaves its content to its parent, and the content of title,
// script and style is left out. Nothing is ever taken for markup that is not
// '<' followed by a letter, '/', '!' or '?'; markup cut off by the file's end
// is left out, as a browser does.
class TreeReader {
 public:
  explicit TreeReader(const QString& text) : s_(text), n_(text.size()) {
    // About an element for each '<', and a text after each.
    tree_.nodes.reserve(2 * static_cast<size_t>(text.count(u'<')) + 2);
    tree_.nodes.emplace_back();
    open_.push_back(0);
  }

  // The tree, or nothing when its elements or its tables nest deeper than a
  // help page's, or it has more blocks.
  std::optional<HelpTree> read() {
    while (pos_ < n_ && !beyond_) {
      const qsizetype lt = s_.indexOf(u'<', pos_);
      const qsizetype end = lt < 0 ? n_ : lt;
      if (end > pos_) text(QStringView(s_).mid(pos_, end - pos_));
      pos_ = end;
      if (pos_ < n_ && !markup()) {
        text(u"<");
        ++pos_;
      }
    }
    if (beyond_) return std::nullopt;
    return std::move(tree_);
  }

 private:
  const QString& s_;
  const qsizetype n_;
  qsizetype pos_ = 0;
  HelpTree tree_;
  std::vector<int> open_;  // the open elements, the root first
  int blocks_ = 0;         // elements that begin a block of their own
  bool beyond_ = false;

  QChar at(qsizetype i) const { return i < n_ ? s_[i] : QChar(); }
  HelpTag tagOf(int node) const { return tree_.nodes[node].tag; }
  HelpTag top() const { return tagOf(open_.back()); }

  // Where the open element of one of `tags` lies in open_, looking inwards
  // from the innermost and not past one of `bounds`; -1 when there is none.
  int openIndex(std::initializer_list<HelpTag> tags, std::initializer_list<HelpTag> bounds) const {
    for (int k = static_cast<int>(open_.size()) - 1; k > 0; --k) {
      const HelpTag tag = tagOf(open_[k]);
      if (isOneOf(tag, tags)) return k;
      if (isOneOf(tag, bounds)) return -1;
    }
    return -1;
  }
  // Closes the open elements from open_[k] inwards.
  void closeFrom(int k) { open_.resize(static_cast<size_t>(k)); }
  int openTables() const {
    return static_cast<int>(std::count_if(open_.begin(), open_.end(), [this](int k) { return tagOf(k) == HelpTag::Table; }));
  }

  int add(HelpNode node) {
    const int index = static_cast<int>(tree_.nodes.size());
    HelpNode& parent = tree_.nodes[open_.back()];
    (parent.last < 0 ? parent.first : tree_.nodes[parent.last].next) = index;
    parent.last = index;
    tree_.nodes.push_back(std::move(node));
    return index;
  }
  // A new element within the innermost open one: one nested deeper than a
  // help page's, or one block more, ends the reading.
  int element(HelpNode node, const HelpAttributes& attributes = HelpAttributes()) {
    if (isOneOf(node.tag, {HelpTag::P, HelpTag::H1, HelpTag::H2, HelpTag::H3, HelpTag::Li, HelpTag::Hr, HelpTag::Td,
                           HelpTag::Th}))
      ++blocks_;
    if (static_cast<int>(open_.size()) > MaxHelpNesting ||
        (node.tag == HelpTag::Table && openTables() >= MaxHelpTableNesting) || blocks_ > MaxHelpBlocks) {
      beyond_ = true;
      return -1;
    }
    if (isOneOf(node.tag, {HelpTag::A, HelpTag::Table, HelpTag::Td, HelpTag::Th, HelpTag::Img})) {
      node.attributes = static_cast<int>(tree_.attributes.size());
      tree_.attributes.push_back(attributes);
    }
    return add(std::move(node));
  }
  void open(HelpNode node, const HelpAttributes& attributes = HelpAttributes()) {
    const int index = element(std::move(node), attributes);
    if (index >= 0) open_.push_back(index);
  }

  void closeParagraph() {
    const int k = openIndex({HelpTag::P}, {HelpTag::Td, HelpTag::Th, HelpTag::Table, HelpTag::Li});
    if (k > 0) closeFrom(k);
  }
  // Content of a table outside its cells goes into a cell of its own.
  void placeInCell() {
    if (top() == HelpTag::Table) open(HelpNode(HelpTag::Tr));
    if (top() == HelpTag::Tr) open(HelpNode(HelpTag::Td));
  }

  void text(QStringView piece) {
    QString t = decodeReferences(piece);
    if (top() == HelpTag::Table || top() == HelpTag::Tr) {
      if (std::all_of(t.begin(), t.end(), IsHtmlBlank)) return;
      placeInCell();
      if (beyond_) return;
    }
    const int last = tree_.nodes[open_.back()].last;
    if (last >= 0 && tagOf(last) == HelpTag::Text) {
      tree_.nodes[last].text += t;
      return;
    }
    HelpNode node(HelpTag::Text);
    node.text = std::move(t);
    add(std::move(node));
  }

  // The markup at '<': a tag, an end tag, a comment or a declaration; false
  // when '<' begins none of them and stands for itself.
  bool markup() {
    qsizetype i = pos_ + 1;
    if (QStringView(s_).mid(i, 3) == QLatin1String("!--")) {
      const qsizetype end = s_.indexOf(QLatin1String("-->"), i + 3);
      pos_ = end < 0 ? n_ : end + 3;
      return true;
    }
    if (at(i) == u'!' || at(i) == u'?') {
      const qsizetype end = s_.indexOf(u'>', i);
      pos_ = end < 0 ? n_ : end + 1;
      return true;
    }
    const bool closing = at(i) == u'/';
    if (closing) ++i;
    if (!isAsciiLetter(at(i))) return false;
    const qsizetype nameFrom = i;
    while (i < n_ && (isAsciiLetter(s_[i]) || isAsciiDigit(s_[i]))) ++i;
    const QString name = s_.mid(nameFrom, i - nameFrom).toLower();
    std::vector<std::pair<QString, QString>> attributes;
    for (;;) {
      while (i < n_ && (IsHtmlBlank(s_[i]) || s_[i] == u'/')) ++i;
      if (i >= n_) {
        pos_ = n_;
        return true;
      }
      if (s_[i] == u'>') break;
      const qsizetype from = i++;  // even '=' may begin a name
      while (i < n_ && !IsHtmlBlank(s_[i]) && s_[i] != u'/' && s_[i] != u'>' && s_[i] != u'=') ++i;
      const QString attribute = s_.mid(from, i - from).toLower();
      while (i < n_ && IsHtmlBlank(s_[i])) ++i;
      QString value;
      if (at(i) == u'=') {
        ++i;
        while (i < n_ && IsHtmlBlank(s_[i])) ++i;
        if (at(i) == u'"' || at(i) == u'\'') {
          const qsizetype end = s_.indexOf(s_[i], i + 1);
          if (end < 0) {
            pos_ = n_;
            return true;
          }
          value = decodeReferences(QStringView(s_).mid(i + 1, end - i - 1));
          i = end + 1;
        } else {
          const qsizetype valueFrom = i;
          while (i < n_ && !IsHtmlBlank(s_[i]) && s_[i] != u'>') ++i;
          value = decodeReferences(QStringView(s_).mid(valueFrom, i - valueFrom));
        }
      }
      if (!closing) attributes.emplace_back(attribute, std::move(value));
    }
    pos_ = i + 1;
    if (closing)
      endTag(name);
    else
      startTag(name, attributes);
    return true;
  }

  // Title, script and style: their text up to their end tag is never shown.
  void skipUnshown(const QString& name) {
    for (qsizetype i = s_.indexOf(QLatin1String("</"), pos_); i >= 0; i = s_.indexOf(QLatin1String("</"), i + 2)) {
      const qsizetype after = i + 2 + name.size();
      if (QStringView(s_).mid(i + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
          (after >= n_ || IsHtmlBlank(s_[after]) || s_[after] == u'/' || s_[after] == u'>')) {
        pos_ = i;
        return;
      }
    }
    pos_ = n_;
  }

  void startTag(const QString& name, const std::vector<std::pair<QString, QString>>& attributes) {
    if (name == QLatin1String("title") || name == QLatin1String("script") || name == QLatin1String("style")) {
      skipUnshown(name);
      return;
    }
    const std::optional<HelpTag> tag = tagNamed(name);
    if (!tag) return;
    HelpNode node(*tag);
    HelpAttributes said;
    for (const auto& [attribute, value] : attributes) readAttribute(node, said, attribute, value);
    if (*tag == HelpTag::Tr || *tag == HelpTag::Td || *tag == HelpTag::Th) {
      const int table = openIndex({HelpTag::Table}, {});
      if (table < 0) return;  // no table to put it in
      if (*tag == HelpTag::Tr) {
        closeFrom(table + 1);
      } else {
        const int row = openIndex({HelpTag::Tr}, {HelpTag::Table});
        closeFrom((row < 0 ? table : row) + 1);
        if (row < 0) open(HelpNode(HelpTag::Tr));
      }
      open(std::move(node), said);
      return;
    }
    placeInCell();
    switch (*tag) {
      case HelpTag::P:
      case HelpTag::Ul:
      case HelpTag::Hr:
      case HelpTag::Table:
        closeParagraph();
        break;
      case HelpTag::H1:
      case HelpTag::H2:
      case HelpTag::H3:
        closeParagraph();
        if (isHeading(top())) closeFrom(static_cast<int>(open_.size()) - 1);
        break;
      case HelpTag::Li: {
        closeParagraph();
        if (openIndex({HelpTag::Ul}, {HelpTag::Td, HelpTag::Th, HelpTag::Table}) < 0) {
          open(HelpNode(HelpTag::Ul));  // an item outside a list makes one
        } else {
          const int item = openIndex({HelpTag::Li}, {HelpTag::Ul, HelpTag::Td, HelpTag::Th, HelpTag::Table});
          if (item > 0) closeFrom(item);
        }
        break;
      }
      case HelpTag::A: {
        const int link = openIndex({HelpTag::A}, {HelpTag::Td, HelpTag::Th, HelpTag::Table});
        if (link > 0) closeFrom(link);
        break;
      }
      default:
        break;
    }
    if (*tag == HelpTag::Hr || *tag == HelpTag::Img)
      element(std::move(node), said);
    else
      open(std::move(node), said);
  }

  void endTag(const QString& name) {
    const std::optional<HelpTag> tag = tagNamed(name);
    if (!tag) return;
    int k = -1;
    switch (*tag) {
      case HelpTag::Table:
        k = openIndex({HelpTag::Table}, {});
        break;
      case HelpTag::Tr:
        k = openIndex({HelpTag::Tr}, {HelpTag::Table});
        break;
      case HelpTag::Td:
      case HelpTag::Th:
        k = openIndex({HelpTag::Td, HelpTag::Th}, {HelpTag::Table});
        break;
      case HelpTag::H1:
      case HelpTag::H2:
      case HelpTag::H3:
        k = openIndex({HelpTag::H1, HelpTag::H2, HelpTag::H3}, {HelpTag::Td, HelpTag::Th, HelpTag::Table});
        break;
      case HelpTag::Li:
        k = openIndex({HelpTag::Li}, {HelpTag::Ul, HelpTag::Td, HelpTag::Th, HelpTag::Table});
        break;
      default:
        k = openIndex({*tag}, {HelpTag::Td, HelpTag::Th, HelpTag::Table});
        break;
    }
    if (k > 0) closeFrom(k);
  }

  // The attributes a help page uses; numbers only as plain integers within a
  // page's sizes.
  static void readAttribute(HelpNode& node, HelpAttributes& said, const QString& attribute, const QString& value) {
    auto number = [&](const char* name, int& into, int low, int high) {
      if (attribute != QLatin1String(name)) return;
      if (const auto n = plainInteger(value, low, high)) into = *n;
    };
    switch (node.tag) {
      case HelpTag::A:
        if (attribute == QLatin1String("href")) node.text = value;
        if (attribute == QLatin1String("name")) said.name = value;
        break;
      case HelpTag::Table:
        number("border", said.border, 0, MaxHelpTableGap);
        number("cellpadding", said.padding, 0, MaxHelpTableGap);
        number("cellspacing", said.spacing, 0, MaxHelpTableGap);
        break;
      case HelpTag::Td:
      case HelpTag::Th:
        number("colspan", said.colspan, 1, MaxHelpSpan);
        number("rowspan", said.rowspan, 1, MaxHelpSpan);
        break;
      case HelpTag::Img:
        if (attribute == QLatin1String("src")) node.text = value;
        number("width", said.width, 1, MaxHelpImageSide);
        number("height", said.height, 1, MaxHelpImageSide);
        break;
      default:
        break;
    }
  }
};

// Places each table's cells on its grid of rows and columns as a browser
// does: a cell goes into the first column of its row that no rowspan from
// above covers, and spans no further than the next such column nor below the
// table's last row. False when the tables are larger than a help page's.
bool placeCells(HelpTree& tree) {
  qint64 cells = 0;
  for (int t = 0; t < static_cast<int>(tree.nodes.size()); ++t) {
    if (tree.nodes[t].tag != HelpTag::Table) continue;
    std::vector<int> covered;  // per column: the rows from this one on that a rowspan covers
    auto free = [&](int column) { return column >= static_cast<int>(covered.size()) || covered[column] == 0; };
    int rows = 0;
    for (const int r : tree.children(t)) {
      int column = 0;
      for (const int c : tree.children(r)) {
        HelpAttributes& cell = tree.of(c);
        while (!free(column)) ++column;
        int span = 1;
        while (span < cell.colspan && free(column + span)) ++span;
        if (column + span > MaxHelpTableColumns) return false;
        if (static_cast<int>(covered.size()) < column + span) covered.resize(column + span, 0);
        std::fill(covered.begin() + column, covered.begin() + column + span, cell.rowspan);
        cell.row = rows;
        cell.column = column;
        cell.colspan = span;
        column += span;
      }
      for (int& left : covered) left = std::max(left - 1, 0);
      ++rows;
    }
    tree.of(t).columns = static_cast<int>(covered.size());
    cells += qint64(rows) * static_cast<qint64>(covered.size());
    if (cells > MaxHelpTableCells) return false;
    for (const int r : tree.children(t))
      for (const int c : tree.children(r)) tree.of(c).rowspan = std::min(tree.of(c).rowspan, rows - tree.of(c).row);
  }
  return true;
}

}  // namespace

std::optional<HelpTree> ReadHelpTree(const QString& text) {
  std::optional<HelpTree> tree = TreeReader(text).read();
  if (!tree || !placeCells(*tree)) return std::nullopt;
  return tree;
}

}  // namespace platform
