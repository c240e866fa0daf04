#include "macro/MacroStrings.h"

#include <limits.h>
#include <string.h>
#include <windows.h>

#include "platform/InternalText.h"

MacroChar MacroCharAt(unsigned codePage, const unsigned char* p) {
  if (p[0] == ESCAPE_LEAD && p[1] && p[2] && p[3] && IsEscapeSequence(p)) return {4, (p[3] & 8) ? 2 : 1};
  if (p[1] && IsDBCSLeadByteEx(codePage, p[0])) return {2, 2};
  return {1, 1};
}

namespace {

inline const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

int Count(unsigned cp, const char* s, bool chars) {
  int n = 0;
  for (const unsigned char* p = U(s); *p;) {
    MacroChar c = MacroCharAt(cp, p);
    n += chars ? 1 : c.units;
    p += c.bytes;
  }
  return n;
}

// The position of start units (or characters) from the beginning: the byte offset of the
// first character that begins at or after it, or -1 when the text ends first.
int Skip(unsigned cp, const char* s, int64_t start, bool chars, int64_t* reached) {
  const unsigned char* p = U(s);
  int64_t u = 0;
  while (*p && u < start) {
    MacroChar c = MacroCharAt(cp, p);
    u += chars ? 1 : c.units;
    p += c.bytes;
  }
  *reached = u;
  return u < start ? -1 : static_cast<int>(p - U(s));
}

}  // namespace

int MacroStrUnits(unsigned codePage, const char* s) { return Count(codePage, s, false); }
int MacroStrChars(unsigned codePage, const char* s) { return Count(codePage, s, true); }

void MacroSubstrUnits(unsigned cp, const char* s, int64_t start, int64_t count, char* out) {
  if (start < 0) start = 0;
  int64_t end = count < 0 ? INT64_MAX : start + count;
  char* o = out;
  int64_t u = 0;
  for (const unsigned char* p = U(s); *p && u < end;) {
    MacroChar c = MacroCharAt(cp, p);
    if (c.bytes == 4) {
      if (u >= start && u + c.units <= end) {
        memcpy(o, p, 4);
        o += 4;
      } else if (u + c.units > start) {
        *o++ = '?';   // a full-width character cut by the start or the end
      }
    } else {
      for (int i = 0; i < c.bytes; ++i)
        if (u + i >= start && u + i < end) *o++ = static_cast<char>(p[i]);
    }
    u += c.units;
    p += c.bytes;
  }
  *o = 0;
}

void MacroSubstrChars(unsigned cp, const char* s, int64_t start, int64_t count, char* out) {
  if (start < 0) start = 0;
  int64_t end = count < 0 ? INT64_MAX : start + count;
  char* o = out;
  int64_t i = 0;
  for (const unsigned char* p = U(s); *p && i < end; ++i) {
    MacroChar c = MacroCharAt(cp, p);
    if (i >= start) {
      memcpy(o, p, c.bytes);
      o += c.bytes;
    }
    p += c.bytes;
  }
  *o = 0;
}

int64_t MacroStrSearch(unsigned cp, const char* s, const char* sub, bool hasStart, int64_t start, bool chars) {
  size_t subBytes = strlen(sub);
  if (!subBytes) return -1;
  int subUnits = Count(cp, sub, chars);
  int total = Count(cp, s, chars);
  if (!hasStart) start = 0;
  int64_t shift = start <= 0 ? start : 0;
  int64_t u = 0;
  int from = 0;
  if (start > 0) {
    from = Skip(cp, s, start, chars, &u);
    if (from < 0) return -1;
  }
  for (const unsigned char* p = U(s) + from; *p && total - u >= subUnits;) {
    if (strncmp(reinterpret_cast<const char*>(p), sub, subBytes) == 0) return u + shift;
    MacroChar c = MacroCharAt(cp, p);
    u += chars ? 1 : c.units;
    p += c.bytes;
  }
  return -1;
}

int64_t MacroStrSearchBack(unsigned cp, const char* s, const char* sub, bool hasStart, int64_t start, bool chars) {
  if (hasStart && start == 0) return -1;
  size_t subBytes = strlen(sub), bytes = strlen(s);
  if (!subBytes) return -1;
  int64_t limit = static_cast<int64_t>(bytes);
  if (hasStart && start > 0) {
    int64_t reached;
    int at = Skip(cp, s, start, chars, &reached);
    if (at < 0) return -1;
    limit = at;
  }
  // Character boundaries from the start; the last one at or before the limit that matches.
  int64_t found = -1, u = 0;
  for (const unsigned char* p = U(s); static_cast<int64_t>(p - U(s)) <= limit;) {
    size_t offset = p - U(s);
    if (bytes - offset >= subBytes && strncmp(reinterpret_cast<const char*>(p), sub, subBytes) == 0) found = u;
    if (!*p) break;
    MacroChar c = MacroCharAt(cp, p);
    u += chars ? 1 : c.units;
    p += c.bytes;
  }
  return found;
}

int64_t MacroConvertIndex(unsigned cp, const char* s, int64_t index, int kind) {
  int64_t result = index < 0 ? index : 0;
  for (const unsigned char* p = U(s); *p && index > 0;) {
    MacroChar c = MacroCharAt(cp, p);
    int add, use;
    switch (kind) {
      case MACRO_BYTE_TO_UNIT: add = c.units; use = c.bytes; break;
      case MACRO_UNIT_TO_BYTE: add = c.bytes; use = c.units; break;
      case MACRO_CHAR_TO_UNIT: add = c.units; use = 1; break;
      default: add = 1; use = c.units; break;
    }
    result += add;
    index -= use;
    p += c.bytes;
  }
  return result;
}

int64_t MacroVal(const char* s) {
  char head[1039];
  lstrcpynA(head, s, sizeof head);
  const char* p = head;
  while (*p == ' ') ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    uint32_t v = 0;
    for (p += 2;; ++p) {
      int d = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
              : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : -1;
      if (d < 0) break;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
  }
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > 2147483648LL) v = 2147483648LL;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return v;
}

int64_t MacroAscii(unsigned cp, const char* s) {
  const unsigned char* p = U(s);
  if (!*p) return 0;
  MacroChar c = MacroCharAt(cp, p);
  if (c.bytes == 4) {
    WCHAR u = DecodeEscapeChar(p);
    char b[4] = {};
    BOOL lost = FALSE;
    int n = WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, &u, 1, b, sizeof b, nullptr, &lost);
    if (n <= 0 || lost) return c.units == 2 ? 0x8148 : '?';
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    return n >= 2 ? q[0] * 256 + q[1] : q[0];
  }
  if (c.bytes == 2) return p[0] * 256 + p[1];
  return p[0];
}

void MacroCharText(int64_t n, char* out) {
  unsigned v = static_cast<unsigned>(n) & 0xFFFF;
  if (v < 256) {
    out[0] = static_cast<char>(v);
    out[1] = 0;
  } else {
    out[0] = static_cast<char>(v >> 8);
    out[1] = static_cast<char>(v & 0xFF);
    out[2] = 0;
  }
}

void MacroUnicharText(unsigned cp, int64_t n, char* out) {
  uint32_t v = static_cast<uint32_t>(n);
  if (v & 0xFFFF0000u) {
    uint32_t c = v - 0x10000;
    EncodeEscapeChar(static_cast<WCHAR>(0xD800 | ((c >> 10) & 0x3FF)), reinterpret_cast<unsigned char*>(out));
    EncodeEscapeChar(static_cast<WCHAR>(0xDC00 | (c & 0x3FF)), reinterpret_cast<unsigned char*>(out + 4));
    out[8] = 0;
    return;
  }
  WCHAR u = static_cast<WCHAR>(v);
  BOOL lost = FALSE;
  int k = u ? WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, &u, 1, out, 4, nullptr, &lost) : 0;
  if (u && (k <= 0 || lost)) {
    EncodeEscapeChar(u, reinterpret_cast<unsigned char*>(out));
    k = 4;
  }
  out[k < 0 ? 0 : k] = 0;
}

void MacroChangeCase(unsigned cp, char* s, unsigned mode, bool upper) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p;) {
    MacroChar c = MacroCharAt(cp, p);
    if (c.bytes == 1 && (mode & 1)) {
      if (upper && *p >= 'a' && *p <= 'z') *p = static_cast<unsigned char>(*p - 32);
      else if (!upper && *p >= 'A' && *p <= 'Z') *p = static_cast<unsigned char>(*p + 32);
    } else if (c.bytes == 2 && (mode & 2) && p[0] == 0x82) {
      if (upper && p[1] >= 0x81 && p[1] <= 0x9A) p[1] = static_cast<unsigned char>(p[1] - 33);
      else if (!upper && p[1] >= 0x60 && p[1] <= 0x79) p[1] = static_cast<unsigned char>(p[1] + 33);
    }
    p += c.bytes;
  }
}
