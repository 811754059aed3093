/*
 * Reads numbers out of cell codes; text without leading digits gives 0.
 */
#include "common/code.h"

int TextValue(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    // Clamping after each digit keeps v from overflowing on a long run.
    if (v > 2147483647LL) v = 2147483647LL;
  }
  return static_cast<int>(neg ? -v : v);
}

int Code::value() const { return TextValue(view()); }

int Code::lastTwoValue() const {
  std::string_view v = view();
  // "S 3" leaves " 3", read as 3.
  if (v.size() > 2) v = v.substr(v.size() - 2);
  return TextValue(v);
}
