#include "macro/MacroConfig.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "macro/MacroErrors.h"
#include "macro/MacroEval.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroRun.h"

namespace {

const COLORREF kPalette[20] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0),
    RGB(0, 255, 0),     RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),
    RGB(255, 255, 255), RGB(192, 220, 192), RGB(164, 200, 240), RGB(255, 251, 240), RGB(160, 160, 164),
};

enum Id {
  S_FONT, S_FONTSIZE, S_FONTPOINT, S_FONTDECIMAL, S_CHARSET, S_COLORURL, S_COLOREMAIL, S_COLORFN, S_COLORNUM,
  S_COLORCOMMENT, S_COLORIFDEF, S_ASPDEFAULT, S_ASP, S_JSP, S_PHP, S_XML, S_HIDEEOF, S_SHOWEOF, S_HIDECR, S_SHOWCR,
  S_BOLD, S_SHOWTAB, S_SHOWBOX, S_BOX_Z, S_BOX_H, S_KAKKO, S_VERTLINE, S_ORILINE, S_CHARSPACE, S_INDENT, S_UNDERLINE,
  S_LASTCOLOR, S_FTCHARCODE, S_GUIDELINE, S_GUIDEINTERVAL, S_FORMLINE, S_RULER, S_TABRULER, S_RULERCOLOR,
  S_RULERBACK, S_ORIKAESHI, S_AUTOADJUST, S_TAB, S_TABMODE, S_LF, S_FREECURSOR, S_SAVELASTPOS, S_INDENT_CODE,
  S_KINSOKU, S_BLOCKQUOTE, S_BQITEM, S_BQINCLUDE, S_SHOWLINENO, S_SHOWPAGENO, S_CORRECTLINENO, S_CURLINECOLOR,
  S_CURLINECOLOREX, S_CURLINEEX, S_IMECOLOR, S_STRIPE, S_CLISTFONT, S_HILIGHTTITLE, S_CLISTFONTSIZE, S_HILIGHT,
  S_CT, S_CB, S_CC, S_CL, S_CR, S_SAVECONV, S_IME, S_DANGUMI, S_RANGEEDIT, S_FOLDING, S_STRIPTRAIL, S_BACKUPFAST,
  S_SAVEWITHEOF, S_IGNOREEOF, S_BACKUP, S_OUTLINE, S_OUTLINEBAR, S_TWIGBAR, S_HILIGHTLIST, S_TATEGAKI,
  S_AUTOCOMP1, S_AUTOCOMP2,
};

struct Setting {
  const char* name;   // null: letter code only
  const char* code;   // null: long name only
  Id id;
};

const Setting kSettings[] = {
    {"Font", "f", S_FONT}, {"FontSize", "s", S_FONTSIZE}, {"FontPoint", nullptr, S_FONTPOINT},
    {"FontDecimal", nullptr, S_FONTDECIMAL}, {"FontCharSet", nullptr, S_CHARSET}, {"FontChatSet", nullptr, S_CHARSET},
    {"ColorUrl", nullptr, S_COLORURL}, {"ColorEmail", nullptr, S_COLOREMAIL}, {"ColorFN", nullptr, S_COLORFN},
    {"ColorNum", nullptr, S_COLORNUM}, {"ColorComment", nullptr, S_COLORCOMMENT}, {"ColorIfdef", nullptr, S_COLORIFDEF},
    {"AspDefaultScript", nullptr, S_ASPDEFAULT}, {"Asp", nullptr, S_ASP}, {"JspComment", nullptr, S_JSP},
    {"Php", nullptr, S_PHP}, {"Xml", nullptr, S_XML}, {"HideEOF", nullptr, S_HIDEEOF}, {"ShowEOF", nullptr, S_SHOWEOF},
    {"HideCR", nullptr, S_HIDECR}, {"ShowCR", nullptr, S_SHOWCR}, {"BoldFace", "b", S_BOLD}, {"ShowTab", "a", S_SHOWTAB},
    {"ShowBox", nullptr, S_SHOWBOX}, {nullptr, "z", S_BOX_Z}, {nullptr, "h", S_BOX_H},
    {"ActiveKakko", nullptr, S_KAKKO}, {"VertLine", nullptr, S_VERTLINE}, {"OrikaeshiLine", nullptr, S_ORILINE},
    {"CharSpace", nullptr, S_CHARSPACE}, {"Indent", nullptr, S_INDENT}, {"UnderLine", nullptr, S_UNDERLINE},
    {"LastColor", nullptr, S_LASTCOLOR}, {"FiletypeCharcode", nullptr, S_FTCHARCODE},
    {"GuideLine", nullptr, S_GUIDELINE}, {"GuideLineInterval", nullptr, S_GUIDEINTERVAL},
    {"FormLine", nullptr, S_FORMLINE}, {"Ruler", "rs", S_RULER}, {"TabRuler", "rt", S_TABRULER},
    {"RulerColor", "rc", S_RULERCOLOR}, {"RulerBack", "rb", S_RULERBACK}, {"Orikaeshi", "w", S_ORIKAESHI},
    {"AutoAdjustOrikaeshi", nullptr, S_AUTOADJUST}, {"Tab", "t", S_TAB}, {"TabMode", nullptr, S_TABMODE},
    {"LF", "d", S_LF}, {"FreeCursor", "r", S_FREECURSOR}, {"SaveLastPos", "u", S_SAVELASTPOS},
    {nullptr, "i", S_INDENT_CODE}, {"Kinsoku", "k", S_KINSOKU}, {"Blockquote", nullptr, S_BLOCKQUOTE},
    {"BquoteItemized", nullptr, S_BQITEM}, {"BquoteInclude", nullptr, S_BQINCLUDE},
    {"ShowLineNo", "l", S_SHOWLINENO}, {"ShowPageNo", "p", S_SHOWPAGENO}, {"CorrectLineNo", "o", S_CORRECTLINENO},
    {"CurLineColor", nullptr, S_CURLINECOLOR}, {"CurLineColorEx", nullptr, S_CURLINECOLOREX},
    {"CurLineEx", nullptr, S_CURLINEEX}, {"ImeColorCurLine", nullptr, S_IMECOLOR}, {"Stripe", nullptr, S_STRIPE},
    {"ClistFont", nullptr, S_CLISTFONT}, {"HilightTitle", nullptr, S_HILIGHTTITLE},
    {"ClistFontSize", nullptr, S_CLISTFONTSIZE}, {"Hilight", "y", S_HILIGHT}, {nullptr, "ct", S_CT},
    {nullptr, "cb", S_CB}, {nullptr, "cc", S_CC}, {nullptr, "cl", S_CL}, {nullptr, "cr", S_CR},
    {"SaveConv", nullptr, S_SAVECONV}, {"Ime", nullptr, S_IME}, {"Dangumi", nullptr, S_DANGUMI},
    {"RangeEdit", nullptr, S_RANGEEDIT}, {"Folding", nullptr, S_FOLDING}, {"StripTrail", nullptr, S_STRIPTRAIL},
    {"BackupFast", nullptr, S_BACKUPFAST}, {"SaveWithEOF", "g", S_SAVEWITHEOF}, {"IgnoreEOF", "e", S_IGNOREEOF},
    {"Backup", "m", S_BACKUP}, {"Outline", nullptr, S_OUTLINE}, {"OutlineBar", nullptr, S_OUTLINEBAR},
    {"FoldingTwigBar", nullptr, S_TWIGBAR}, {"HilightList", nullptr, S_HILIGHTLIST},
    {"Tategaki", nullptr, S_TATEGAKI}, {"AutocompFlag1", nullptr, S_AUTOCOMP1}, {"AutocompFlag2", nullptr, S_AUTOCOMP2},
};

const Setting* Find(const char* name) {
  for (const Setting& s : kSettings)
    if (s.name && lstrcmpiA(s.name, name) == 0) return &s;
  for (const Setting& s : kSettings)
    if (s.code && strcmp(s.code, name) == 0) return &s;
  return nullptr;
}

// A colour given as "r g b" text or as a palette index; -1 for a text without two spaces.
bool ColorIn(bool isText, const char* text, int32_t value, bool rulerKind, uint32_t* out) {
  if (isText) {
    if (!*text) {
      if (!rulerKind) return false;
      *out = 0xFFFFFFFF;
      return true;
    }
    const char* a = strchr(text, ' ');
    const char* b = a ? strchr(a + 1, ' ') : nullptr;
    if (!b) {
      *out = 0xFFFFFFFF;
      return true;
    }
    *out = static_cast<uint32_t>(atoi(text)) | (static_cast<uint32_t>(atoi(a + 1)) << 8) |
           (static_cast<uint32_t>(atoi(b + 1)) << 16);
    return true;
  }
  if (value >= 0 && value < 20) {
    *out = kPalette[value];
    return true;
  }
  if (!rulerKind) return false;
  *out = 0xFFFFFFFF;
  return true;
}

void ColorOut(uint32_t c, char* text, int* isText) {
  sprintf(text, "%d %d %d", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  if (isText) *isText = 1;
}

int32_t FontSizeOf(int points, int decimal, int dpi) { return (points * dpi + decimal * dpi / 10 + 36) / 72; }

void Bool8(bool set, uint8_t* field, int32_t* v) {
  if (set) *field = *v != 0;
  else *v = *field;
}
void Byte8(bool set, uint8_t* field, int32_t* v) {
  if (set) *field = static_cast<uint8_t>(*v);
  else *v = *field;
}
void Int32(bool set, int32_t* field, int32_t* v) {
  if (set) *field = *v;
  else *v = *field;
}
void Text(bool set, char* field, size_t bytes, const char* in, char* out, int* isText) {
  if (set) lstrcpynA(field, in, static_cast<int>(bytes));
  else {
    lstrcpynA(out, field, 1041);
    if (isText) *isText = 1;
  }
}

// The settings that are one byte of the configuration, read and written as they stand
// (PLAIN_FLAG: any non-zero value sets 1).
enum PlainKind : uint8_t { PLAIN_FLAG, PLAIN_BYTE };
struct PlainSetting {
  Id id;
  PlainKind kind;
  uint8_t ConfigFields::*config;      // one of the two fields is given
  uint8_t FileTypeFields::*fileType;
  unsigned effect;                    // what setting it changes beyond the field
};
const PlainSetting kPlainSettings[] = {
    {S_COLORURL, PLAIN_FLAG, nullptr, &FileTypeFields::ColorUrl, 0},
    {S_COLOREMAIL, PLAIN_FLAG, nullptr, &FileTypeFields::ColorEmail, 0},
    {S_COLORFN, PLAIN_FLAG, nullptr, &FileTypeFields::ColorFN, 0},
    {S_COLORNUM, PLAIN_FLAG, nullptr, &FileTypeFields::ColorNum, 0},
    {S_ASPDEFAULT, PLAIN_BYTE, &ConfigFields::AspDefaultScript, nullptr, 0},
    {S_HIDEEOF, PLAIN_FLAG, nullptr, &FileTypeFields::HideEOF, 0},
    {S_HIDECR, PLAIN_FLAG, nullptr, &FileTypeFields::HideCR, 0},
    {S_BOLD, PLAIN_FLAG, nullptr, &FileTypeFields::BoldFace, CONFIG_EFFECT_FONT},
    {S_SHOWTAB, PLAIN_FLAG, nullptr, &FileTypeFields::ShowTab, 0},
    {S_SHOWBOX, PLAIN_BYTE, nullptr, &FileTypeFields::ShowBox, 0},
    {S_KAKKO, PLAIN_FLAG, nullptr, &FileTypeFields::ActiveKakko, 0},
    {S_VERTLINE, PLAIN_BYTE, nullptr, &FileTypeFields::VertLine, 0},
    {S_ORILINE, PLAIN_BYTE, nullptr, &FileTypeFields::OrikaeshiLine, 0},
    {S_CHARSPACE, PLAIN_BYTE, nullptr, &FileTypeFields::CharSpace, 0},
    {S_INDENT, PLAIN_BYTE, nullptr, &FileTypeFields::Indent, 0},
    {S_UNDERLINE, PLAIN_BYTE, nullptr, &FileTypeFields::UnderLine, 0},
    {S_LASTCOLOR, PLAIN_BYTE, nullptr, &FileTypeFields::LastColor, 0},
    {S_TABRULER, PLAIN_FLAG, nullptr, &FileTypeFields::TabRuler, 0},
    {S_FREECURSOR, PLAIN_FLAG, &ConfigFields::FreeCursor, nullptr, 0},
    {S_SAVELASTPOS, PLAIN_FLAG, nullptr, &FileTypeFields::SaveLastPos, 0},
    {S_KINSOKU, PLAIN_FLAG, &ConfigFields::Kinsoku, nullptr, 0},
    {S_BLOCKQUOTE, PLAIN_FLAG, nullptr, &FileTypeFields::Blockquote, 0},
    {S_BQITEM, PLAIN_FLAG, nullptr, &FileTypeFields::BquoteItemized, 0},
    {S_SHOWLINENO, PLAIN_FLAG, nullptr, &FileTypeFields::ShowLineNo, 0},
    {S_CORRECTLINENO, PLAIN_FLAG, nullptr, &FileTypeFields::CorrectLineNo, 0},
    {S_SAVECONV, PLAIN_BYTE, nullptr, &FileTypeFields::SaveConv, 0},
    {S_STRIPTRAIL, PLAIN_FLAG, nullptr, &FileTypeFields::StripTrail, 0},
    {S_BACKUPFAST, PLAIN_FLAG, nullptr, &FileTypeFields::BackupFast, 0},
    {S_SAVEWITHEOF, PLAIN_FLAG, nullptr, &FileTypeFields::SaveWithEOF, 0},
    {S_IGNOREEOF, PLAIN_FLAG, nullptr, &FileTypeFields::IgnoreEOF, 0},
};

// Everything a setting's routine reads or changes: the record, the direction, the value
// in and out, the text buffer and the effects gathered so far. The routines of the
// settings that are not plain bytes are one per group: each answers 1 done, 0 refused (the
// value is out of range or the text is not a colour), -1 not one of its settings.
struct ConfigAccess {
  SettingsPart* part;
  ConfigFields* c;
  FileTypeFields* f;
  Id id;
  bool set;
  int32_t v;
  char* text;
  int* isText;
  bool textIn;    // a text was given to set
  unsigned fx;
  int dpi;

  int PlainSettingValue();
  int FontSetting();
  int LanguageSetting();
  int ColorSetting();
  int ViewSetting();
  int EditingSetting();
};


// The fonts of the text and of the lists.
int ConfigAccess::FontSetting() {
  switch (id) {
    case S_FONT:
      Text(set, c->FontFace, sizeof c->FontFace, text, text, isText);
      if (set) {
        f->FontCharset = -1;
        lstrcpynA(c->FontInternational[0], text, 32);
        fx |= CONFIG_EFFECT_FONT;
      }
      break;
    case S_FONTSIZE:
      if (set) {
        f->FontHeight = v <= 5 ? 5 : v >= 1000 ? 1000 : v;
        f->FontPoint = f->FontDecimal = 0;
        fx |= CONFIG_EFFECT_FONT;
      } else {
        v = f->FontHeight < 0 ? -f->FontHeight : f->FontHeight;
      }
      break;
    case S_FONTPOINT:
      if (set) {
        f->FontPoint = v < 1 ? 1 : v > 1000 ? 1000 : v;
        f->FontHeight = FontSizeOf(f->FontPoint, f->FontDecimal, dpi);
        fx |= CONFIG_EFFECT_FONT;
      } else {
        v = f->FontPoint;
      }
      break;
    case S_FONTDECIMAL:
      if (set) {
        f->FontDecimal = v;
        f->FontHeight = FontSizeOf(f->FontPoint, f->FontDecimal, dpi);
        fx |= CONFIG_EFFECT_FONT;
      } else {
        v = f->FontDecimal;
      }
      break;
    case S_CHARSET: Int32(set, &f->FontCharset, &v); if (set) fx |= CONFIG_EFFECT_FONT; break;
    case S_CLISTFONT: Text(set, f->ClistFontFace, sizeof f->ClistFontFace, text, text, isText); break;
    case S_CLISTFONTSIZE: if (set) f->ClistFontTenths = v & 0xFF; else v = f->ClistFontTenths & 0xFF; break;
    default:
      return -1;
  }
  return 1;
}

// The highlighting, its language and the script kinds.
int ConfigAccess::LanguageSetting() {
  switch (id) {
    case S_COLORCOMMENT: Byte8(set, &c->HilightType, &v); if (set) c->HilightMode = 0; break;
    case S_COLORIFDEF:
      Bool8(set, &c->ColorIfdef, &v);
      if (set && c->ColorIfdef && c->HilightType == 5) c->HilightType = 21;
      else if (set && !c->ColorIfdef && c->HilightType == 21) c->HilightType = 5;
      break;
    case S_ASP: Byte8(set, &c->Asp, &v); if (set && v) c->Php = c->Xml = 0; break;
    case S_JSP:
      Bool8(set, &c->JspComment, &v);
      if (set && v) {
        c->AspDefaultScript = c->Php = c->Xml = 0;
        c->Asp = 1;
      }
      break;
    case S_PHP: case S_XML: {
      uint8_t* field = id == S_PHP ? &c->Php : &c->Xml;
      Bool8(set, field, &v);
      if (set && v) {
        c->AspDefaultScript = 1;
        c->Asp = c->JspComment = 0;
        (id == S_PHP ? c->Xml : c->Php) = 0;
      }
      break;
    }
    case S_HILIGHTTITLE: Text(set, f->HilightTitle, sizeof f->HilightTitle, text, text, isText); break;
    case S_HILIGHT: if (set) c->HilightMode = v == 2 ? 2 : v != 0; else v = c->HilightMode; break;
    case S_HILIGHTLIST:
      if (set) c->HilightList = static_cast<uint32_t>(v) & ~(1u << 21);
      else v = static_cast<int32_t>(c->HilightList);
      break;
    default:
      return -1;
  }
  return 1;
}

// The colours given as "r g b" text or a palette index.
int ConfigAccess::ColorSetting() {
  switch (id) {
    case S_RULERCOLOR: case S_RULERBACK: case S_CURLINECOLOR: case S_CT: case S_CB: case S_CC: case S_CL: case S_CR: {
      uint32_t* field = id == S_RULERCOLOR ? &c->RulerColorEx : id == S_RULERBACK ? &c->RulerBackEx
                        : id == S_CT ? &c->Colors[0].text : id == S_CB ? &c->Colors[0].back
                        : id == S_CR ? &c->Colors[16].text : &c->CurLineColorEx;
      bool ruler = id == S_RULERCOLOR || id == S_RULERBACK;
      if (!set) {
        ColorOut(*field, text, isText);
        break;
      }
      uint32_t color;
      if (!ColorIn(textIn, text, v, ruler, &color)) return 0;
      *field = color;
      if (id == S_CC) f->UnderLine = 0;
      if (id == S_CL) f->UnderLine = 1;
      if (!ruler) fx |= CONFIG_EFFECT_COLORS;
      break;
    }
    case S_CURLINECOLOREX:
      if (set) { c->CurLineColorEx = static_cast<uint32_t>(v); fx |= CONFIG_EFFECT_COLORS; }
      else v = static_cast<int32_t>(c->CurLineColorEx);
      break;
    default:
      return -1;
  }
  return 1;
}

// What the view shows: marks, guide and form lines, the ruler, stripes, bars, columns.
int ConfigAccess::ViewSetting() {
  switch (id) {
    case S_SHOWEOF: if (set) f->HideEOF = v == 0; else v = !f->HideEOF; break;
    case S_SHOWCR: if (set) f->HideCR = v == 0; else v = !f->HideCR; break;
    case S_BOX_Z: case S_BOX_H: {
      uint8_t bit = id == S_BOX_Z ? 1 : 2;
      if (set) f->ShowBox = static_cast<uint8_t>(v ? (f->ShowBox | bit) : (f->ShowBox & ~bit));
      else v = (f->ShowBox & bit) != 0;
      break;
    }
    case S_GUIDELINE:
      if (set) f->GuideLine = static_cast<uint32_t>(v) & 0xCF;
      else v = static_cast<int32_t>(f->GuideLine & 0xCF);
      break;
    case S_GUIDEINTERVAL:
      if (set) {
        f->GuideLineInterval = (v & 0x7FFF) ? (v & 0x7FFF) : 1;
        f->GuideLineInterval2 = (v >> 16) & 0x7FFF;
      } else {
        v = f->GuideLineInterval2 * 65536 + f->GuideLineInterval;
      }
      break;
    case S_FORMLINE: if (set) c->FormLine = v & 0x7FFF; else v = c->FormLine; break;
    case S_RULER: if (set) { f->Ruler = v ? 10 : 0; fx |= CONFIG_EFFECT_RULER; } else v = f->Ruler; break;
    case S_SHOWPAGENO: if (set && v != 0 && v < 2) v = 2; Int32(set, &f->ShowPageNo, &v); break;
    case S_CURLINEEX: if (set) f->CurLineEx = v & 7; else v = static_cast<int32_t>(f->CurLineEx & 7); break;
    case S_IMECOLOR: if (set) f->ImeColorCurLine = v & 3; else v = static_cast<int32_t>(f->ImeColorCurLine & 3); break;
    case S_STRIPE:
      if (set) {
        f->StripeOn = v & 1;
        f->Stripe = ((v >> 16) & 0x7FFF) ? ((v >> 16) & 0x7FFF) : 1;
      } else {
        v = f->StripeOn ? f->Stripe * 65536 + 1 : 0;
      }
      break;
    case S_DANGUMI: if (set) f->Dangumi = static_cast<int16_t>(v); else v = f->Dangumi; break;
    case S_OUTLINE: Byte8(set, &c->Outline, &v); if (set) f->Overrides[OVERRIDE_OUTLINE] = 1; break;
    case S_OUTLINEBAR:
      if (set) {
        c->OutlineBar = v & 1;
        f->OutlineBarInv = (v & 2) != 0;
        f->Overrides[OVERRIDE_OUTLINE_BAR] = 1;
      } else {
        v = static_cast<int32_t>(c->OutlineBar & 1) + (f->OutlineBarInv ? 2 : 0);
      }
      break;
    case S_TWIGBAR:
      if (set) {
        f->FoldingTwigBar = v & 1;
        f->Overrides[OVERRIDE_TWIG_BAR] = 1;
        fx |= CONFIG_EFFECT_LEFT_MARGIN;
      } else {
        v = f->FoldingTwigBar;
      }
      break;
    case S_TATEGAKI:
      if (set) {
        for (int i = 0; i < 8; ++i) c->Tategaki[i] = ((v >> i) & 1) ^ (i == 5);
      } else {
        v = 0;
        for (int i = 0; i < 8; ++i) v |= ((c->Tategaki[i] ^ (i == 5)) & 1) << i;
      }
      break;
    default:
      return -1;
  }
  return 1;
}

// Wrapping, tabs, line ends, indent, quotes, saving and completion.
int ConfigAccess::EditingSetting() {
  switch (id) {
    case S_FTCHARCODE:
      if (set) c->FiletypeCharcode = (c->FiletypeCharcode & ~0xFFu) | (static_cast<uint32_t>(v) & 0xFF);
      else v = c->FiletypeCharcode & 0xFF;
      break;
    case S_ORIKAESHI:
      if (set) {
        if (c->TabMode == 1) break;
        c->WrapColumn = c->EffectiveWrapColumn = v < 10 ? 10 : v > 4000 ? 4000 : v;
        c->AutoAdjustOrikaeshi = 0;
        c->TabMode = 0;
      } else {
        v = c->WrapColumn;
      }
      break;
    case S_AUTOADJUST:
      if (set) {
        if (c->TabMode != 1) c->AutoAdjustOrikaeshi = v == 2 ? 2 : v != 0;
      } else {
        v = c->AutoAdjustOrikaeshi;
      }
      break;
    case S_TAB:
      if (set) {
        int32_t width = v < 0 ? -v : v;
        c->TabMode = 0;
        f->TsvComma = 0;
        fx |= CONFIG_EFFECT_COLUMN_SEPARATOR;
        if (width == 0 || width > 16) return 0;
        f->TabInsertsSpaces = v < 0;
        c->TabWidth = width;
      } else {
        v = f->TabInsertsSpaces ? -c->TabWidth : c->TabWidth;
      }
      break;
    case S_TABMODE:
      if (set) {
        c->TabMode = static_cast<uint8_t>(v & 0xF);
        f->TsvComma = static_cast<uint8_t>((v >> 8) & 0xF);
        fx |= CONFIG_EFFECT_COLUMN_SEPARATOR;
      } else {
        v = (f->TsvComma != 0) * 256 + c->TabMode;
      }
      break;
    case S_LF:
      if (set) {
        if (v == -1) v = 4;
        if (v < 0 || v > 11) return 0;
      }
      Byte8(set, &f->LF, &v);
      break;
    case S_INDENT_CODE: {
      static const uint8_t kIndent[5] = {0, 1, 3, 5, 7};
      if (!set || v < 0 || v > 4) return 0;
      f->Indent = kIndent[v];
      break;
    }
    case S_BQINCLUDE:
      Text(set, c->BquoteInclude, sizeof c->BquoteInclude, text, text, isText);
      if (set) {
        int i = 0;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(c->BquoteInclude); *p && i < 255; ++p) c->QuoteChars[i++] = *p;
        c->QuoteChars[i] = 0;
      }
      break;
    case S_IME: if (set) f->Ime = static_cast<uint32_t>(v); else v = static_cast<int32_t>(f->Ime); break;
    case S_RANGEEDIT: if (set) f->RangeEdit = static_cast<uint32_t>(v); else v = static_cast<int32_t>(f->RangeEdit); break;
    case S_FOLDING: if (set) c->Folding = static_cast<uint32_t>(v); else v = static_cast<int32_t>(c->Folding); break;
    case S_BACKUP: if (set) f->Backup = v != 0; else v = static_cast<int32_t>(f->Backup); break;
    case S_AUTOCOMP1:
      if (set) UnpackCompletionOptions(c->AutocompConfig, static_cast<uint32_t>(v));
      else v = static_cast<int32_t>(PackCompletionOptions(c->AutocompConfig));
      break;
    case S_AUTOCOMP2:
      if (set) UnpackCompletionFlags(c->AutocompConfig, static_cast<uint32_t>(v));
      else v = static_cast<int32_t>(PackCompletionFlags(c->AutocompConfig));
      break;
    default:
      return -1;
  }
  return 1;
}

// A plain setting: the byte itself (see kPlainSettings), -1 for any other.
int ConfigAccess::PlainSettingValue() {
  for (const PlainSetting& p : kPlainSettings) {
    if (p.id != id) continue;
    uint8_t* field = p.config ? &(c->*p.config) : &(f->*p.fileType);
    if (p.kind == PLAIN_FLAG) Bool8(set, field, &v);
    else Byte8(set, field, &v);
    if (set) fx |= p.effect;
    return 1;
  }
  return -1;
}

}  // namespace

int SetConfigByName(SettingsPart* part, int dpi, bool set, const char* name, int* isText, int32_t* value, char* text,
                    unsigned* effects) {
  const Setting* s = Find(name);
  if (!s || !part) return 0;
  ConfigFields* c = &part->live.fields.config;
  ConfigAccess a = {part, c, &c->more, s->id, set, value ? *value : 0, text, isText, set && isText && *isText, 0,
                    dpi ? dpi : 96};
  static int (ConfigAccess::*const kGroups[])() = {&ConfigAccess::PlainSettingValue, &ConfigAccess::FontSetting,
                                                   &ConfigAccess::LanguageSetting,   &ConfigAccess::ColorSetting,
                                                   &ConfigAccess::ViewSetting,       &ConfigAccess::EditingSetting};
  int ok = -1;
  for (auto group : kGroups)
    if ((ok = (a.*group)()) >= 0) break;
  if (ok <= 0) return 0;
  if (!set && value) *value = a.v;
  if (effects) *effects |= a.fx;
  return 1;
}

namespace {

int PaletteChar(const char** p, bool allowMinus, int32_t* out) {
  char ch = **p;
  if (ch >= '0' && ch <= '9') {
    *out = ch - '0';
    ++*p;
    if (**p >= '0' && **p <= '9') *out = *out * 10 + (*(*p)++ - '0');
    return 1;
  }
  if ((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')) {
    *out = (ch | 0x20) - 'a' + 10;
    ++*p;
    return 1;
  }
  if (allowMinus && ch == '-') {
    *out = -1;
    ++*p;
    return 1;
  }
  return 0;
}

bool IsAlnum(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'); }

}  // namespace

int ParseConfigString(SettingsPart* part, int dpi, const char* text, unsigned* effects) {
  const char* p = text;
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) return 1;
    char name[64];
    int isText = 0;
    int32_t value = 0;
    char buffer[1041] = "";
    if ((p[0] == 'r' && (p[1] == 'c' || p[1] == 'b')) ||
        (p[0] == 'c' && (p[1] == 't' || p[1] == 'b' || p[1] == 'c' || p[1] == 'l' || p[1] == 'r'))) {
      name[0] = p[0];
      name[1] = p[1];
      name[2] = 0;
      p += 2;
      if (!PaletteChar(&p, name[0] == 'r', &value)) return 0;
      if (!SetConfigByName(part, dpi, true, name, &isText, &value, buffer, effects)) return 0;
      continue;
    }
    if (!strchr("abdefghiklmoprstuwxyz", *p) || !*p) return 0;
    int n = 0;
    if (p[0] == 'x' && IsAlnum(p[1])) {
      ++p;
      while (IsAlnum(*p) && n < 63) name[n++] = *p++;
    } else {
      while (*p >= 'a' && *p <= 'z' && n < 63) name[n++] = *p++;
    }
    name[n] = 0;
    if (*p == ':') ++p;
    if (*p == '+') {
      value = -1;
      ++p;
    } else if (*p == '-') {
      ++p;
      if (*p >= '0' && *p <= '9') value = -static_cast<int32_t>(ParseNumber(&p));
      else value = 0;
    } else if (*p >= '0' && *p <= '9') {
      value = static_cast<int32_t>(ParseNumber(&p));
    } else if (*p == '(') {
      int k = 0;
      for (++p; *p && *p != ')'; ++p) {
        if (*p == '\\' && p[1]) ++p;
        if (k < 1040) buffer[k++] = *p;
      }
      if (*p == ')') ++p;
      buffer[k] = 0;
      isText = 1;
    } else if (*p == '"') {
      int k = 0;
      for (++p; *p && *p != '"'; ++p)
        if (k < 1040) buffer[k++] = *p;
      if (*p == '"') ++p;
      buffer[k] = 0;
      isText = 1;
    } else {
      int k = 0;
      while (static_cast<unsigned char>(*p) > ' ')
        if (k < 1040) buffer[k++] = *p++;
        else ++p;
      buffer[k] = 0;
      isText = 1;
    }
    if (isText && value == 0) value = atoi(buffer);
    if (!SetConfigByName(part, dpi, true, name, &isText, &value, buffer, effects)) return 0;
  }
}

int ParseColorConfigString(SettingsPart* part, const char* text, unsigned* entriesSet) {
  const char* p = text;
  if (*p != '[' || !part) return 0;
  ColorEntry* colors = part->live.fields.config.Colors;
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    if (*p++ != '[') return 0;
    char* end;
    long n = strtol(p, &end, 10);
    if (end == p || *end != ']' || end[1] != '[') return 0;
    p = end + 2;
    long k = strtol(p, &end, 10);
    if (end == p || *end != ']' || end[1] != ':') return 0;
    p = end + 2;
    uint32_t v = ParseNumber(&p);
    if (n >= 0 && n < COLOR_TABLE_ENTRIES && k >= 0 && k <= 2) {
      uint32_t* field = k == 0 ? &colors[n].text : k == 1 ? &colors[n].back : &colors[n].style;
      *field = v;
      if (entriesSet && (n == 52 || n == 61)) *entriesSet |= 1;
    }
    if (*p && *p != ' ') return 0;
  }
  colors[16].back = colors[18].back = colors[19].back = colors[0].back;
  return 1;
}

namespace {

int ScreenDpi(MacroHost* host) {
  if (host->dpi) return host->dpi;
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi ? dpi : 96;
}

}  // namespace

int ApplyConfigString(MACRO_RUN_STATE* rs, const char* text, int fontUpdate) {
  MacroHost* host = rs->host;
  MacroHostAction1(host, MACRO_ACT_CONFIG_CHANGED, 0);
  unsigned fx = 0;
  int ok = host->settings && ParseConfigString(host->settings, ScreenDpi(host), text, &fx);
  if (fx & CONFIG_EFFECT_RULER) MacroHostAction1(host, MACRO_ACT_RULER_HEIGHT, 0);
  if (fx & CONFIG_EFFECT_COLUMN_SEPARATOR) MacroHostAction1(host, MACRO_ACT_COLUMN_SEPARATOR, 0);
  if (fx & CONFIG_EFFECT_LEFT_MARGIN) MacroHostAction1(host, MACRO_ACT_LEFT_MARGIN, 0);
  if (fx & CONFIG_EFFECT_FONT || !*text) MacroHostAction1(host, MACRO_ACT_REAPPLY_FONTS, 0);
  if (rs->drawingDisabled) MacroHostAction1(host, MACRO_ACT_RESTORE_VIEW, 0x80000000LL);
  MacroHostAction1(host, MACRO_ACT_APPLY_VIEW_CONFIG, rs->fontChangeMode, fontUpdate);
  if (rs->drawingDisabled) MacroHostAction1(host, MACRO_ACT_SAVE_VIEW, 0);
  if (!ok) ReportMacroError(rs, MACRO_STR_CONFIG_INVALID);
  return ok;
}

int ApplyColorConfig(MACRO_RUN_STATE* rs, const char* text) {
  MacroHost* host = rs->host;
  MacroHostAction1(host, MACRO_ACT_CONFIG_CHANGED, 0);
  unsigned titled = 0;
  int ok = host->settings && ParseColorConfigString(host->settings, text, &titled);
  if (ok) {
    MacroHostAction1(host, MACRO_ACT_CONFIG_CHANGED, 1);
    if (MacroHostTextWindow(host)) InvalidateRect(MacroHostTextWindow(host), nullptr, TRUE);
    if (titled) ResetMacroTitles(rs, 0);
  } else {
    ReportMacroError(rs, MACRO_STR_CONFIG_INVALID);
  }
  return ok;
}

int GetConfigValue(MACRO_RUN_STATE* rs, const char* name) {
  int isText = 0;
  int32_t value = 0;
  char text[1041] = "";
  if (!SetConfigByName(rs->host->settings, ScreenDpi(rs->host), false, name, &isText, &value, text, nullptr))
    return SetNumberAndStringValue(rs, "", 0);
  if (isText) return SetStringValue(rs, text);
  char digits[16];
  snprintf(digits, sizeof digits, "%d", value);
  return SetNumberAndStringValue(rs, digits, value);
}

int GetColorConfigValue(MACRO_RUN_STATE* rs, int64_t entry, int64_t kind, int64_t* out) {
  if (entry < 0 || entry >= COLOR_TABLE_ENTRIES) return 0;
  const ColorEntry* e = rs->host->settings ? &rs->host->settings->live.fields.config.Colors[entry] : nullptr;
  *out = !e ? 0 : kind == 0 ? e->text : kind == 1 ? e->back : kind == 2 ? e->style : 0;
  return 1;
}
