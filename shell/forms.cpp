/*
 * Hands out the game's windows by reference, building each at its first request and returning the
 * same instance afterwards. Most also run their load step here, while the title and the ending are
 * only constructed. The calls that act on several windows test the stored pointers directly, so
 * they never create one.
 */
#include "shell/forms.h"

#include "common/screen_flow.h"
#include "editor/form_edit.h"
#include "ending/form_ending.h"
#include "play/form_advice.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "slots/form_sd.h"
#include "slots/form_select.h"

namespace {
// A window the game keeps loaded from its first use on: its load handler runs
// as it is made, before anything else touches it.
template <class F, class... Parts>
F& loaded(std::unique_ptr<F>& window, Parts&... parts) {
  if (!window) {
    window = std::make_unique<F>(parts...);
    // The pointer is already set here, so a request for this window during its own load finds it
    // instead of building a second.
    window->Load();
  }
  return *window;
}
}  // namespace

// Game passes itself for both arguments while still being constructed, so only the references are
// stored here.
Forms::Forms(GameParts& parts, ScreenFlow& flow) : parts_(parts), flow_(flow) {}

// Here, where the windows' types are complete.
Forms::~Forms() = default;

FormMain& Forms::Main() {
  if (!main_) {
    main_ = std::make_unique<FormMain>(parts_.story, parts_.music, parts_.play, flow_);
    // Set before Load; the advice window itself is built only when this is called.
    main_->AdviceBox = [this]() -> FormAdvice& { return Advice(); };
    main_->Load();
  }
  return *main_;
}

FormTitle& Forms::Title() {
  // Not loaded here: Game::Main calls Load on the result.
  if (!title_) title_ = std::make_unique<FormTitle>(parts_.story, parts_.music, flow_);
  return *title_;
}

FormEdit& Forms::Edit() { return loaded(edit_, parts_.story, parts_.music, parts_.editor, flow_); }

FormSelect& Forms::Select() { return loaded(select_, parts_.story, parts_.music, parts_.slotWindow, flow_); }

FormSD& Forms::SD() { return loaded(sd_, parts_.slotWindow.chooser); }

FormAdvice& Forms::Advice() { return loaded(advice_); }

FormEnding& Forms::Ending() {
  if (!ending_) ending_ = std::make_unique<FormEnding>(parts_.story, parts_.music, flow_);
  return *ending_;
}

void Forms::UnloadSideWindows() {
  if (select_) select_->Hide();
  if (sd_) sd_->Hide();
  if (advice_) advice_->Hide();
}

void Forms::ShowSettings() {
  if (title_) title_->ShowSettings();
  if (main_) main_->ShowSettings();
  if (edit_) edit_->ShowSettings();
}
