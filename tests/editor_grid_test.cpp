// The editor's grid: the palette and its layout, both brushes, the object
// limits with the beep, the single hero, the whole-grid fill.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

#include "tests/editor_fixture.h"

using namespace ui;

// Presses cells and palette pictures of an editor opened on slot 3, then compares the EditorState
// layers and counters, the picture shown in a cell, the beeps and the mark for a changed stage. A
// palette pick sets the left brush for a ground and the right brush for an object, and a later
// press puts that brush on the grid, so the pick has to come first. Presses call the cell's mouse
// handler directly, except in the last test, which sends window events to cover the mapping of
// buttons and modifiers too.
class EditorGridTest : public EditorTest {
 protected:
  void SetUp() override {
    // The base part starts the game that openSlot works on, so it has to run first.
    EditorTest::SetUp();
    openSlot(3);
  }
  int16_t& counter(const char* code) {
    EditorState& g = editor();
    // Held as a QString so that == compares the text; two const char pointers would compare
    // addresses. A code other than 10, 11 or 12 falls through to ManyPX, so callers pass only the
    // four counted codes.
    const QString c = code;
    return c == "10" ? g.ManyYF : c == "11" ? g.ManyRF : c == "12" ? g.ManyST : g.ManyPX;
  }
};

TEST_F(EditorGridTest, GroundPaletteIsLaidOutFromItsAnchor) {
  // Ground 20 is column 0, row 0 of the palette, so the other pictures are measured from it:
  // column 2, row 1 lies 1020 twips right and 510 down.
  const ui::PictureBox* anchor = ed().PicElm[20];
  for (int col = 0; col < PaletteColumns; ++col)
    for (int row = 0; row < PaletteRows; ++row) {
      const ui::PictureBox* p = ed().PicElm[PaletteCode(col, row)];
      ASSERT_NE(p, nullptr);
      EXPECT_DOUBLE_EQ(p->LeftTwips(), anchor->LeftTwips() + 510 * col);
      EXPECT_DOUBLE_EQ(p->TopTwips(), anchor->TopTwips() + 510 * row);
    }
  // Grid cells run down each column, one pitch apart.
  EXPECT_DOUBLE_EQ(ed().PicEdit[34]->LeftTwips(), ed().PicEdit[0]->LeftTwips() + 3 * 510);
  // Cell 34 is column 3, row 4: three pitches to the right and four down.
  EXPECT_DOUBLE_EQ(ed().PicEdit[34]->TopTwips(), ed().PicEdit[0]->TopTwips() + 4 * 510);
  EXPECT_EQ(ed().PicElm[23], nullptr) << "play-made grounds are not in the palette";
}

TEST_F(EditorGridTest, StartsWithGrassSnowPeakBrushAndStoneBrush) {
  const EditorState& g = editor();
  EXPECT_EQ(g.LeftBrush, "31");
  EXPECT_EQ(g.RightBrush, "12");
  EXPECT_EQ(g.EditHeroCell, NoHeroCell);
  for (int i = 0; i < EditCells; ++i) {
    EXPECT_EQ(g.EditFloor[i], "20");
    EXPECT_EQ(g.EditItem[i], "NO");
  }
  EXPECT_TRUE(cellShows(55, 20));
  // The sample of the left brush must show the same picture as its palette entry.
  EXPECT_EQ(ed().PicLeft->surface(), ed().PicElm[31]->surface());
}

TEST_F(EditorGridTest, LeftPaintsGroundUnderTheObjectRightPlacesObjects) {
  EditorState& g = editor();
  place(Element::Stone, {42});
  EXPECT_EQ(g.EditItem[42], "12");
  EXPECT_EQ(g.ManyST, 1);
  EXPECT_EQ(ed().LabelManyST->Caption(), "1");
  EXPECT_TRUE(cellShows(42, 20, Element::Stone));
  EXPECT_TRUE(modified());

  pick(32);  // water, a ground: the left brush
  EXPECT_EQ(g.LeftBrush, "32");
  EXPECT_EQ(g.RightBrush, "12") << "a ground click leaves the right brush";
  // Cell 42 holds a stone and 43 is empty, so one brush shows both cases: the ground changes under
  // the object, and the cell is drawn again with the object on top.
  left(42);
  left(43);
  EXPECT_EQ(g.EditFloor[42], "32");
  EXPECT_EQ(g.EditItem[42], "12") << "objects may stand on water";
  EXPECT_TRUE(cellShows(42, 32, Element::Stone));
  EXPECT_TRUE(cellShows(43, 32));

  place(Element::RedFlower, {42});  // a red flower replaces the stone
  EXPECT_EQ(g.ManyST, 0);
  EXPECT_EQ(g.ManyRF, 1);
  EXPECT_TRUE(cellShows(42, 32, Element::RedFlower));

  // The empty cell matters for the counter as well: erasing there must not take ManyRF below 0.
  place(Element::Eraser, {42, 7});  // on an object, then on an empty cell
  EXPECT_EQ(g.EditItem[42], "NO");
  EXPECT_EQ(g.ManyRF, 0);
  EXPECT_TRUE(cellShows(42, 32));
  EXPECT_TRUE(cellShows(7, 20));

  press(50, 4);  // the middle button only marks the stage
  EXPECT_EQ(g.EditItem[50], "NO");
  EXPECT_EQ(g.EditFloor[50], "20");
}

TEST_F(EditorGridTest, PaletteClickDoesNotMarkTheStage) {
  pick(13);
  pick(Element::Hero);
  EXPECT_EQ(editor().LeftBrush, "13");
  // The brush for the hero is "0", while the grid stores the placed hero as "00".
  EXPECT_EQ(editor().RightBrush, "0");
  EXPECT_FALSE(modified());
}

TEST_F(EditorGridTest, LimitsBeepAndKeepTheGrid) {
  const struct {
    int code;
    const char* item;
    int limit;
  } cases[] = {{Element::YellowFlower, "10", 15}, {Element::RedFlower, "11", 15}, {Element::Stone, "12", 30}, {Element::PxBlock, "15", 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // The grid must be empty for each case, as the loop below fills cells 0 to limit - 1 and takes
    // the cell at limit for a free one.
    ed().EditInitialize();
    pick(c.code);
    for (int i = 0; i < c.limit; ++i) right(i);
    EXPECT_EQ(counter(c.item), c.limit);
    // The count runs on over the whole program, so only the difference from this value is tested.
    const int beeps = BeepCount();
    right(c.limit);  // one more on an empty cell
    // Refused although the cell already holds this object and the total would not grow: a full
    // counter is enough for the beep.
    right(0);        // the same object again on a cell holding one
    EXPECT_EQ(BeepCount(), beeps + 2);
    EXPECT_EQ(counter(c.item), c.limit);
    EXPECT_EQ(editor().EditItem[c.limit], "NO");
    EXPECT_EQ(editor().EditItem[0], c.item);
    EXPECT_TRUE(cellShows(c.limit, 20));
    EXPECT_TRUE(modified()) << "a refused press still marks the stage";
    // Other objects and the hero are not held back by a full counter.
    place(c.code == Element::Stone ? Element::PxBlock : Element::Stone, {c.limit});
    // Goes one cell further on, since the cell at limit has just taken the other object.
    place(Element::Hero, {c.limit + 1});
    EXPECT_EQ(BeepCount(), beeps + 2);
  }
}

TEST_F(EditorGridTest, HeroMovesAndIsNeverDuplicated) {
  EditorState& g = editor();
  place(Element::Hero, {34});
  EXPECT_EQ(g.EditHeroCell, 34);
  place(Element::Hero, {7});
  EXPECT_EQ(g.EditHeroCell, 7);
  EXPECT_EQ(g.EditItem[34], "NO");
  EXPECT_TRUE(cellShows(34, 20));
  EXPECT_TRUE(cellShows(7, 20, Element::Hero));
  // EditHeroCell names one cell only, so a hero left behind would show just in the layer itself;
  // counting the "00" entries finds it.
  int heroes = 0;
  for (const QString& item : g.EditItem) heroes += item == "00";
  EXPECT_EQ(heroes, 1);

  place(Element::Hero, {7});  // on its own cell
  EXPECT_EQ(g.EditHeroCell, 7);
  EXPECT_EQ(g.EditItem[7], "00");

  // Replacing the hero has to clear EditHeroCell too, or it would go on naming a cell that holds a
  // stone.
  place(Element::Stone, {7});  // anything else on the hero's cell removes the hero
  EXPECT_EQ(g.EditHeroCell, NoHeroCell);
  EXPECT_EQ(g.ManyST, 1);
  place(Element::Hero, {8});
  place(Element::Eraser, {8});
  EXPECT_EQ(g.EditHeroCell, NoHeroCell);
}

TEST_F(EditorGridTest, ShiftLeftFillsEveryGroundAndKeepsObjects) {
  EditorState& g = editor();
  place(Element::Hero, {11});
  place(Element::YellowFlower, {22, 99});
  pick(53);
  // The pressed cell does not matter for a fill; cell 0 holds no object, and the cells with the
  // hero and the flowers are checked for being redrawn.
  left(0, ShiftMaskShift);
  for (int i = 0; i < EditCells; ++i) EXPECT_EQ(g.EditFloor[i], "53") << i;
  EXPECT_TRUE(cellShows(11, 53, Element::Hero));
  EXPECT_TRUE(cellShows(99, 53, Element::YellowFlower));
  EXPECT_TRUE(cellShows(50, 53));
  EXPECT_EQ(g.ManyYF, 2);
  EXPECT_EQ(g.EditHeroCell, 11);
  EXPECT_EQ(ed().MousePointer(), ui::Pointer::Default);

  pick(30);
  left(5, ShiftMaskShift | ShiftMaskCtrl);  // Ctrl+Shift paints one cell
  EXPECT_EQ(g.EditFloor[5], "30");
  // The neighbour still has the 53 of the fill, which shows that Ctrl turned the fill back into a
  // single cell.
  EXPECT_EQ(g.EditFloor[6], "53");
}

TEST_F(EditorGridTest, ShiftRightOnlyBeepsButMarksTheStage) {
  const int beeps = BeepCount();
  right(5, ShiftMaskShift);
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(editor().EditItem[5], "NO");
  EXPECT_EQ(editor().ManyST, 0);
  EXPECT_TRUE(modified());
}

TEST_F(EditorGridTest, RealClicksMapTheirButtonAndModifiers) {
  // Presses as the window system brings them to the editor's window, at the
  // middle of a cell.
  auto click = [this](int cell, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    QWidget* w = ed().PicEdit[cell];
    // The cell's middle in the window's coordinates, because the events go to the window and not
    // to the cell: finding the cell under the point is part of what is tested.
    const QPointF at = w->mapTo(&ed(), QPointF(w->width() / 2.0, w->height() / 2.0));
    const QPointF global = ed().mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, button, button, mods);
    // sendEvent returns after the event is handled and does not take ownership, so events on the
    // stack will do.
    QCoreApplication::sendEvent(ed().windowHandle(), &press);
    // The buttons argument is NoButton, as nothing is held down any more once the button is
    // released.
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, button, Qt::NoButton, mods);
    QCoreApplication::sendEvent(ed().windowHandle(), &release);
  };
  struct Case {
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    int painted;  // cells that took the left brush
    bool stone;   // the right brush placed on the cell
    int beeps;
  };
  const Case cases[] = {
      {"left", Qt::LeftButton, Qt::NoModifier, 1, false, 0},
      {"right", Qt::RightButton, Qt::NoModifier, 0, true, 0},
      {"shift and left fill the grid", Qt::LeftButton, Qt::ShiftModifier, 100, false, 0},
      {"ctrl and shift with left paint one cell", Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, 1, false, 0},
      {"alt and left paint one cell", Qt::LeftButton, Qt::AltModifier, 1, false, 0},
      {"shift and right only beep", Qt::RightButton, Qt::ShiftModifier, 0, false, 1},
      {"ctrl and right place", Qt::RightButton, Qt::ControlModifier, 0, true, 0},
      {"middle", Qt::MiddleButton, Qt::NoModifier, 0, false, 0},
  };
  // A widget has no window handle until its native window exists, and the clicks are sent to that
  // handle.
  ASSERT_NE(ed().windowHandle(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ed().EditInitialize();
    const int beeps = ui::BeepCount();
    click(47, c.button, c.mods);
    const EditorState& g = editor();
    // After the reset the grounds are all 20, so the number of 31s is the number of cells painted
    // by this click: 0, 1 or 100.
    EXPECT_EQ(std::count(std::begin(g.EditFloor), std::end(g.EditFloor), "31"), c.painted);
    // With a single cell the count does not say which one, so the pressed cell is checked by
    // itself.
    if (c.painted == 1) {
      EXPECT_EQ(g.EditFloor[47], "31");
    }
    EXPECT_EQ(g.EditItem[47], c.stone ? "12" : "NO");
    EXPECT_EQ(ui::BeepCount(), beeps + c.beeps);
    EXPECT_TRUE(modified()) << "every press marks the stage";
  }
}
