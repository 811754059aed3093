#pragma once
// The stage editor window: the 10 x 10 grid with its ground and object layers,
// the palette and the two brushes, the first flower, the music number and the
// comment, saving and reloading the slot's block, leaving, and the test play.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <array>

#include "common/map_files.h"
#include "common/music.h"
#include "common/screen_flow.h"
#include "common/stage_block.h"
#include "common/story.h"
#include "editor/editor_state.h"
#include "ui/controls.h"
#include "ui/form.h"

class FormEdit : public ui::Form {
 public:
  FormEdit(Story& story, Music& music, EditorState& editor, ScreenFlow& flow);

  // The answer-making mark shows the setting.
  void ShowSettings();

  // Element pictures by element code: the 30 palette grounds and the six
  // objects; the rest stay null.
  static constexpr int ElmCount = 65;
  std::array<ui::PictureBox*, ElmCount> PicElm{};
  std::array<ui::PictureBox*, 100> PicEdit{};
  ui::PictureBox* PicLeft = nullptr;
  ui::PictureBox* PicRight = nullptr;
  ui::Label* Label1 = nullptr;
  ui::Label* Label4 = nullptr;
  ui::Label* LabelComment = nullptr;
  ui::Label* LabelManyYF = nullptr;
  ui::Label* LabelManyRF = nullptr;
  ui::Label* LabelManyST = nullptr;
  ui::Label* LabelManyPX = nullptr;
  ui::Label* LabelBGM = nullptr;
  ui::ScrollBar* VScrBGM = nullptr;
  ui::Label* Label2 = nullptr;
  ui::Label* Label3 = nullptr;
  ui::Button* ComBGMTest = nullptr;
  ui::Button* ComBGMTestStop = nullptr;
  ui::Frame* Frame1 = nullptr;
  std::array<ui::OptionButton*, 2> OptFirst{};
  std::array<ui::PictureBox*, 2> PicSel{};
  ui::Button* ComSave = nullptr;
  ui::Label* LabelSaveTime = nullptr;
  ui::Button* ComLoad = nullptr;
  ui::Button* ComNew = nullptr;
  ui::Button* ComEnd = nullptr;
  ui::Button* ComConvert = nullptr;

  ui::Menu* mnuData = nullptr;
  ui::MenuItem* mnuSave = nullptr;
  ui::MenuItem* mnuLoad = nullptr;
  ui::MenuItem* mnuNew = nullptr;
  ui::MenuItem* mnuComment = nullptr;
  ui::Menu* mnuTest = nullptr;
  std::array<ui::MenuItem*, 2> mnuTestPlay{};
  ui::MenuItem* mnuAnsMake = nullptr;
  ui::Menu* mnuHelpEdit = nullptr;
  ui::MenuItem* mnuHelpingEdit = nullptr;

  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

  // Grid, palette and brushes.
  void EditInitialize();
  void PutElement(int CellNo, const QString& ElmCode);
  void PutItem(int CellNo);
  int CheckItemLimit();
  void PicElm_Click(int Index);
  void PicEdit_MouseDown(int Index, int Button, int Shift, double X, double Y);

  // Stage attributes.
  void Renewal(bool O);
  void OptFirst_Click(int Index);
  void PicSel_Click(int Index);
  void VScrBGM_Change();
  void ComBGMTest_Click();
  void ComBGMTestStop_Click();
  void mnuComment_Click();

  // Slot editing and storage. EditStart opens slot StageNo of MapFilePath;
  // `chosenStored`: the slot window showed a stage there. False when the
  // slot cannot be opened, said: its block cannot be read whole, or the
  // stage shown has gone since (another copy of the game removed it).
  bool EditStart(bool chosenStored = false);
  // Reads block BlockNo in place of the stage shown (EditInitialize, then
  // the block). False when it cannot be read whole, said: the stage shown
  // then stays as it is.
  bool LoadStageData(int BlockNo);
  // Stores the stage as the slot's block (the test block 00 during a test
  // play): the old block goes and the new one is appended at the end of the
  // map file, in one rewrite. False when the file did not change (its message
  // shown); an old block without its end line is left as it was.
  bool SaveStageData();
  void ComSave_Click();
  void ComLoad_Click();
  void ComNew_Click();
  void ComEnd_Click();

  // Test play and the answer-making mode.
  void ComConvert_Click();
  void mnuTestPlay_Click(int Index);
  void mnuAnsMake_Click();

  // The picture the editor shows for an element or ground code.
  QImage ElementPicture(int code) const;

 private:
  Story& story_;
  Music& music_;
  EditorState& editor_;
  ScreenFlow& flow_;
  void buildMenus();
  void buildControls();
  void showCounters();
  void selectFirstFlower(int Index);
  // "記憶": false when the save failed; the stage then stays modified. A stage
  // stored that cannot be played is warned of unless something else says so.
  bool saveSlot(bool warnIfUnplayable = true);
  // The stage as shown, with the first flower and the music number.
  StageBlock shownStage();
  // The rewrite of SaveStageData, saying nothing.
  BlockChange writeStageBlock(const StageBlock& stage);
  bool saveOnLeaving();
  // What keeps the play screen from playing the editor's stage; empty when nothing.
  QString playProblem();
  void warnUnplayable();
  void dropNewSlot();
  // True when the map file changed; else says why not.
  bool sayMapFileChange(BlockChange change);
  std::array<QImage, ElmCount> elmImage_;
  // The lines the last store of the slot wrote: dropping a new slot takes
  // away this and nothing another copy of the game stored there since.
  QList<QByteArray> storedSlot_;
};
