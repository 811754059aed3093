#pragma once
// A cell code as the grids and the stage files hold it: a short text of up to
// four characters ("20", "NO", "QW", "EH", "S 3", "P 12"). Kept as a small
// value type so the board rules and the stage solver copy boards cheaply.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct Code {
  std::array<char, 4> c{};
  uint8_t len = 0;

  constexpr Code() = default;
  constexpr Code(const char* s) { assign(std::string_view(s)); }
  constexpr Code(std::string_view s) { assign(s); }

  constexpr void assign(std::string_view s) {
    len = static_cast<uint8_t>(s.size() < 4 ? s.size() : 4);
    for (uint8_t i = 0; i < 4; ++i) c[i] = i < len ? s[i] : '\0';
  }
  constexpr std::string_view view() const { return std::string_view(c.data(), len); }
  std::string str() const { return std::string(view()); }
  constexpr char first() const { return len ? c[0] : '\0'; }
  constexpr bool empty() const { return len == 0; }
  constexpr bool operator==(const Code& o) const { return len == o.len && c == o.c; }
  constexpr bool operator!=(const Code& o) const { return !(*this == o); }
  constexpr bool operator==(const char* s) const { return view() == std::string_view(s); }
  constexpr bool operator!=(const char* s) const { return !(*this == s); }
  // The ground is walkable when its code begins with "2" or "5".
  constexpr bool walkable() const { return first() == '2' || first() == '5'; }
  // Numeric value of the whole text (leading blanks, optional sign, digits).
  int value() const;
  // Numeric value of the last two characters: the sprite index of an object code.
  int lastTwoValue() const;
};

// The numeric value of a text: the digits at its start after leading blanks,
// an optional sign allowed; anything else reads as 0.
int TextValue(std::string_view s);
