// Which cells get edge bands when a field is built.
#include <gtest/gtest.h>

#include "common/shore_edges.h"
#include "tests/board_fixture.h"

namespace {
// Pads a partial picture with `fill` to a 10 by 10 board and flattens the bands ShoreEdges returns
// into (col, row, dir, group) tuples, so the tests can compare whole lists, order included.
// Together the tests show that a band belongs to the water or sand cell and not to the grass
// beside it, that dir 1 to 4 are its left, top, right and bottom sides, and that group is 0 for
// water and 1 for sand.
std::vector<std::tuple<int, int, int, int>> edges(const std::vector<std::string>& picture, const char* fill) {
  std::vector<std::string> full;
  for (int r = 0; r < 10; ++r) {
    std::string row = r < static_cast<int>(picture.size()) ? picture[r] : "";
    std::string out;
    std::istringstream in(row);
    std::string cell;
    int c = 0;
    while (in >> cell) {
      out += cell + " ";
      ++c;
    }
    for (; c < 10; ++c) out += std::string(fill) + " ";
    full.push_back(out);
  }
  std::vector<std::tuple<int, int, int, int>> out;
  for (const ShoreEdge& e : ShoreEdges(BoardFromPicture(full))) out.emplace_back(e.col, e.row, e.dir, e.group);
  return out;
}
}  // namespace

TEST(ShoreEdges, AllWaterHasNoBandAndAllSandOnlyAlongTheBorder) {
  EXPECT_TRUE(edges({}, "32").empty());
  const auto sand = edges({}, "21");
  // Ten cells along four borders make 40. A corner counts twice, as cell (0, 0) does with its left
  // and top bands below.
  EXPECT_EQ(sand.size(), 40u);
  EXPECT_EQ(sand.front(), std::make_tuple(0, 0, 1, 1));
  EXPECT_EQ(sand[1], std::make_tuple(0, 0, 2, 1));
}

TEST(ShoreEdges, ASingleWaterCellInGrassGetsFourBandsAndLoneGrassInWaterGivesOneToEachNeighbour) {
  EXPECT_EQ(edges({"20 20 20", "20 32 20"}, "20"),
            (std::vector<std::tuple<int, int, int, int>>{{1, 1, 1, 0}, {1, 1, 2, 0}, {1, 1, 3, 0}, {1, 1, 4, 0}}));
  EXPECT_EQ(edges({"32 32 32", "32 20 32", "32 32 32"}, "32"),
            (std::vector<std::tuple<int, int, int, int>>{{1, 0, 4, 0}, {0, 1, 3, 0}, {2, 1, 1, 0}, {1, 2, 2, 0}}));
}

TEST(ShoreEdges, CactusAndHutJoinSandButNotGrass) {
  const auto inSand = edges({"21 21 21", "21 36 62", "21 21 21"}, "21");
  for (const auto& e : inSand) EXPECT_FALSE(std::get<0>(e) == 1 && std::get<1>(e) == 1) << "the cactus inside sand";
  const auto beside = edges({"20 36"}, "20");
  EXPECT_EQ(beside, (std::vector<std::tuple<int, int, int, int>>{{1, 0, 1, 1}, {1, 0, 2, 1}, {1, 0, 3, 1}, {1, 0, 4, 1}}));
}

// The top border gives water no band, unlike sand, so cell (1, 0) has just the one towards the
// grass.
TEST(ShoreEdges, WaterOnTheTopBorderWithGrassOnItsLeftGetsOneBand) {
  const auto e = edges({"20 32 32", "20 32 32"}, "32");
  std::vector<std::tuple<int, int, int, int>> at10;
  for (const auto& x : e)
    if (std::get<0>(x) == 1 && std::get<1>(x) == 0) at10.push_back(x);
  EXPECT_EQ(at10, (std::vector<std::tuple<int, int, int, int>>{{1, 0, 1, 0}}));
}
