#pragma once
// The game's windows: one instance each for the whole run, made on first use
// and owned here. Each gets the parts of the state it uses and the screen flow
// it reports to. Only the title is made before the title shows; the play
// screen, the editor and the side windows are made, and loaded, when they are
// first needed.
#include <memory>

#include "shell/game_parts.h"

class FormMain;
class FormTitle;
class FormEdit;
class FormSelect;
class FormSD;
class FormAdvice;
class FormEnding;
class ScreenFlow;

class Forms {
 public:
  Forms(GameParts& parts, ScreenFlow& flow);
  ~Forms();
  Forms(const Forms&) = delete;
  Forms& operator=(const Forms&) = delete;

  FormMain& Main();
  FormTitle& Title();
  FormEdit& Edit();
  FormSelect& Select();
  FormSD& SD();
  FormAdvice& Advice();
  FormEnding& Ending();

  // The ending closes the slot window, the file chooser and the advice window
  // (those that were made).
  void UnloadSideWindows();
  // Every settings menu of the windows made so far shows the settings.
  void ShowSettings();

 private:
  GameParts& parts_;
  ScreenFlow& flow_;
  // Destroyed from the last to the first.
  std::unique_ptr<FormMain> main_;
  std::unique_ptr<FormTitle> title_;
  std::unique_ptr<FormEdit> edit_;
  std::unique_ptr<FormSelect> select_;
  std::unique_ptr<FormSD> sd_;
  std::unique_ptr<FormAdvice> advice_;
  std::unique_ptr<FormEnding> ending_;
};
