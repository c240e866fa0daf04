// Small builders for expected byte code in tests.
#pragma once
#include <stdint.h>
#include <initializer_list>
#include <string>
#include <vector>

using Code = std::vector<unsigned char>;

inline Code Cat(std::initializer_list<Code> parts) {
  Code out;
  for (const Code& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A name or text with its NUL.
inline Code Z(const std::string& s) {
  Code c(s.begin(), s.end());
  c.push_back(0);
  return c;
}
inline Code I64(uint64_t v) {
  Code c{91};
  for (int i = 0; i < 8; ++i) c.push_back(static_cast<unsigned char>(v >> (8 * i)));
  return c;
}
inline Code I32Tail(uint32_t v) {
  return Code{201, static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24), 0};
}
// Chained option-tail literals: each but the last ends in 240.
inline Code Tail(std::initializer_list<uint32_t> values) {
  Code out;
  for (uint32_t v : values) {
    if (!out.empty()) out.back() = 240;
    Code t = I32Tail(v);
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}
inline Code Str(const std::string& s) { return Cat({{90}, Z(s)}); }
inline Code NVar(const std::string& s) { return Cat({{93}, Z(s)}); }
inline Code SVar(const std::string& s) { return Cat({{94}, Z(s)}); }
inline Code U16(unsigned v) { return Code{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}; }

inline std::string Hex(const Code& c) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (unsigned char b : c) {
    s += d[b >> 4];
    s += d[b & 15];
    s += ' ';
  }
  return s;
}
