#pragma once
// The game's windows: one instance each for the whole run, made on first use.
class FormMain;
class FormTitle;
class FormEdit;
class FormSelect;
class FormSD;
class FormAdvice;

namespace Forms {
FormMain& Main();
FormTitle& Title();
FormEdit& Edit();
FormSelect& Select();
FormSD& SD();
FormAdvice& Advice();
// Tests: throw every window away so the next use makes fresh ones.
void DestroyAll();
}  // namespace Forms
