// The layers of the source tree, read from the quoted includes of every file:
// platform <- ui <- common <- (play, slots, editor, ending) <- shell, with
// tools, tests and fuzz on top, and the benchmarks on the tests' screen
// harness. No include runs back up the layers or across to a sibling screen,
// no files form a circle of includes, common/ talks to no user, and only
// tests see the test seams. The build enforces the layers as well (each
// library sees only the folders below it); this test also names the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = KORIMO_SOURCE_DIR;

// Rank of each folder; folders of the same rank may not include each other.
const std::map<std::string, int> kRank = {
    {"platform", 0}, {"ui", 1},    {"common", 2}, {"play", 3},  {"slots", 3}, {"editor", 3},
    {"ending", 3},   {"shell", 4}, {"tools", 5},  {"tests", 5}, {"fuzz", 5},  {"bench", 6},
};

struct SourceFile {
  std::string path;  // relative to the root, "play/walking.cpp"
  std::string folder;
  std::string text;
  std::vector<std::string> includes;  // quoted includes as written
};

std::string folderOf(const std::string& path) { return path.substr(0, path.find('/')); }

// The node a file belongs to: x.h and x.cpp are one.
std::string nodeOf(const std::string& path) { return path.substr(0, path.find_last_of('.')); }

std::vector<SourceFile> readTree() {
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<SourceFile> files;
  for (const auto& [folder, rank] : kRank) {
    (void)rank;
    if (!fs::is_directory(kRoot / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      SourceFile f;
      f.path = fs::relative(entry.path(), kRoot).generic_string();
      f.folder = folder;
      std::ifstream in(entry.path());
      std::stringstream all;
      all << in.rdbuf();
      f.text = all.str();
      std::istringstream lines(f.text);
      std::string line;
      std::smatch m;
      while (std::getline(lines, line))
        if (std::regex_search(line, m, include)) f.includes.push_back(m[1]);
      files.push_back(std::move(f));
    }
  }
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

// "play/walking.cpp includes shell/forms.h" for each include that runs up or across.
std::vector<std::string> wrongIncludes(const std::vector<SourceFile>& files) {
  std::vector<std::string> out;
  for (const SourceFile& f : files) {
    for (const std::string& inc : f.includes) {
      const std::string to = folderOf(inc);
      const auto rank = kRank.find(to);
      if (rank == kRank.end() || to == f.folder) continue;
      if (rank->second >= kRank.at(f.folder)) out.push_back(f.path + " includes " + inc);
    }
  }
  return out;
}

// Every circle of nodes, each as its files in order, found as the strongly
// connected components of more than one node (Tarjan).
std::vector<std::vector<std::string>> circles(const std::vector<SourceFile>& files) {
  std::set<std::string> known;
  for (const SourceFile& f : files) known.insert(f.path);
  std::map<std::string, std::set<std::string>> edges;
  for (const SourceFile& f : files) {
    const std::string from = nodeOf(f.path);
    edges[from];
    for (const std::string& inc : f.includes) {
      if (!known.count(inc)) continue;
      const std::string to = nodeOf(inc);
      if (to != from) edges[from].insert(to);
    }
  }
  std::map<std::string, int> index, low;
  std::set<std::string> onStack;
  std::vector<std::string> stack;
  std::vector<std::vector<std::string>> found;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    for (const std::string& w : edges[v]) {
      if (!index.count(w)) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack.count(w)) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    if (low[v] != index[v]) return;
    std::vector<std::string> component;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      component.push_back(w);
    } while (w != v);
    if (component.size() > 1) {
      std::sort(component.begin(), component.end());
      found.push_back(component);
    }
  };
  for (const auto& [node, to] : edges) {
    (void)to;
    if (!index.count(node)) visit(node);
  }
  return found;
}

// "play/walking.cpp includes ui/testing.h" for each include of a test seam
// by the game: only a seam's own layer may include it, in the files that
// implement it, never in a header; tests, benchmarks and fuzz targets may.
std::vector<std::string> seamIncludes(const std::vector<SourceFile>& files) {
  static const std::set<std::string> testers = {"tests", "bench", "fuzz"};
  std::vector<std::string> out;
  for (const SourceFile& f : files) {
    if (testers.count(f.folder)) continue;
    const bool header = f.path.size() > 2 && f.path.compare(f.path.size() - 2, 2, ".h") == 0;
    for (const std::string& inc : f.includes) {
      const bool seam = inc.size() > 10 && inc.compare(inc.size() - 10, 10, "/testing.h") == 0;
      if (seam && (header || folderOf(inc) != f.folder)) out.push_back(f.path + " includes " + inc);
    }
  }
  return out;
}

std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += "\n  " + s;
  return out;
}

}  // namespace

TEST(Layering, TheTreeIsRead) {
  const std::vector<SourceFile> files = readTree();
  // Guards the tests below against passing on a tree they could not find.
  ASSERT_GT(files.size(), 100u) << kRoot;
  for (const char* folder : {"platform", "ui", "common", "play", "slots", "editor", "ending", "shell"})
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const SourceFile& f) { return f.folder == folder; }))
        << folder;
}

TEST(Layering, NoIncludeRunsUpTheLayersOrAcrossToASiblingScreen) {
  const std::vector<std::string> wrong = wrongIncludes(readTree());
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong includes:" << listed(wrong);
}

TEST(Layering, NoFilesFormACircle) {
  const auto found = circles(readTree());
  std::vector<std::string> shown;
  for (const auto& c : found) {
    std::string line;
    for (const std::string& node : c) line += (line.empty() ? "" : ", ") + node;
    shown.push_back(line);
  }
  EXPECT_TRUE(found.empty()) << found.size() << " circles:" << listed(shown);
}

// The test seams (platform/testing.h, ui/testing.h) are not the game's.
TEST(Layering, OnlyTestsSeeTheTestSeams) {
  const std::vector<std::string> wrong = seamIncludes(readTree());
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " includes of a test seam by the game:" << listed(wrong);
}

// common/ returns results; the screens show the messages and hold the menus.
TEST(Layering, CommonTalksToNoUser) {
  static const std::regex talk(R"(\b(MsgBox|InputBox|Beep)\s*\(|\bMenuItem\b|ui/menu\.h)");
  std::vector<std::string> found;
  for (const SourceFile& f : readTree()) {
    if (f.folder != "common") continue;
    std::istringstream lines(f.text);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n)
      if (std::regex_search(line, talk)) found.push_back(f.path + ":" + std::to_string(n) + ": " + line);
  }
  EXPECT_TRUE(found.empty()) << listed(found);
}

// The checks themselves, on a small made-up tree of includes.
TEST(Layering, TheChecksFindWhatTheyLookFor) {
  auto file = [](const std::string& path, std::vector<std::string> includes) {
    SourceFile f;
    f.path = path;
    f.folder = folderOf(path);
    f.includes = std::move(includes);
    return f;
  };
  const std::vector<SourceFile> tree = {
      file("common/a.h", {}),
      file("common/a.cpp", {"common/a.h", "play/b.h"}),  // up
      file("play/b.h", {"common/a.h"}),
      file("play/b.cpp", {"play/b.h", "slots/c.h"}),  // across
      file("slots/c.h", {}),
      file("shell/d.cpp", {"ui/e.h", "platform/f.h"}),
      file("ui/e.h", {}),
      file("platform/f.h", {}),
      file("ui/g.cpp", {"ui/testing.h"}),        // its own seam, implemented
      file("ui/g.h", {"ui/testing.h"}),          // in a header
      file("play/h.cpp", {"platform/testing.h"}),  // another layer's
      file("tools/i.cpp", {"ui/testing.h"}),
      file("tests/j.cpp", {"ui/testing.h", "platform/testing.h"}),
  };
  EXPECT_EQ(wrongIncludes(tree), (std::vector<std::string>{"common/a.cpp includes play/b.h", "play/b.cpp includes slots/c.h"}));
  EXPECT_EQ(circles(tree), (std::vector<std::vector<std::string>>{{"common/a", "play/b"}}));
  EXPECT_EQ(seamIncludes(tree), (std::vector<std::string>{"ui/g.h includes ui/testing.h",
                                                          "play/h.cpp includes platform/testing.h",
                                                          "tools/i.cpp includes ui/testing.h"}));
  const std::vector<SourceFile> clean = {file("common/a.h", {}), file("common/a.cpp", {"common/a.h"}),
                                         file("play/b.cpp", {"common/a.h"})};
  EXPECT_TRUE(wrongIncludes(clean).empty());
  EXPECT_TRUE(circles(clean).empty());
}
