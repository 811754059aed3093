#include "shell/forms.h"

#include <memory>

#include "editor/form_edit.h"
#include "ending/form_ending.h"
#include "play/form_advice.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "slots/form_sd.h"
#include "slots/form_select.h"

namespace Forms {
namespace {
template <class F>
std::unique_ptr<F>& slot() {
  static std::unique_ptr<F> f;
  return f;
}
template <class F>
F& get() {
  auto& f = slot<F>();
  if (!f) f = std::make_unique<F>();
  return *f;
}
// A window the game keeps loaded from its first use on: its load handler runs
// as it is made, before anything else touches it.
template <class F>
F& loaded() {
  const bool made = static_cast<bool>(slot<F>());
  F& f = get<F>();
  if (!made) f.Load();
  return f;
}
}  // namespace

FormMain& Main() { return loaded<FormMain>(); }
FormTitle& Title() { return get<FormTitle>(); }
FormEdit& Edit() { return loaded<FormEdit>(); }
FormSelect& Select() { return loaded<FormSelect>(); }
FormSD& SD() { return loaded<FormSD>(); }
FormAdvice& Advice() { return loaded<FormAdvice>(); }
FormEnding& Ending() { return get<FormEnding>(); }

void UnloadSideWindows() {
  if (auto& f = slot<FormSelect>()) f->Hide();
  if (auto& f = slot<FormSD>()) f->Hide();
  if (auto& f = slot<FormAdvice>()) f->Hide();
}

void DestroyAll() {
  slot<FormEnding>().reset();
  slot<FormAdvice>().reset();
  slot<FormSD>().reset();
  slot<FormSelect>().reset();
  slot<FormEdit>().reset();
  slot<FormTitle>().reset();
  slot<FormMain>().reset();
}
}  // namespace Forms
