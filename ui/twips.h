#pragma once
// Window geometry is given in twips, fifteen to a pixel.
namespace ui {

constexpr int TwipsPerPixel = 15;
inline int Px(double twips) { return static_cast<int>(twips / TwipsPerPixel + (twips >= 0 ? 0.5 : -0.5)); }
constexpr double Twips(int pixels) { return pixels * static_cast<double>(TwipsPerPixel); }

}  // namespace ui
