#pragma once
// The help file's text read into a tree of the few elements a help page uses
// (headings, paragraphs, lists, tables, bold text, links, pictures) with the
// few attributes they use, as a browser builds its tree; nothing else of the
// file is kept. The viewer builds its page from this tree alone.
#include <QString>
#include <optional>
#include <vector>

namespace platform {

enum class HelpTag { Root, H1, H2, H3, P, Ul, Li, A, B, Hr, Table, Tr, Td, Th, Img, Text };

// An element or a text of the page; a node's children are linked from the
// first to the last, each to the next.
struct HelpNode {
  explicit HelpNode(HelpTag t = HelpTag::Root) : tag(t) {}
  HelpTag tag;
  int first = -1, last = -1, next = -1;
  int attributes = -1;  // a link's, a table's, a cell's or a picture's, in the tree's attributes
  QString text;         // a text's characters; where a link leads; a picture's file
};

struct HelpAttributes {
  QString name;                                           // the name a link leads to this place by
  int border = 0, padding = 0, spacing = 2, columns = 0;  // a table's
  int colspan = 1, rowspan = 1, row = 0, column = 0;      // a cell's, and its place
  int width = 0, height = 0;                              // a picture's; 0: its own
};

struct HelpTree {
  std::vector<HelpNode> nodes;
  std::vector<HelpAttributes> attributes;

  HelpAttributes& of(int node) { return attributes[static_cast<size_t>(nodes[node].attributes)]; }
  const HelpAttributes& of(int node) const { return attributes[static_cast<size_t>(nodes[node].attributes)]; }

  // The children of a node, first to last.
  class Children {
   public:
    Children(const std::vector<HelpNode>& nodes, int first) : nodes_(nodes), first_(first) {}
    struct Iterator {
      const std::vector<HelpNode>* nodes;
      int at;
      int operator*() const { return at; }
      Iterator& operator++() {
        at = (*nodes)[at].next;
        return *this;
      }
      bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {&nodes_, first_}; }
    Iterator end() const { return {&nodes_, -1}; }

   private:
    const std::vector<HelpNode>& nodes_;
    int first_;
  };
  Children children(int node) const { return Children(nodes, nodes[node].first); }
  int childCount(int node) const {
    int n = 0;
    for (int k = nodes[node].first; k >= 0; k = nodes[k].next) ++n;
    return n;
  }
};

// A blank of HTML text: blanks fold into one.
inline bool IsHtmlBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// The tree of a help file's text, each table's cells placed on its grid;
// nothing when the file is beyond a help page: its elements or tables nested
// deeper, more blocks, a table wider or more cells than a page's.
std::optional<HelpTree> ReadHelpTree(const QString& text);

}  // namespace platform
