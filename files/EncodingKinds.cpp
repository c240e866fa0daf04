/*
 * Holds the tables of encoding kinds and answers questions about a kind by lookup: its names, font
 * charset and code pages. A kind becomes a charset through the kind table and the charset becomes
 * a code page, partly with the system's help. The choice tables feed the encoding and line-end
 * lists of the dialogs, whose rows carry a kind or line-end bits. Apart from these, byte swapping,
 * the reset of the decoder statistics and the byte-order-mark test work only on what the caller
 * passes in.
 */
#include "files/EncodingKinds.h"
#include <string.h>

namespace {

// Row n must describe kind n + 1, because EncodingKindInfoOf indexes with kind - 1 and doesn't
// compare the kind field. A new kind goes at the end, together with a higher ENCODING_KIND_COUNT.
const EncodingKindInfo kKinds[ENCODING_KIND_COUNT] = {
  {1, 443, 128, 932, "Japanese(Shift-JIS)"},
  {2, 444, -1, 0, "Unicode(UTF-16)"},
  {3, 445, 128, 932, "Japanese(EUC)"},
  {4, 446, 128, 932, "Japanese(JIS)"},
  {5, 613, -1, 0, "Unicode(UTF-7)"},
  {6, 614, -1, 0, "Unicode(UTF-8)"},
  {7, 622, -1, 0, "Unicode(UTF-16,Big-Endian)"},
  {8, 642, 0, 1252, "European"},
  {9, 643, 134, 936, "Simplified Chinese(GB2312)"},
  {10, 644, 136, 950, "Traditional Chinese(Big-5)"},
  {11, 645, 129, 949, "Hangul"},
  {12, 663, 130, 1361, "Hangul(Johab)"},
  {13, 664, 238, 1250, "East Europe"},
  {14, 665, 186, 1257, "Baltic"},
  {15, 666, 161, 1253, "Greek"},
  {16, 667, 204, 1251, "Russian"},
  {17, 668, 2, 0, "Symbol"},
  {18, 669, 162, 1254, "Trukish"},
  {19, 670, 177, 1255, "Hebrew"},
  {20, 671, 178, 1256, "Arabic"},
  {21, 672, 222, 874, "Thai"},
  {22, 673, 163, 1258, "Vietnamese"},
  {23, 674, 77, 0, "Macintosh"},
  {24, 675, 255, 0, "OEM/DOS"},
  {25, 676, 1, 0, "Other"},
  {26, 691, -1, 0, "Binary Mode"},
  {27, 885, -1, 0, "Unicode(UTF-32)"},
  {28, 886, -1, 0, "Unicode(UTF-32,Big-Endian)"},
};

}  // namespace

const EncodingNameEntry g_EncodingNameTable[ENCODING_KIND_COUNT] = {
  {1, 443}, {3, 445}, {4, 446}, {2, 444}, {7, 622}, {6, 614}, {5, 613},
  {8, 642}, {9, 643}, {10, 644}, {11, 645}, {12, 663}, {13, 664}, {14, 665},
  {15, 666}, {16, 667}, {17, 668}, {18, 669}, {19, 670}, {20, 671}, {21, 672},
  {22, 673}, {23, 674}, {24, 675}, {25, 676}, {26, 691}, {27, 885}, {28, 886},
};

// Row order is the order shown in the lists. In 0xC001 the low six bits give kind 1 and the top
// two bits, shifted down by 8, give the line-end bits 0xC0. Kinds 23 and 26 have no row here.
const EncodingChoice g_EncodingChoices[] = {
  {442, 0}, {443, 0xC001}, {445, 0x4003}, {446, 0x4004}, {444, 2}, {622, 7}, {613, 5}, {614, 6},
  {642, 0xC008}, {643, 0xC009}, {644, 0xC00A}, {645, 0xC00B}, {663, 0xC00C}, {664, 0xC00D},
  {665, 0xC00E}, {666, 0xC00F}, {667, 0xC010}, {668, 0xC011}, {669, 0xC012}, {670, 0xC013},
  {671, 0xC014}, {672, 0xC015}, {673, 0xC016},
  {675, 0xC018}, {676, 0xC019}, {885, 27}, {886, 28},
};
const int g_EncodingChoiceCount = sizeof(g_EncodingChoices) / sizeof(g_EncodingChoices[0]);

const EncodingChoice g_LineEndChoices[] = {
  {629, 0}, {814, 0}, {626, 0xC0}, {627, 0x40}, {628, 0x80},
};
const int g_LineEndChoiceCount = sizeof(g_LineEndChoices) / sizeof(g_LineEndChoices[0]);

const EncodingKindInfo* EncodingKindInfoOf(int kind) {
  if (kind < 1 || kind > ENCODING_KIND_COUNT) return nullptr;
  return &kKinds[kind - 1];
}

int EncodingNameId(int kind) {
  for (const EncodingNameEntry& e : g_EncodingNameTable)
    if (e.kind == kind) return e.nameId;
  return 0;
}

int EncodingKindToCharset(int kind) {
  const EncodingKindInfo* info = EncodingKindInfoOf(kind & ENCODE_KIND_MASK);
  return info ? info->charset : -1;
}

UINT CharsetToCodePage(int charset, int* doubleByte) {
  UINT cp = 0;
  int dbcs = 1;
  // A charset of -1 turns into 255 here, which is a real charset, so callers have to sort out
  // kinds without a charset first, as EncodingWriteCodePage does.
  charset &= 0xFF;
  switch (charset) {
    case 128: cp = 932; break;
    case 129: case 133: cp = 949; break;
    case 130: cp = 1361; break;
    case 134: cp = 936; break;
    case 136: cp = 950; break;
    default: {
      dbcs = 0;
      CHARSETINFO info;
      // With TCI_SRCCHARSET the first argument is the charset number itself, passed in the pointer
      // and not an address.
      if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(charset)), &info, TCI_SRCCHARSET))
        cp = info.ciACP;
      break;
    }
  }
  if (doubleByte) *doubleByte = dbcs;
  return cp;
}

int IsUnicodeEncodingKind(int kind) {
  kind &= ENCODE_KIND_MASK;
  return kind == 2 || (kind >= 5 && kind <= 7) || (kind >= 26 && kind <= 28);
}

UINT EncodingWriteCodePage(int kind) {
  switch (kind) {
    case 1: case 3: case 4: return 932;
    case 8: return 1252;
    case 9: return 936;
    case 10: return 950;
    case 11: return 949;
    default: break;
  }
  // The remaining code-page kinds go through their charset: kind 16 has charset 204, and the
  // system supplies the code page for it.
  int charset = EncodingKindToCharset(kind);
  if (charset < 0 || IsUnicodeEncodingKind(kind)) return 0;
  return CharsetToCodePage(charset, nullptr);
}

void SwapBytes16(void* buffer, int units) {
  unsigned char* p = static_cast<unsigned char*>(buffer);
  for (int i = 0; i < units; ++i, p += 2) {
    unsigned char t = p[0]; p[0] = p[1]; p[1] = t;
  }
}

void SwapBytes32(void* buffer, int units) {
  unsigned char* p = static_cast<unsigned char*>(buffer);
  for (int i = 0; i < units; ++i, p += 4) {
    unsigned char t = p[0]; p[0] = p[3]; p[3] = t;
    t = p[1]; p[1] = p[2]; p[2] = t;
  }
}

void ResetDecodeStats(DecodeStats* s) {
  memset(s, 0, sizeof(*s));
  s->lines = 1;
}

int SniffBomBytes(const unsigned char* head, int length, SniffBomOptions* options) {
  options->eucApplied = 0;
  // A declared kind wins over the mark in the file and over the drive, and head isn't even looked
  // at then.
  int declared = options->encodeByte & ENCODE_KIND_MASK;
  if (declared) return declared;
  if (options->senseBom && head) {
    int kind = 0;
    // FF FE 00 00 must be tested first: it also starts with the UTF-16LE mark.
    if (length >= 4 && head[0] == 0xFF && head[1] == 0xFE && head[2] == 0 && head[3] == 0) kind = 27;
    else if (length >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 0xFE && head[3] == 0xFF) kind = 28;
    else if (length >= 2 && head[0] == 0xFF && head[1] == 0xFE) kind = 2;
    else if (length >= 2 && head[0] == 0xFE && head[1] == 0xFF) kind = 7;
    else if (length >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) kind = 6;
    if (kind) return kind;
  }
  // Reached only when no kind was declared and no mark was found or looked for; eucApplied tells
  // the caller that the 3 came from the drive, not from the file.
  if (options->eucDrive) {
    options->eucApplied = 1;
    return 3;
  }
  return 0;
}
