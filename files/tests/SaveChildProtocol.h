// The document the save child writes and the file it replaces: the same generator on
// both sides, so that the parent knows both contents byte for byte.
#pragma once
#include <string>

constexpr int KILL_TEST_LINES = 680000;   // about 50 MB of Shift-JIS with CR+LF

// Line i (without its line end) of the old ('o') or the new ('n') text.
inline std::string KillTestLine(int i, char tag) {
  static const char* const words[] = {"alpha", "\x93\xfa\x96\x7b", "beta", "\x83\x65\x83\x4c\x83\x58\x83\x67",
                                      "gamma", "\x82\xa0\x82\xa2", "delta"};
  std::string line(1, tag);
  line += std::to_string(i);
  unsigned x = (unsigned)i * 2654435761u;
  int count = 2 + (int)(x % 19);
  for (int k = 0; k < count; ++k) {
    line += ' ';
    line += words[(x >> (k % 24)) % 7];
  }
  return line;
}

inline std::string KillTestText(char tag) {
  std::string all;
  all.reserve(52u << 20);
  for (int i = 0; i < KILL_TEST_LINES; ++i) {
    all += KillTestLine(i, tag);
    all += "\r\n";
  }
  return all;
}
