#pragma once
// The slot window: one of thirty slots of a user map file, chosen for editing
// or for user-stage play. It also deletes, copies and clears slots and moves a
// single stage in and out through stage-unit files.
#include <QColor>
#include <cstdint>
#include <functional>

#include "common/map_files.h"
#include "common/music.h"
#include "common/screen_flow.h"
#include "common/story.h"
#include "slots/slot_state.h"
#include "ui/controls.h"
#include "ui/form.h"

// A slot button: an option button that also reports double-clicks and presses
// of any mouse button (1 left, 2 right, 4 middle).
class SlotOption : public ui::OptionButton {
 public:
  explicit SlotOption(QWidget* parent) : ui::OptionButton(parent, QString()) {}
  void setForeColor(const QColor& c);
  QColor ForeColor() const { return fore_; }
  std::function<void()> onDblClick;
  std::function<void(int button, int shift, double x, double y)> onMouseDown;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor fore_ = Qt::black;
};

class FormSelect : public ui::Form {
 public:
  FormSelect(Story& story, Music& music, SlotState& slotWindow, ScreenFlow& flow);

  ui::Label* LabelMap = nullptr;
  ui::ScrollBar* HScrMap = nullptr;
  ui::Button* ComDelete = nullptr;
  ui::Button* ComCancel = nullptr;
  ui::Button* ComOK = nullptr;
  ui::Frame* FrameMap = nullptr;
  SlotOption* OptStage[31] = {};  // 1..30
  ui::Label* Label1 = nullptr;

  ui::Menu* mnuOption = nullptr;
  ui::MenuItem* mnuUNTLoad = nullptr;
  ui::MenuItem* mnuUNTSave = nullptr;
  ui::MenuItem* mnuAllClear = nullptr;
  ui::Menu* mnuHelp = nullptr;
  ui::MenuItem* mnuHelpStage = nullptr;

  // The map number shown (1..5) and the first selected slot (0 when none).
  int16_t ShownMap() const;
  int16_t SelectedSlot() const;
  // Captions of the shown map from the catalogue; the copy source in red.
  void ShowSlotCaptions();

  void HScrMap_Change();
  void ComOK_Click();
  void OptStage_DblClick(int Index);
  void OptStage_MouseDown(int Index, int Button, int Shift, double X, double Y);
  void ComCancel_Click();
  void ComDelete_Click();
  void mnuAllClear_Click();
  void mnuUNTSave_Click();
  void mnuUNTLoad_Click();
  void mnuHelpStage_Click();

  void Form_Load() override;
  void Form_Unload(int& Cancel) override;
  // Activated again, from another window or another program (perhaps
  // another copy of the game): the captions show the map files as they are.
  bool event(QEvent* e) override;

  // Rebuilds the catalogue and shows the window modally; SelectOK, StageNo and
  // MapFilePath then tell which slot was chosen.
  void ShowStageSelect();

 private:
  Story& story_;
  Music& music_;
  SlotState& slots_;
  ScreenFlow& flow_;
  void buildControls();
  void buildMenus();
  // The selected slot for an operation on it; with none selected the refusal
  // sound plays and 0 comes back, since slot 0 is the editor's test block.
  int16_t slotToWorkOn();
  // Says what went wrong with a map file; the window stays and nothing changed.
  void sayMapFileChange(const QString& MapPath, BlockChange change);
  // Before the window acts on a slot, and when it is activated again: when
  // another copy of the game has changed a map file since the catalogue was
  // read, it is read again and the captions show it.
  void refreshStaleCatalogue();
  // Whether slot `slot` of map file m can be opened, for editing or play: a
  // map file that cannot be read, or a block of the slot that is cut short,
  // is said, and the window stays. The editor and the play screen would have
  // to end the game on them.
  bool slotCanBeOpened(int16_t m, int16_t slot);
  // Makes a change of map file m with its lock held. The window shows its own
  // changes in its captions without reading the file again, so a catalogue
  // that was up to date before the change is up to date after it.
  BlockChange changeMapFile(int16_t m, const std::function<BlockChange()>& change);
};
