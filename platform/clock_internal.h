#pragma once
namespace ui {
class Timer;
}
namespace platform {
// Timers tell the clock they exist, so the virtual clock can fire them.
void RegisterTimer(ui::Timer* t);
void UnregisterTimer(ui::Timer* t);
}  // namespace platform
