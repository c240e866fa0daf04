#include "shell/Charsets.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "platform/InternalText.h"
#include "text/CharClass.h"

int CharsetToEncodingKind(int charset) {
  switch (charset & 0xFF) {
    case ANSI_CHARSET: return 8;
    case DEFAULT_CHARSET: return 25;
    case SYMBOL_CHARSET: return 17;
    case MAC_CHARSET: return 23;
    case HANGUL_CHARSET: return 11;
    case JOHAB_CHARSET: return 12;
    case GB2312_CHARSET: return 9;
    case CHINESEBIG5_CHARSET: return 10;
    case EASTEUROPE_CHARSET: return 13;
    case GREEK_CHARSET: return 15;
    case TURKISH_CHARSET: return 18;
    case VIETNAMESE_CHARSET: return 22;
    case HEBREW_CHARSET: return 19;
    case ARABIC_CHARSET: return 20;
    case BALTIC_CHARSET: return 14;
    case RUSSIAN_CHARSET: return 16;
    case THAI_CHARSET: return 21;
    case OEM_CHARSET: return 24;
    default: return 1;
  }
}

static bool EscapeInside(const unsigned char* p, const unsigned char* end) {
  return *p == 0x1A && end - p >= 4 && IsEscapeSequence(p);
}

const char* FindByteInText(UINT codePage, const char* text, size_t length, unsigned char b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    if (EscapeInside(p, end)) { p += 4; continue; }
    if (IsDBCSLeadByteEx(codePage, *p)) { p += 2; continue; }
    if (*p == b) return reinterpret_cast<const char*>(p);
    ++p;
  }
  return nullptr;
}

const char* FindByteInTextLead(UINT codePage, const char* text, unsigned char b, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    if (EscapeInside(p, end)) { p += 4; continue; }
    if (*p == b) return reinterpret_cast<const char*>(p);
    if (IsDBCSLeadByteEx(codePage, *p)) {
      if (p + 1 >= end) return nullptr;
      p += 2;
      continue;
    }
    ++p;
  }
  return nullptr;
}

bool IsDocLeadByte(const EditorInstance* instance, unsigned char b) {
  if (instance && instance->allHighBytesLead) return b > 128;
  return IsDBCSLeadByte(b) != 0;
}

// The text store's extended word characters, which a file name keeps; "/" and "\\" never.
static bool IsNameByte(unsigned char c) {
  if (c >= 0x80 || c == 0 || c == '/' || c == '\\') return false;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return strchr(kExtWordPunctuation, c) != nullptr;
}

int MakeSafeFileName(UINT codePage, char* out, const char* text, size_t length, int drop) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  int used = 0;
  int pending = -1;  // output position of a pending replacement
  while (p < end) {
    int n = 0;
    if (EscapeInside(p, end)) {
      p += 4;
      continue;
    }
    if (IsDBCSLeadByteEx(codePage, *p) && p + 1 < end) n = 2;
    else if (codePage == 932 && *p >= 0xA1 && *p <= 0xDF) n = 1;
    else if (IsNameByte(*p)) n = 1;
    if (n) {
      pending = -1;
      memcpy(out + used, p, static_cast<size_t>(n));
      used += n;
      p += n;
      continue;
    }
    if (used > 0 && pending < 0) {
      pending = used;
      if (!drop) out[used++] = '_';
    }
    ++p;
  }
  if (pending >= 0) used = pending;
  out[used] = 0;
  return used;
}
