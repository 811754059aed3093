#pragma once
// The game's windows: one instance each for the whole run, made on first use.
// Only the title is made before the title shows; the play screen, the editor
// and the side windows are made, and loaded, when they are first needed.
class FormMain;
class FormTitle;
class FormEdit;
class FormSelect;
class FormSD;
class FormAdvice;
class FormEnding;

namespace Forms {
FormMain& Main();
FormTitle& Title();
FormEdit& Edit();
FormSelect& Select();
FormSD& SD();
FormAdvice& Advice();
// Not made at start-up: the ending makes it.
FormEnding& Ending();
// The ending closes the slot window, the file chooser and the advice window
// (those that were made).
void UnloadSideWindows();
// Tests: throw every window away so the next use makes fresh ones.
void DestroyAll();
}  // namespace Forms
