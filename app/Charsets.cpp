#include "app/Charsets.h"

#include <string.h>

#include "app/EditorInstance.h"
#include "platform/InternalText.h"

UINT CharsetToCodePage(int charset, int* doubleByte) {
  int c = charset & 0xFF;
  UINT cp = 0;
  int dbcs = 1;
  switch (c) {
    case SHIFTJIS_CHARSET: cp = 932; break;
    case HANGUL_CHARSET:
    case 133: cp = 949; break;
    case JOHAB_CHARSET: cp = 1361; break;
    case GB2312_CHARSET: cp = 936; break;
    case CHINESEBIG5_CHARSET: cp = 950; break;
    default: {
      dbcs = 0;
      CHARSETINFO info;
      if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(c)), &info, TCI_SRCCHARSET))
        cp = info.ciACP;
      break;
    }
  }
  if (doubleByte) *doubleByte = dbcs;
  return cp;
}

bool IsUnicodeEncodingKind(int encoding) {
  switch (encoding & 0x3F) {
    case 2: case 5: case 6: case 7: case 26: case 27: case 28: return true;
    default: return false;
  }
}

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

int EncodingKindToCharset(int encoding) {
  static const int table[26] = {
      -1,  SHIFTJIS_CHARSET, -1, SHIFTJIS_CHARSET, SHIFTJIS_CHARSET, -1, -1, -1,
      ANSI_CHARSET, GB2312_CHARSET, CHINESEBIG5_CHARSET, HANGUL_CHARSET, JOHAB_CHARSET,
      EASTEUROPE_CHARSET, BALTIC_CHARSET, GREEK_CHARSET, RUSSIAN_CHARSET, SYMBOL_CHARSET,
      TURKISH_CHARSET, HEBREW_CHARSET, ARABIC_CHARSET, THAI_CHARSET, VIETNAMESE_CHARSET,
      MAC_CHARSET, OEM_CHARSET, DEFAULT_CHARSET};
  int kind = encoding & 0x3F;
  return kind < 26 ? table[kind] : -1;
}

void SwapBytes16(void* buffer, size_t count) {
  auto* p = static_cast<uint16_t*>(buffer);
  for (size_t i = 0; i < count; ++i) p[i] = static_cast<uint16_t>((p[i] >> 8) | (p[i] << 8));
}

void SwapBytes32(void* buffer, size_t count) {
  auto* p = static_cast<uint32_t*>(buffer);
  for (size_t i = 0; i < count; ++i) {
    uint32_t v = p[i];
    p[i] = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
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

// The extended word characters of the text store (letters, digits and !#$%&+-=[]^_~),
// which a file name keeps; "/" and "\" never.
static bool IsNameByte(unsigned char c) {
  if (c >= 0x80 || c == 0) return false;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return strchr("!#$%&+-=[]^_~", c) != nullptr;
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
