// The encoding, return-code and BOM choices of the file dialogs, and the checks made
// before a file is written in another encoding.
#include "files/EncodingOptions.h"

#include <stdio.h>
#include <string.h>

#include "config/CommandNumbers.h"
#include "config/ConfigChoice.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "files/EncodingKinds.h"
#include "files/FileDialogInt.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "platform/ModalDialog.h"

namespace {



// The kinds whose byte-order mark is switched on when they are picked. Kind 6 may carry one too,
// but starts without it, which is why it is added only in HasBomChoice.
int IsBomKind(int kind) { return kind == 2 || kind == 7 || kind == 27 || kind == 28; }
int HasBomChoice(int kind) { return IsBomKind(kind) || kind == 6; }

// preferLf matters only when the bits are 0; an explicit line end is shown as it is.
int ReturnLabelId(int bits, int preferLf) {
  if (bits == 0xC0) return IDS_RETURN_CRLF;
  if (bits == 0x80) return IDS_RETURN_CR;
  if (bits == 0x40) return IDS_RETURN_LF;
  return preferLf ? IDS_RETURN_LF : IDS_RETURN_KEEP;
}

const char* ReturnFallback(int id) {
  switch (id) {
    case IDS_RETURN_AUTO: return "Auto";
    case IDS_RETURN_KEEP: return "Not modify";
    case IDS_RETURN_CRLF: return "CR+LF";
    case IDS_RETURN_LF: return "LF";
    case IDS_RETURN_CR: return "CR";
  }
  return "";
}

void ReturnText(int id, char* out, int size) { FileDialogString(id, out, size, ReturnFallback(id)); }

// The automatic return-code entry relabelled for these line-end bits.
void RelabelReturnAuto(FileDialogContext* fd, EncodingControls* c, int bits) {
  char autoText[64], label[64], text[160];
  ReturnText(IDS_RETURN_AUTO, autoText, sizeof autoText);
  ReturnText(ReturnLabelId(bits, fd->preferLf), label, sizeof label);
  // This kind of dialog gets its list emptied and refilled, so the fixed rows 1 and up have to be
  // added again after the automatic one. The other kinds swap the text of row 0 alone. With the
  // fallback texts, bits 0x40 read "Auto - LF" here and "Auto(LF)" there.
  if (c->kind == FDKIND_VISTA) {
    snprintf(text, sizeof text, "%s - %s", autoText, label);
    c->clear(c, ENC_COMBO_RETURN);
    c->addRow(c, ENC_COMBO_RETURN, text);
    for (int row = 1; row < RETURN_CODE_ROWS; row++) {
      char other[64];
      ReturnText((int)g_LineEndChoices[row].nameId, other, sizeof other);
      c->addRow(c, ENC_COMBO_RETURN, other);
    }
  } else {
    snprintf(text, sizeof text, "%s(%s)", autoText, label);
    c->setRowText(c, ENC_COMBO_RETURN, 0, text);
  }
  c->select(c, ENC_COMBO_RETURN, 0);
}

// Gives the extension with its dot, or an empty string: "a.tar.gz" gives ".gz", while "name." and
// "name" give nothing. Dots in folder names don't count, as the search starts after the last
// separator, and it moves by whole characters so that a byte inside a longer one isn't taken for a
// dot.
const char* Extension(const char* name, char* out, int size) {
  out[0] = 0;
  const char* sep = LastPathSeparator(name);
  const char* base = sep ? sep + 1 : name;
  const char* dot = nullptr;
  for (const char* p = base; *p; p += InternalCharBytes(p, p + strlen(p)))
    if (*p == '.') dot = p;
  if (dot && dot[1]) CopyTextBounded(out, dot, size);
  return out;
}

}  // namespace

// --- rows ---------------------------------------------------------------------------------------

int EncodingRowKind(int row) {
  if (row < 0 || row >= ENCODING_ROWS || row >= g_EncodingChoiceCount) return -1;
  return (int)(g_EncodingChoices[row].value & ENCODE_KIND_MASK);
}

// Moves bits 14-15 of the row value down to the line-end bits 6-7: 0x4003 gives 0x40 (LF), 0xC001
// gives 0xC0 (CR+LF), and a plain 6 gives 0, no line end of its own.
int EncodingRowLineEnd(int row) {
  if (row < 0 || row >= g_EncodingChoiceCount) return 0;
  return (int)((g_EncodingChoices[row].value >> 8) & 0xC0);
}

// The search starts at row 1 because row 0 is the automatic entry with kind 0. A kind that has no
// row, such as 23 or 26, gives -1, so callers must test the result before they use it as a row.
int EncodingRowOfKind(int kind) {
  kind &= ENCODE_KIND_MASK;
  for (int row = 1; row < ENCODING_ROWS && row < g_EncodingChoiceCount; row++)
    if (EncodingRowKind(row) == kind) return row;
  return kind == 0 ? 0 : -1;
}

const char* EncodingRowText(int row) {
  // One buffer serves every call, so the text lasts only until the next call. Copy it before
  // asking for a second row.
  static char text[200];
  if (row < 0 || row >= g_EncodingChoiceCount) return "";
  const char* fallback = "auto select";
  if (row > 0) {
    const EncodingKindInfo* info = EncodingKindInfoOf(EncodingRowKind(row));
    fallback = info ? info->name : "";
  }
  FileDialogString((int)g_EncodingChoices[row].nameId, text, sizeof text, fallback);
  return text;
}

int ReturnRowBits(int row) {
  if (row < 0 || row >= g_LineEndChoiceCount) return 0;
  return (int)(g_LineEndChoices[row].value & 0xC0);
}

// Rows 0 and 1 both carry the value 0, so the search begins at row 2 and bits of 0 fall back to
// the automatic row 0, not to row 1.
int ReturnRowOfBits(int bits) {
  for (int row = 2; row < g_LineEndChoiceCount; row++)
    if (ReturnRowBits(row) == (bits & 0xC0)) return row;
  return 0;
}

// Looks up the encoding configured for a file type. Returns 0 with both outputs 0 when there are
// no settings or no matching name. An empty extension is looked up as ".".
int ConfigEncodingForExtension(FileDialogContext* fd, const char* extension, uint8_t* encode, int* bom) {
  *encode = 0;
  *bom = 0;
  if (!fd->host || !fd->host->settings) return 0;
  char name[CONFIG_NAME_BYTES];
  ConfigKeyForDocument(fd->host->settings, 0, extension && extension[0] ? extension : ".", name);
  if (!name[0]) return 0;
  int option = 0;
  // The low byte is an encode byte and bits 16-17 are the mark choice (1 on, 2 off). For example
  // 0x00020046 gives encode 0x46, which is kind 6 with LF, and bom 2.
  DWORD value = ReadFiletypeCharcode(&fd->host->settings->host, name, &option);
  *encode = (uint8_t)(value & 0xFF);
  int kind = *encode & ENCODE_KIND_MASK;
  *bom = (IsUnicodeEncodingKind(kind) && kind != 5 && kind != 26) ? (int)((value >> 16) & 3) : 0;
  // Both bits set is no valid choice and counts as not configured.
  if (*bom == 3) *bom = 0;
  return 1;
}

// --- filling and following the combos ------------------------------------------------------------

void FillEncodingCombos(FileDialogContext* fd, EncodingControls* c) {
  if (fd->isChoose) return;
  FileDialogDocument doc;
  FileDialogGetDocument(fd, &doc);
  // When a binary or locked document is saved, both lists stay empty and disabled. A selection
  // below 0 read from them later is treated as row 0, the automatic entry.
  int locked = fd->isSave && ((doc.encode & ENCODE_KIND_MASK) == ENC_BINARY || doc.encodingLock);
  c->clear(c, ENC_COMBO_ENCODING);
  if (locked) {
    c->enable(c, IDC_ENCODING, 0);
  } else {
    for (int row = 0; row < ENCODING_ROWS; row++) c->addRow(c, ENC_COMBO_ENCODING, EncodingRowText(row));
  }
  c->select(c, ENC_COMBO_ENCODING, 0);
  if (fd->isSave && c->hasReturnCode) {
    c->clear(c, ENC_COMBO_RETURN);
    if (locked) {
      c->enable(c, IDC_RETURN_CODE, 0);
    } else {
      for (int row = 0; row < RETURN_CODE_ROWS; row++) {
        char text[64];
        ReturnText((int)g_LineEndChoices[row].nameId, text, sizeof text);
        c->addRow(c, ENC_COMBO_RETURN, text);
      }
      uint8_t config = 0;
      int bom = 0;
      char ext[64];
      FileDialogDocumentExtension(fd, ext, sizeof ext);
      ConfigEncodingForExtension(fd, ext, &config, &bom);
      // Starts on the line end configured for the document's own extension; with none configured,
      // ReturnRowOfBits gives the automatic row.
      c->select(c, ENC_COMBO_RETURN, ReturnRowOfBits(config & 0xC0));
    }
  }
}

// Follows a change in the encoding list: first sets the mark box to suit the new kind, then the
// text of the automatic line-end entry. A negative row, or one outside the table, is handled as
// the automatic entry.
void OnEncodingSelected(FileDialogContext* fd, EncodingControls* c) {
  int row = c->selected(c, ENC_COMBO_ENCODING);
  int e = row < 0 ? 0 : EncodingRowKind(row);
  if (e < 0) e = 0;
  FileDialogDocument doc;
  FileDialogGetDocument(fd, &doc);
  int docKind = doc.encode & ENCODE_KIND_MASK;
  if (c->hasBom) {
    if (e == 0) {
      // On the automatic entry the box reflects the document as it is: usable only if its kind can
      // carry a mark, and ticked only if it has one.
      int enabled = HasBomChoice(docKind);
      c->setBom(c, enabled, enabled && doc.bom);
    } else if (IsBomKind(e)) {
      c->setBom(c, 1, 1);
    } else if (e == 6) {
      c->setBom(c, 1, 0);
    } else {
      c->setBom(c, 0, 0);
    }
  }
  if (!c->hasReturnCode) return;
  if (e == 0) {
    RefreshAutoEntries(fd, c);
    return;
  }
  // An explicitly chosen line end is left alone, since relabelling also selects row 0. On the
  // automatic row, the document's line end is kept if its kind stays the same, otherwise the
  // default of the chosen row is announced.
  if (c->selected(c, ENC_COMBO_RETURN) == 0) {
    int bits = docKind == e ? (doc.encode & 0xC0) : EncodingRowLineEnd(row);
    RelabelReturnAuto(fd, c, bits);
  }
}

// Updates the automatic entries to what the typed name's extension is configured for. Does nothing
// when opening, and nothing when the configured values equal those of the last call.
void RefreshAutoEntries(FileDialogContext* fd, EncodingControls* c) {
  if (!fd->isSave) return;
  char name[FD_PATH_BYTES], ext[64];
  c->typedName(c, name, sizeof name);
  Extension(name, ext, sizeof ext);
  // A name typed without an extension may stand for a file the dialog knows in full, so these two
  // kinds of dialog are asked for the current path instead.
  if (!ext[0] && (c->kind == FDKIND_WIN2000 || c->kind == FDKIND_EXPLORER)) {
    c->currentFilePath(c, name, sizeof name);
    Extension(name, ext, sizeof ext);
  }
  uint8_t config = 0;
  int bom = 0;
  ConfigEncodingForExtension(fd, ext, &config, &bom);
  int kind = config & ENCODE_KIND_MASK, bits = config & 0xC0;
  // These three remembered values keep the lists from being rebuilt on each keystroke that leaves
  // the file type's settings unchanged. They must be stored before the update, as the code below
  // doesn't touch them again.
  if (kind == fd->lastKind && bits == fd->lastReturn && bom == fd->lastBom) return;
  fd->lastKind = (uint8_t)kind;
  fd->lastReturn = (uint8_t)bits;
  fd->lastBom = (uint8_t)bom;
  if (c->hasBom) {
    if (bom == 1 || bom == 2) c->setBom(c, 1, bom == 1);
    else c->setBom(c, 0, 0);
  }
  FileDialogDocument doc;
  FileDialogGetDocument(fd, &doc);
  // The configured kind wins, and the document's effective kind stands in when none is configured.
  // fRow can still be -1 for a kind without a list row; the automatic entry then shows no kind
  // after its name.
  int f = kind ? kind : doc.effectiveKind;
  int fRow = EncodingRowOfKind(f);
  // Read before the list is emptied or its first row replaced, so that the user's choice can be
  // put back afterwards.
  int selected = c->selected(c, ENC_COMBO_ENCODING);
  char text[300], autoText[200];
  if (c->kind == FDKIND_VISTA) {
    ReturnText(IDS_RETURN_AUTO, autoText, sizeof autoText);
    c->clear(c, ENC_COMBO_ENCODING);
    if (fRow > 0) {
      snprintf(text, sizeof text, "%s - %s", autoText, EncodingRowText(fRow));
      c->addRow(c, ENC_COMBO_ENCODING, text);
    } else {
      c->addRow(c, ENC_COMBO_ENCODING, EncodingRowText(0));
    }
    for (int row = 1; row < ENCODING_ROWS; row++) c->addRow(c, ENC_COMBO_ENCODING, EncodingRowText(row));
    c->select(c, ENC_COMBO_ENCODING, selected < 0 ? 0 : selected);
  } else {
    // Copied first because the next EncodingRowText call overwrites the shared buffer that this
    // text lives in.
    CopyTextBounded(autoText, EncodingRowText(0), sizeof autoText);
    if (fRow > 0) snprintf(text, sizeof text, "%s - %s", autoText, EncodingRowText(fRow));
    else CopyTextBounded(text, autoText, sizeof text);
    c->setRowText(c, ENC_COMBO_ENCODING, 0, text);
    c->select(c, ENC_COMBO_ENCODING, selected < 0 ? 0 : selected);
  }
  if (selected <= 0 && c->hasReturnCode) {
    // RelabelReturnAuto selects row 0, so it is skipped here while the user has a definite line
    // end selected.
    if (c->kind != FDKIND_VISTA && c->selected(c, ENC_COMBO_RETURN) > 0) return;
    int useBits = bits;
    // The row's default line end is used only if none is configured and the kind would really
    // change; otherwise bits of 0 mean the present line ends stay.
    if (!useBits && f != (doc.encode & ENCODE_KIND_MASK) && fRow > 0) useBits = EncodingRowLineEnd(fRow);
    RelabelReturnAuto(fd, c, useBits);
  }
}

// --- reading the choices --------------------------------------------------------------------------

int ReadFileDialogOptions(FileDialogContext* fd, EncodingControls* c, const char* name) {
  FileDialogHost* host = fd->host;
  if (host && host->resolveShortcut && name && name[0]) {
    char target[FD_PATH_BYTES];
    CopyTextBounded(target, name, sizeof target);
    // Both calls have to succeed and the target has to differ from the name. Then the target is
    // typed into the name box and this round ends with 0; HcRetypeName posts a new OK, so the
    // options are read again for the real file.
    if (host->resolveShortcut(host, target, 1) && host->resolveShortcut(host, target, 0) && target[0] &&
        strcmp(target, name) != 0) {
      if (c->retypeName) c->retypeName(c, target);
      return 0;
    }
  }
  if (fd->isChoose) return 1;
  int row = c->selected(c, ENC_COMBO_ENCODING);
  if (row < 0) row = 0;
  int kind = EncodingRowKind(row);
  if (kind < 0) kind = 0;
  FileDialogDocument doc;
  FileDialogGetDocument(fd, &doc);
  int docKind = doc.encode & ENCODE_KIND_MASK;
  if (fd->isSave) {
    int returnRow = c->hasReturnCode ? c->selected(c, ENC_COMBO_RETURN) : 0;
    if (returnRow < 0) returnRow = 0;
    int rememberedBom = 0;
    if (kind != 0) {
      int bits;
      // An explicit row decides first. On the automatic row a document already in this kind keeps
      // its line end: 0xC6 saved as kind 6 stays 0xC6. A kind 1 document saved as kind 6 gets bits
      // 0, which preferLf raises to 0x40, giving 0x46.
      if (returnRow != 0) bits = ReturnRowBits(returnRow);
      else bits = docKind == kind ? (doc.encode & 0xC0) : EncodingRowLineEnd(row);
      if (fd->preferLf && !bits) bits = 0x40;
      fd->encode = MakeEncodeByte(kind, bits);
    } else {
      char ext[64];
      Extension(name ? name : "", ext, sizeof ext);
      uint8_t config = 0;
      int bom = 0;
      ConfigEncodingForExtension(fd, ext, &config, &bom);
      int h = config & ENCODE_KIND_MASK;
      int effective = doc.effectiveKind;
      // No question is needed when nothing is configured or the configured kind is already in
      // effect. Otherwise the encoding would change without the user having picked it, so the user
      // is asked first.
      if (h == 0 || h == effective) {
        h = effective;
      } else {
        char text[400], encodingName[200];
        const EncodingKindInfo* info = EncodingKindInfoOf(h);
        FileDialogString(EncodingNameId(h), encodingName, sizeof encodingName, info ? info->name : "");
        snprintf(text, sizeof text, "Change encoding to setting of each file type.\n\nEncode : %s", encodingName);
        if (IsUnicodeEncodingKind(h) && h != 5 && h != 26 && (bom == 1 || bom == 2))
          strncat(text, bom == 1 ? "\nBOM:ON" : "\nBOM:OFF", sizeof text - strlen(text) - 1);
        if (FileDialogMessage(fd, FileDialogOwnerWindow(fd), text, nullptr, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
          return 0;
        rememberedBom = bom;
      }
      // The first source that has an answer wins: the chosen row, the configured bits, preferLf,
      // then the default of the new kind's row. A kind without a row gives 0 here, because
      // EncodingRowLineEnd accepts -1.
      int bits;
      if (returnRow != 0) bits = ReturnRowBits(returnRow);
      else if (config & 0xC0) bits = config & 0xC0;
      else if (fd->preferLf) bits = 0x40;
      else if (h != docKind) bits = EncodingRowLineEnd(EncodingRowOfKind(h));
      else bits = 0;
      fd->encode = MakeEncodeByte(h, bits);
    }
    int state = c->hasBom ? c->bomState(c) : -1;
    // Three states are needed: 0 for no choice (box missing or disabled), 1 for a mark, 2 for
    // explicitly none. An unticked box thus gives 2, not 0.
    fd->bomChoice = state < 0 ? 0 : (state ? 1 : 2);
    // The mark setting the user just confirmed in the message counts more than the box.
    if (rememberedBom == 1 || rememberedBom == 2) fd->bomChoice = (uint8_t)rememberedBom;
    return 1;
  }
  // When opening, only the kind is passed on and the line-end bits stay 0; kind 0 leaves the
  // decision to detection.
  fd->encode = (uint8_t)kind;
  fd->readOnly = c->kind == FDKIND_VISTA ? 0 : (uint8_t)c->checked(c, IDC_READ_ONLY);
  fd->browseMode = c->kind == FDKIND_VISTA ? 0 : (uint8_t)c->checked(c, IDC_BROWSE_MODE);
  fd->partRequested = 0;
  // The binary tick box comes last on purpose, as it overrides whatever kind the list shows.
  if (c->kind != FDKIND_VISTA && FileDialogUseBinaryMode(fd) && c->checked(c, IDC_BINARY_MODE)) fd->encode = ENC_BINARY;
  return 1;
}

// --- checks before writing -------------------------------------------------------------------------

int CheckEucDrive(FileDialogContext* fd) {
  const SettingsRecord* s = FileDialogSettings(fd);
  if (!s || !s->fields.env.EucDrives[0]) return 1;
  char drive = 0;
  if (fd->path[0] && fd->path[1] == ':') drive = fd->path[0];
  else {
    char cwd[FD_PATH_BYTES] = "";
    GetCurrentDirectoryText(sizeof cwd, cwd);
    if (cwd[1] == ':') drive = cwd[0];
  }
  if (!drive) return 1;
  // Setting bit 0x20 makes a letter lower case, so "D" (0x44) and "d" (0x64) match. The range test
  // in the loop keeps separators and other signs in the setting from matching.
  drive = (char)(drive | 0x20);
  bool listed = false;
  for (const char* p = s->fields.env.EucDrives; *p; p++)
    if ((*p | 0x20) == drive && ((*p | 0x20) >= 'a' && (*p | 0x20) <= 'z')) listed = true;
  // 0x43 is kind 3 with LF. Only this exact byte needs no change: kind 3 with another line end
  // still goes through the question or the replacement.
  if (!listed || fd->encode == 0x43) return 1;
  if (s->fields.env.EucDrivesMsg) {
    int answer = FileDialogMessage(fd, FileDialogOwnerWindow(fd),
                                   "Drive is EUC code drive.\nSave as EUC code?\n\n[Yes] to save as EUC code\n[No] to "
                                   "save as specified encoding",
                                   nullptr, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return 2;
    if (answer == IDYES) fd->encode = 0x43;
    return 1;
  }
  // With the message switched off, the listed drive overrides the chosen encoding without asking.
  fd->encode = 0x43;
  return 1;
}

namespace {

// The UTF-16 units of the internal-text character at p (1 or 0 for a broken one).
int CharUnits(UINT codePage, const char* p, const char* end, WCHAR* u, int* bytes) {
  *bytes = InternalCharBytes(p, end);
  // An escape stands for one UTF-16 unit and must be recognised before the code page sees its
  // bytes, which would otherwise convert as unrelated characters.
  if (*bytes == 4 && static_cast<unsigned char>(*p) == ESCAPE_LEAD && IsEscapeSequence(p)) {
    *u = DecodeEscapeChar(p);
    return 1;
  }
  // Four bytes that aren't a valid escape, and pairs whose first byte is no lead byte in this code
  // page, are cut to one byte, so the scan resumes at the very next byte.
  if (*bytes == 4) *bytes = 1;
  if (*bytes == 2 && !IsDBCSLeadByteEx(codePage ? codePage : CP_ACP, static_cast<unsigned char>(*p))) *bytes = 1;
  // There is room for one unit only, so a character that would need two fails and is reported as
  // 0, which ScanRow skips.
  int n = MultiByteToWideChar(codePage ? codePage : CP_ACP, 0, p, *bytes, u, 1);
  return n > 0 ? 1 : 0;
}

// First byte column at or after from (or the last before `before`, when given) of a
// character the target cannot hold; -1 none.
int ScanRow(UINT sourceCp, UINT targetCp, const char* text, uint32_t length, uint32_t from, int64_t before) {
  // A negative before means a forward search that stops at the first hit. Otherwise the row is
  // read from its start up to before and the last hit is kept, since multi-byte text can't be
  // reliably stepped through backwards.
  const char* end = text + length;
  int last = -1;
  // Into its own code page only an escape can fail, and an escape's lead byte is never
  // part of another character: the row is searched for those alone.
  const bool escapesOnly = sourceCp == targetCp;
  for (const char* p = text; p < end;) {
    if (escapesOnly) {
      p = static_cast<const char*>(memchr(p, ESCAPE_LEAD, static_cast<size_t>(end - p)));
      if (!p) break;
    }
    WCHAR u = 0;
    int bytes = 1;
    int column = (int)(p - text);
    if (before >= 0 && column >= before) break;
    // CharUnits has to come first in this condition because it also sets bytes, the step to the
    // next character. Units below 0x80 are taken as present in every target and are not tested.
    if (CharUnits(sourceCp, p, end, &u, &bytes) && u >= 0x80 && (before >= 0 || (uint32_t)column >= from)) {
      unsigned char out[2];
      int unmappable = 0;
      WideCharToCodePageChecked(targetCp, u, out, &unmappable, 1);
      // Half of a surrogate pair has no code-page form by itself, so it counts as lost whatever
      // the conversion reports.
      if (u >= 0xD800 && u <= 0xDFFF) unmappable = 1;
      if (unmappable) {
        if (before < 0) return column;
        last = column;
      }
    }
    p += bytes;
  }
  return last;
}

}  // namespace

// Finds the next character, or the previous one with backwards, that the target encoding can't
// hold. Returns 1 with its row and byte column, and 0 both when none is found and when the check
// doesn't apply or can't be made. The outputs are written only on 1.
int FindUnconvertibleChar(FileDialogContext* fd, uint8_t encode, uint32_t startRow, uint32_t startColumn,
                          uint32_t* row, uint32_t* column, int backwards) {
  FileDialogDocument doc;
  FileDialogGetDocument(fd, &doc);
  int docKind = doc.encode & ENCODE_KIND_MASK;
  int kind = encode & ENCODE_KIND_MASK;
  // A binary document stays binary whatever was asked for, and the test for Unicode kinds below
  // includes binary, so nothing is searched.
  if (docKind == ENC_BINARY) kind = ENC_BINARY;
  else if (!kind) kind = docKind ? docKind : doc.effectiveKind;
  if (IsUnicodeEncodingKind(kind)) return 0;
  int sourceSet = doc.fontCharset;
  int targetSet = EncodingKindToCharset(kind);
  if (targetSet < 0) return 0;
  // Kinds 1, 3 and 4 share charset 128, so a change between them counts as lossless and the scan
  // is skipped unless the document asks for it.
  if (sourceSet == targetSet && !doc.checkEqualCharset) return 0;
  UINT sourceCp = doc.codePage ? doc.codePage : GetACP();
  UINT targetCp = CharsetToCodePage(targetSet, nullptr);
  if (!targetCp) return 0;
  FileDialogHost* host = fd->host;
  if (!host || !host->rowCount || !host->rowText) return 0;
  uint32_t rows = host->rowCount(host);
  if (!backwards) {
    for (uint32_t r = startRow; r < rows; r++) {
      const char* bytes = nullptr;
      uint32_t length = 0;
      if (!host->rowText(host, r, &bytes, &length) || !bytes) continue;
      // The start column counts only in the start row, and a hit exactly on it is reported. To
      // find the next one, the caller has to start behind the last hit.
      int c = ScanRow(sourceCp, targetCp, bytes, length, r == startRow ? startColumn : 0, -1);
      if (c >= 0) {
        *row = r;
        *column = (uint32_t)c;
        return 1;
      }
    }
    return 0;
  }
  // A signed 64-bit counter lets the loop end below row 0, where an unsigned one would wrap. A
  // start row past the end begins at the last row, and with no rows the counter starts at -1 and
  // the loop doesn't run.
  for (int64_t r = startRow < rows ? startRow : (int64_t)rows - 1; r >= 0; r--) {
    const char* bytes = nullptr;
    uint32_t length = 0;
    if (!host->rowText(host, (uint32_t)r, &bytes, &length) || !bytes) continue;
    // Going backwards the start column itself is excluded: from column 5, only characters starting
    // at 4 or before are found. Earlier rows are searched over their full length.
    int c = ScanRow(sourceCp, targetCp, bytes, length, 0, r == startRow ? (int64_t)startColumn : (int64_t)length);
    if (c >= 0) {
      *row = (uint32_t)r;
      *column = (uint32_t)c;
      return 1;
    }
  }
  return 0;
}

// --- the lost-character dialog ------------------------------------------------------------------

namespace {

struct LostDialogState {
  FileDialogContext* fd;
};

void UpdateLostEnabling(HWND dialog) {
  int other = IsDlgButtonChecked(dialog, IDC_LOST_OTHER_ENCODING) == BST_CHECKED;
  int jump = IsDlgButtonChecked(dialog, IDC_LOST_JUMP) == BST_CHECKED;
  EnableDlgItem(dialog, IDC_LOST_ENCODING_LABEL, other);
  EnableDlgItem(dialog, IDC_LOST_ENCODING, other);
  EnableDlgItem(dialog, IDC_LOST_KEEP_NAME, jump);
}

// Asks what to do about characters that would be lost. It ends with IDYES to save anyway,
// IDC_LOST_OTHER_ENCODING with the new kind in fd->altEncode, IDNO to jump to the character, or
// IDCANCEL. CheckLostCharacters acts on these codes.
INT_PTR CALLBACK LostCharacterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  FileDialogContext* fd = FileDialogFromWindow(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      fd = reinterpret_cast<FileDialogContext*>(lParam);
      FileDialogAttach(dialog, fd);
      DWORD select = 0, encode = 1, keep = 0;
      if (HKEY key = OpenSettingsKey("ConvertEncodeDlg", 0)) {
        select = ReadSettingDword(key, "Select", 0);
        encode = ReadSettingDword(key, "Encode", 1);
        keep = ReadSettingDword(key, "KeepFileName", 0);
        CloseSettingsKey(key);
      }
      SendDlgItemMessageW(dialog, IDC_LOST_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)), 0);
      MessageBeep(MB_ICONWARNING);
      HWND combo = GetDlgItem(dialog, IDC_LOST_ENCODING);
      int chosen = 0;
      // The automatic entry is left out, so a list index is the table row minus 1; the OK branch
      // adds the 1 back.
      for (int row = 1; row < ENCODING_ROWS; row++) {
        ComboBoxAddText(combo, EncodingRowText(row));
        if (EncodingRowKind(row) == (int)encode && !chosen) chosen = row;
      }
      SendMessageW(combo, CB_SETCURSEL, chosen ? chosen - 1 : 0, 0);
      char name[200], text[400];
      const EncodingKindInfo* info = EncodingKindInfoOf(fd->encode & ENCODE_KIND_MASK);
      FileDialogString(EncodingNameId(fd->encode & ENCODE_KIND_MASK), name, sizeof name, info ? info->name : "");
      snprintf(text, sizeof text, "Encoding : %s\nWhen saved, can not resume original character.", name);
      SetDlgItemTextText(dialog, IDC_LOST_NOTE, text);
      int radio = select == 1 ? IDC_LOST_OTHER_ENCODING : select == 2 ? IDC_LOST_JUMP : IDC_LOST_UNIQUE;
      CheckRadioButton(dialog, IDC_LOST_UNIQUE, IDC_LOST_JUMP, radio);
      CheckDlgButton(dialog, IDC_LOST_KEEP_NAME, keep ? BST_CHECKED : BST_UNCHECKED);
      ShowEnableDlgItem(dialog, IDC_LOST_KEEP_NAME, fd->convertFromSaveAs != 0);
      UpdateLostEnabling(dialog);
      // UpdateLostEnabling looks only at the jump button and may enable this box again, so it is
      // hidden after that call. The button handler below disables it again for the same reason.
      if (!fd->convertFromSaveAs) ShowDlgItem(dialog, IDC_LOST_KEEP_NAME, FALSE);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // Messages can arrive before WM_INITDIALOG has attached the context to the window.
      if (!fd) return FALSE;
      if (id >= IDC_LOST_UNIQUE && id <= IDC_LOST_JUMP) {
        UpdateLostEnabling(dialog);
        if (!fd->convertFromSaveAs) EnableDlgItem(dialog, IDC_LOST_KEEP_NAME, FALSE);
        return TRUE;
      }
      if (id == IDOK) {
        int select = IsDlgButtonChecked(dialog, IDC_LOST_OTHER_ENCODING) == BST_CHECKED ? 1
                     : IsDlgButtonChecked(dialog, IDC_LOST_JUMP) == BST_CHECKED ? 2 : 0;
        int row = (int)SendDlgItemMessageW(dialog, IDC_LOST_ENCODING, CB_GETCURSEL, 0, 0) + 1;
        int kind = EncodingRowKind(row);
        // With nothing selected the index -1 becomes row 0, whose kind 0 can't be saved in; kind 1
        // takes its place.
        if (kind <= 0) kind = 1;
        // Tells CheckLostCharacters that keepFileName is an answer given in this dialog, so that
        // it doesn't ask about the name again.
        fd->convertDone = 1;
        fd->keepFileName = IsDlgButtonChecked(dialog, IDC_LOST_KEEP_NAME) == BST_CHECKED;
        if (HKEY key = OpenSettingsKey("ConvertEncodeDlg", 1)) {
          WriteSettingDword(key, "Select", (DWORD)select);
          WriteSettingDword(key, "Encode", (DWORD)kind);
          WriteSettingDword(key, "KeepFileName", fd->keepFileName);
          CloseSettingsKey(key);
        }
        if (select == 1) {
          fd->altEncode = (uint8_t)kind;
          EndDialog(dialog, IDC_LOST_OTHER_ENCODING);
        } else {
          EndDialog(dialog, select == 2 ? IDNO : IDYES);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (id == IDC_LOST_HELP) {
        if (fd->host && fd->host->showHelp) fd->host->showHelp(fd->host, HELP_LOST_CHARACTER);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      FileDialogDetach(dialog);
      return FALSE;
  }
  return FALSE;
}

// The context travels as the dialog parameter on both ways, since LostCharacterProc takes it from
// lParam at WM_INITDIALOG.
INT_PTR RunProgramDialog(FileDialogContext* fd, int id, HWND owner, DLGPROC proc) {
  if (fd->host && fd->host->dialogBox) return fd->host->dialogBox(fd->host, id, owner, proc, reinterpret_cast<LPARAM>(fd));
  return RunModalDialog(ProgramModule, MAKEINTRESOURCEW(id), owner, proc, reinterpret_cast<LPARAM>(fd));
}

}  // namespace

// Checks before writing whether characters would be lost and lets the user decide. Returns 0 to go
// on with the save, 1 when saving is dropped in favour of the character's place in the text, and 2
// when cancelled.
int CheckLostCharacters(FileDialogContext* fd, HWND owner, int fromSaveAs) {
  FileDialogHost* host = fd->host;
  // Another encoding may lose characters as well, so each new choice is checked from the start of
  // the text. The limit of 64 rounds ends in a cancel.
  for (int rounds = 0; rounds < 64; rounds++) {
    uint32_t row = 0, column = 0;
    if (!FindUnconvertibleChar(fd, fd->encode, 0, 0, &row, &column, 0)) return 0;
    // Set before the prompt settings are looked at, so the flag is raised even when the user is
    // never asked.
    if (uint8_t* lost = FileDialog_lostCharacterFlag(host)) *lost = 1;
    const SettingsRecord* s = FileDialogSettings(fd);
    if (s && !s->fields.env.ConvertCharsetPrompt) return 0;
    // Cleared in each round so that an answer from an earlier dialog isn't taken for one from this
    // round.
    fd->convertDone = 0;
    fd->convertFromSaveAs = (uint8_t)fromSaveAs;
    fd->keepFileName = 0;
    FileDialogDocument doc;
    FileDialogGetDocument(fd, &doc);
    int level = host && FileDialog_promptLevel(host) ? (*FileDialog_promptLevel(host) & 15) : 0;
    if (doc.promptSuppress[0] && (doc.promptSuppress[1] || level > 1)) return 0;
    INT_PTR answer;
    if (host && FileDialog_noDialog(host)) {
      char text[FD_PATH_BYTES + 300];
      snprintf(text, sizeof text,
               "%s\n\nMaybe lost character.\nContinue?\n\n[Yes] : Unique character is convert to \"?\" or other "
               "character.\n[No] : Not save.",
               doc.name);
      answer = FileDialogMessage(fd, owner, text, nullptr, MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING);
    } else {
      answer = RunProgramDialog(fd, IDD_LOST_CHARACTER, owner, LostCharacterProc);
    }
    if (answer == IDYES) return 0;
    if (answer == IDC_LOST_OTHER_ENCODING) {
      if ((fd->altEncode & ENCODE_KIND_MASK) != (fd->encode & ENCODE_KIND_MASK)) {
        int kind = fd->altEncode & ENCODE_KIND_MASK;
        // Only the kind changes and the line end stays: 0xC1 with the new kind 6 becomes 0xC6. The
        // mark is turned on for the UTF-16 and UTF-32 kinds and goes back to no choice for the
        // others.
        fd->encode = MakeEncodeByte(kind, fd->encode & 0xC0);
        fd->bomChoice = IsBomKind(kind) ? 1 : 0;
      }
      continue;
    }
    if (answer == IDNO) {
      if (host && host->moveCaret) host->moveCaret(host, row, column);
      if (!fromSaveAs) return 1;
      int keep;
      // The plain message box has no tick box for the name, so the question is asked here when the
      // full dialog didn't supply the answer.
      if (fd->convertDone) keep = fd->keepFileName;
      else
        keep = FileDialogMessage(fd, owner,
                                 "Will close 'Save as' dialog without save process.\nInputted filename and encoding are "
                                 "sure?",
                                 nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES;
      if (!keep) return 1;
      // Nothing is written, but the open document takes over the entered name, kind, line end and
      // mark, so the user can correct the text and then save it with the same choices.
      if (host && host->renameDocument) host->renameDocument(host, fd->path);
      int kind = fd->encode & ENCODE_KIND_MASK;
      if (host && host->runCommand) {
        if (EncodingKindCommand(kind)) host->runCommand(host, EncodingKindCommand(kind));
        int bits = fd->encode & 0xC0;
        if (bits == 0xC0) host->runCommand(host, CMD_RETURN_CRLF);
        else if (bits == 0x80) host->runCommand(host, CMD_RETURN_CR);
        else if (bits == 0x40) host->runCommand(host, CMD_RETURN_LF);
      }
      // A bomChoice of 0 leaves the document's mark as it is; only 1 and 2 are passed on, as on
      // and off.
      if (IsUnicodeEncodingKind(kind) && host && host->setDocumentBom && fd->bomChoice)
        host->setDocumentBom(host, fd->bomChoice == 1);
      return 1;
    }
    // IDCANCEL ends up here, and so does the result of a dialog that couldn't be opened: the save
    // isn't carried out without an answer.
    return 2;
  }
  return 2;
}

// --- a name from the text -----------------------------------------------------------------------

void TextToFileName(UINT codePage, char* out, const char* text, int length, int dropRuns) {
  int used = 0;
  bool pendingRun = false;
  const char* end = text + length;
  for (const char* p = text; p < end;) {
    unsigned char b = static_cast<unsigned char>(*p);
    int bytes = InternalCharBytes(p, end);
    bool keep = false;
    if (bytes == 4 && b == ESCAPE_LEAD && IsEscapeSequence(p)) {
      // An escape doesn't start a run, so the text on both sides of it is joined without an
      // underscore.
      p += 4;
      continue;  // escapes are skipped
    }
    if (bytes == 2 && IsDBCSLeadByteEx(codePage, b)) keep = true;
    else {
      bytes = 1;
      // In code page 932 these single bytes are the half-width katakana, which are valid in names
      // although they lie above ASCII.
      if (codePage == 932 && b >= 0xA1 && b <= 0xDF) keep = true;
      else if (b >= 0x20 && b < 0x7F && !strchr("\\/:*?\"<>|", b)) keep = true;
    }
    if (keep) {
      if (pendingRun && used && !dropRuns) out[used++] = '_';
      pendingRun = false;
      memcpy(out + used, p, bytes);
      used += bytes;
    } else {
      pendingRun = true;
    }
    p += bytes;
  }
  out[used] = 0;
}

void ProposeNameFromText(FileDialogContext* fd, char* out) {
  out[0] = 0;
  FileDialogHost* host = fd->host;
  if (!host || !host->rowCount || !host->rowText) return;
  FileDialogDocument doc;
  FileDialogGetDocument(fd, &doc);
  UINT cp = doc.codePage ? doc.codePage : GetACP();
  uint32_t rows = host->rowCount(host);
  // The first row that yields a name wins; rows that are empty or hold only dropped characters are
  // passed over. If none yields one, out stays empty.
  for (uint32_t r = 0; r < rows; r++) {
    const char* bytes = nullptr;
    uint32_t length = 0;
    if (!host->rowText(host, r, &bytes, &length) || !bytes || !length) continue;
    int n = length > 100 ? 100 : (int)length;
    // One byte less when the cut leaves a lead byte last.
    int k = 0;
    // Counts whole characters up to the limit: with 99 single bytes followed by a double-byte
    // character, n becomes 99 rather than 100.
    while (k < n) {
      int b = InternalCharBytes(bytes + k, bytes + length);
      if (k + b > n) break;
      k += b;
    }
    n = k;
    const SettingsRecord* s = FileDialogSettings(fd);
    char name[260];
    TextToFileName(cp, name, bytes, n, s && s->fields.env.ExEnv2[41]);
    if (!name[0]) continue;
    // The name was built in the document's code page, so it goes through UTF-16 to become internal
    // text. If the conversion fails, the bytes stay as they are.
    if (cp != GetACP()) {
      WCHAR wide[260];
      int units = MultiByteToWideChar(cp, 0, name, -1, wide, 260);
      if (units > 0) WideToInternalN(name, wide, sizeof name);
    }
    CopyTextBounded(out, name, FD_PATH_BYTES);
    return;
  }
}

// --- the hook dialogs' controls ----------------------------------------------------------------

namespace {

struct HookControls {
  FileDialogContext* fd;
  HWND hook, system;
  int nameBox;
};

// The context pointer of the controls refers to this one record, so setting up a second dialog
// redirects the callbacks of the first to the new windows.
HookControls g_hookControls;

HWND ComboOf(EncodingControls* c, int combo) {
  HookControls* h = static_cast<HookControls*>(c->context);
  return GetDlgItem(h->hook, combo == ENC_COMBO_ENCODING ? IDC_ENCODING : IDC_RETURN_CODE);
}

int HcSelected(EncodingControls* c, int combo) { return (int)SendMessageW(ComboOf(c, combo), CB_GETCURSEL, 0, 0); }
void HcSelect(EncodingControls* c, int combo, int row) {
  SendMessageW(ComboOf(c, combo), CB_SETCURSEL, row, 0);
  SetComboMinVisible(ComboOf(c, combo), 30);
}
void HcSetRowText(EncodingControls* c, int combo, int row, const char* text) {
  HWND w = ComboOf(c, combo);
  // A combo box can't change the text of a row, so the row is deleted and inserted again. Deleting
  // the selected row clears the selection, which is why it is saved and restored.
  int selected = (int)SendMessageW(w, CB_GETCURSEL, 0, 0);
  SendMessageW(w, CB_DELETESTRING, row, 0);
  SendMessagePutTextAW(w, CB_INSERTSTRING, row, text);
  SendMessageW(w, CB_SETCURSEL, selected, 0);
}
void HcClear(EncodingControls* c, int combo) {
  SetComboMinVisible(ComboOf(c, combo), 1);
  SendMessageW(ComboOf(c, combo), CB_RESETCONTENT, 0, 0);
}
void HcAddRow(EncodingControls* c, int combo, const char* text) { ComboBoxAddText(ComboOf(c, combo), text); }
int HcBomState(EncodingControls* c) {
  HWND w = GetDlgItem(static_cast<HookControls*>(c->context)->hook, IDC_ADD_BOM);
  // A missing or disabled box gives -1, which ReadFileDialogOptions turns into no choice, as
  // distinct from an unticked box.
  if (!w || !IsWindowEnabled(w)) return -1;
  return SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void HcSetBom(EncodingControls* c, int enabled, int checked) {
  HWND w = GetDlgItem(static_cast<HookControls*>(c->context)->hook, IDC_ADD_BOM);
  if (!w) return;
  EnableWindow(w, enabled);
  SendMessageW(w, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
int HcChecked(EncodingControls* c, int id) {
  HWND w = GetDlgItem(static_cast<HookControls*>(c->context)->hook, id);
  // A tick in a disabled box doesn't count.
  return w && IsWindowEnabled(w) && SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
int HcVisible(EncodingControls* c, int id) {
  HWND w = GetDlgItem(static_cast<HookControls*>(c->context)->hook, id);
  return w && IsWindowVisible(w);
}
void HcEnable(EncodingControls* c, int id, int on) {
  EnableDlgItem(static_cast<HookControls*>(c->context)->hook, id, on);
}
void HcTypedName(EncodingControls* c, char* out, int size) {
  HookControls* h = static_cast<HookControls*>(c->context);
  ReadNameBox(h->system, h->nameBox, out, size);
}
void HcCurrentFilePath(EncodingControls* c, char* out, int size) {
  HookControls* h = static_cast<HookControls*>(c->context);
  out[0] = 0;
  WCHAR path[1040] = L"";
  // This message belongs to the system's dialog, not to the hook window inside it. On failure the
  // result is negative and out stays empty.
  if (SendMessageW(h->system, CDM_GETFILEPATH, 1040, reinterpret_cast<LPARAM>(path)) > 0) WideToInternalN(out, path, size);
}
void HcRetypeName(EncodingControls* c, const char* name) {
  HookControls* h = static_cast<HookControls*>(c->context);
  WriteNameBox(h->system, h->nameBox, name);
  // Posted rather than sent, so the new OK is handled only after the current one has returned and
  // been refused.
  PostMessageW(h->system, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h->system, IDOK)));
}

}  // namespace

void InitHookEncodingControls(EncodingControls* c, FileDialogContext* fd, HWND hookDialog, HWND systemDialog,
                              int nameBoxId, int kind) {
  // One dialog at a time: the state of the controls lives with the process.
  g_hookControls = {fd, hookDialog, systemDialog, nameBoxId};
  memset(c, 0, sizeof *c);
  c->context = &g_hookControls;
  c->kind = kind;
  // The template decides which choices exist: a dialog without the line-end list or the mark box
  // has the flag at 0, and the code above then skips that part.
  c->hasReturnCode = GetDlgItem(hookDialog, IDC_RETURN_CODE) != nullptr;
  c->hasBom = GetDlgItem(hookDialog, IDC_ADD_BOM) != nullptr;
  c->selected = HcSelected;
  c->select = HcSelect;
  c->setRowText = HcSetRowText;
  c->clear = HcClear;
  c->addRow = HcAddRow;
  c->bomState = HcBomState;
  c->setBom = HcSetBom;
  c->checked = HcChecked;
  c->visible = HcVisible;
  c->enable = HcEnable;
  c->typedName = HcTypedName;
  c->currentFilePath = HcCurrentFilePath;
  c->retypeName = HcRetypeName;
}
