// The file-dialog driver: the choice of a generation, the OPENFILENAME description
// (filters, initial folder and name, title, flags, template and hook), the run and the
// turning of its outcome into the context's fields.
#include "files/FileDialog.h"

#include <stdio.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "files/EncodingOptions.h"
#include "files/FileDialogInt.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

// Window property name under which FileDialogAttach stores the context pointer.
// FileDialogFromWindow and FileDialogDetach must use the same name, or window procedures lose
// their context.
const char kPropName[] = "TwFileDialogContext";

// The filter patterns after their last backslash (all of them when there is none).
const char* PatternTail(const char* patterns) {
  // For "C:\src\*.c;*.h" the result is "*.c;*.h". It points into the caller's string, so it lives
  // only as long as that string does.
  const char* last = LastPathSeparator(patterns);
  return last ? last + 1 : patterns;
}

// Appends a zero-terminated string to a list being built; 0 when it does not fit.
bool PutString(char* out, int outSize, int* used, const char* text) {
  // The count includes the terminator, and the test below asks for one byte more. That byte holds
  // the second zero that ends the whole list, so "a" needs three bytes. On failure neither the
  // buffer nor the used count has changed.
  int n = (int)strlen(text) + 1;
  if (*used + n + 1 > outSize) return false;
  memcpy(out + *used, text, n);
  *used += n;
  // Closes the list after every string, so it is well formed at any moment; the next call
  // overwrites this zero with its own text.
  out[*used] = 0;
  return true;
}

// Length of a text in UTF-16 units without the terminator, which the -1 length makes the
// conversion count. A failed conversion yields 0, the same as an empty text.
int WideUnits(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // Escapes count one unit each; the plain conversion counts them as four bytes, which
  // only overestimates.
  return n > 0 ? n - 1 : 0;
}

// Reads the current user's Explorer setting for hiding known file extensions. A missing key, a
// missing value or a value that is not a DWORD all count as "not hidden".
int ShellHidesExtensions() {
  HKEY key;
  DWORD value = 0, size = sizeof value;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  DWORD type = 0;
  if (RegQueryValueExW(key, L"HideFileExt", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    value = 0;
  RegCloseKey(key);
  return value != 0;
}

// Generations 2 to 6 use a hook on every system; 7 and 8 do so only before Vista, where they fall
// back to the old hooked dialog. The same split is repeated in FileDialogFlags, TemplatesOf and
// HookKindOf, so a change here has to be made there too.
int IsHookedGeneration(int generation, int vista) {
  if (generation >= 2 && generation <= 6) return 1;
  return (generation == 7 || generation == 8) && !vista;
}

}  // namespace

// --- host helpers ----------------------------------------------------------------------------

void FileDialogString(int id, char* out, int size, const char* fallback) {
  // The buffer is emptied first, then filled from the string table, and the fallback is used only
  // when nothing was loaded. The size must be at least 1.
  out[0] = 0;
  if (LoadStringA(ProgramModule, id, out, size) <= 0) CopyTextBounded(out, fallback, size);
}

// Fills in defaults before asking the host, so a host without a document callback still gives a
// usable description: an unnamed document in state 1. The name is never null on return, which lets
// callers test name[0] directly.
void FileDialogGetDocument(FileDialogContext* fd, FileDialogDocument* doc) {
  memset(doc, 0, sizeof *doc);
  doc->name = "";
  doc->state = 1;
  doc->encode = 1;
  doc->effectiveKind = 1;
  doc->editable = 1;
  doc->fontCharset = 128;
  if (fd->host && fd->host->document) fd->host->document(fd->host, doc);
  if (!doc->name) doc->name = "";
}

int FileDialogMessage(FileDialogContext* fd, HWND owner, const char* text, const char* caption, UINT flags) {
  // The host's message box gets the caption as it came, even null; the program title is loaded
  // only for the plain message box below.
  if (fd->host && fd->host->messageBox) return fd->host->messageBox(fd->host, owner, text, caption, flags);
  char title[200];
  if (!caption) {
    FileDialogString(IDS_PROGRAM_TITLE, title, sizeof title);
    caption = title;
  }
  return MessageBoxText(owner, text, caption, flags);
}

// A host value of 0 or more overrides detection; a negative one means the system is asked. The low
// byte of GetVersion is the major version, and Vista is 6.
int FileDialogVistaOrLater(const FileDialogContext* fd) {
  if (fd->host && fd->host->vistaOrLater >= 0) return fd->host->vistaOrLater;
  DWORD version = GetVersion();
  return (version & 0xFF) >= 6;
}

// An explicitly set owner wins. Otherwise the last active popup of the host's top window is taken,
// so the dialog appears above a box that is already open over the main window.
HWND FileDialogOwnerWindow(FileDialogContext* fd) {
  if (fd->owner) return fd->owner;
  if (fd->host && FileDialog_topWindow(fd->host)) return GetLastActivePopup(FileDialog_topWindow(fd->host));
  return nullptr;
}

// Returns 0 both when the change fails and when the host names no folder. A caller that wants to
// report a failure has to check the folder itself, as the end of RunFileDialog does.
int FileDialogRestoreCurrentDirectory(FileDialogContext* fd) {
  if (!fd->host || !fd->host->currentDirectory || !fd->host->currentDirectory[0]) return 0;
  return SetCurrentDirectoryText(fd->host->currentDirectory) ? 1 : 0;
}

UINT FileDialogPrivateMessage() {
  static UINT message;
  // Registering the same string gives the same message number throughout the session, so caching
  // it is only a saving. A failed registration returns 0 and is tried again on the next call.
  if (!message) message = RegisterWindowMessageW(L"TarnwickPrivate");
  return message;
}

// Imitates a click on Cancel. The message is posted, not sent, so the handler that calls this
// finishes before the dialog starts to close.
void PostCancel(HWND dialog) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

// Null when there is no host or it has no settings. Callers must then pick their own default, such
// as generation 5 in OpenDialogType.
const SettingsRecord* FileDialogSettings(const FileDialogContext* fd) {
  if (!fd->host || !fd->host->settings) return nullptr;
  return &fd->host->settings->live;
}

int FileDialogUseBinaryMode(const FileDialogContext* fd) {
  const SettingsRecord* s = FileDialogSettings(fd);
  return s && s->fields.env.UseBinaryMode;
}

// Yields the extension with its dot, or an empty string for a URL, a name without a dot or one
// ending in a dot. "C:\v1.2\archive.tar.gz" gives ".gz": the search starts after the last
// separator, so dots in folder names don't count, and the last dot wins.
void FileDialogDocumentExtension(FileDialogContext* fd, char* out, int size) {
  FileDialogDocument doc;
  FileDialogGetDocument(fd, &doc);
  out[0] = 0;
  if (IsUrl(doc.name)) return;
  const char* name = doc.name;
  const char* sep = LastPathSeparator(name);
  if (sep) name = sep + 1;
  const char* dot = nullptr;
  // Steps by whole characters, so the second byte of a double-byte character is not taken for a
  // dot.
  for (const char* p = name; *p; p += InternalCharBytes(p, p + strlen(p)))
    if (*p == '.') dot = p;
  if (dot && dot[1]) CopyTextBounded(out, dot, size);
}

// The window only borrows the context: the property holds a bare pointer, and FileDialogDetach
// removes the property without freeing anything.
void FileDialogAttach(HWND window, FileDialogContext* fd) { SetPropA(window, kPropName, fd); }

FileDialogContext* FileDialogFromWindow(HWND window) {
  return static_cast<FileDialogContext*>(GetPropA(window, kPropName));
}

void FileDialogDetach(HWND window) { RemovePropA(window, kPropName); }

void FileDialogBeep(FileDialogContext* fd) {
  if (fd->host && fd->host->errorBeep) fd->host->errorBeep(fd->host);
  else MessageBeep(MB_OK);
}

int FileDialogFileExists(const char* path) {
  DWORD a = GetFileAttributesText(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

int FileDialogFolderExists(const char* path) {
  DWORD a = GetFileAttributesText(path);
  // The first test matters: INVALID_FILE_ATTRIBUTES has every bit set, so without it a missing
  // path would pass as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Generation 5 is the default without settings and also replaces stored values above 8.
int OpenDialogType(const FileDialogContext* fd) {
  const SettingsRecord* s = FileDialogSettings(fd);
  int kind = s ? s->fields.env.OpenDlgKind : 5;
  if (kind > 8) kind = 5;
  return kind;
}

// Clears what an earlier open left behind. This includes partOfFile, which is why
// RunCommandFileDialog saves that field before the call and puts it back afterwards.
void ResetOpenOptions(FileDialogContext* fd) {
  fd->readOnly = fd->browseMode = fd->urlMode = fd->encode = 0;
  fd->partRequested = fd->partOpen = 0;
  fd->partFlags = 0;
  fd->partStart = fd->partLength = 0;
  fd->partOfFile = 0;
}

// Generation 0 sends every command to the single-file dialog. Generation 1 sends the two open
// commands to the multiple one and the rest to the single one. The choose modes are neither kind
// of command, so they go to the driver whatever the generation.
int FileDialogRouteFor(int generation, int mode) {
  bool openCommand = mode == FDMODE_OPEN || mode == FDMODE_CLOSEOPEN;
  bool otherCommand = mode == FDMODE_SAVEAS || mode == FDMODE_APPENDSAVE || mode == FDMODE_INSERT;
  if (openCommand && generation == 1) return FDROUTE_OWN_MULTI;
  if ((openCommand || otherCommand) && (generation == 0 || (otherCommand && generation == 1)))
    return FDROUTE_OWN_SINGLE;
  return FDROUTE_DRIVER;
}

// Append-save shares the save request here, but RunFileDialog looks at the mode as well and shows
// it as an open dialog.
int FileDialogRequestFor(int mode) {
  switch (mode) {
    case FDMODE_INSERT: return FDREQ_INSERT;
    case FDMODE_CLOSEOPEN: return FDREQ_CLOSEOPEN;
    case FDMODE_SAVEAS:
    case FDMODE_APPENDSAVE: return FDREQ_SAVE;
    default: return FDREQ_OPEN;
  }
}

int RunCommandFileDialog(FileDialogContext* fd, int mode) {
  if (mode == FDMODE_OPEN || mode == FDMODE_CLOSEOPEN) {
    // The part-of-file form is the command's (File > Open part of file): it outlives the reset.
    const uint32_t partForm = fd->partOfFile;
    ResetOpenOptions(fd);
    // Only a plain open keeps the part-of-file form; close-and-open drops it.
    fd->partOfFile = mode == FDMODE_OPEN ? partForm : 0;
  }
  fd->mode = static_cast<uint32_t>(mode);
  switch (FileDialogRouteFor(OpenDialogType(fd), mode)) {
    case FDROUTE_OWN_MULTI: return OldMultiOpenDialog(fd);
    case FDROUTE_OWN_SINGLE: return OldOpenDialog(fd);
    default: return RunFileDialog(fd, FileDialogRequestFor(mode));
  }
}

// --- filters ----------------------------------------------------------------------------------

int AppendExtensionToPattern(char* pattern, const char* extension) {
  if (!extension || extension[0] != '.') return 0;
  int pl = (int)strlen(pattern), el = (int)strlen(extension);
  // Leaves well over the three extra bytes needed for the semicolon, the star and the terminator;
  // pattern and extension together may reach 242 bytes.
  if (pl + el + 2 + 16 > 260) return 0;
  // A list ending in "*.*" already shows every file, so an addition would change nothing.
  if (pl >= 3 && strcmp(pattern + pl - 3, "*.*") == 0) return 0;
  char lower[300], star[64];
  CopyTextBounded(lower, pattern, sizeof lower);
  LowerCaseText(lower);
  snprintf(star, sizeof star, "*%s", extension);
  LowerCaseText(star);
  if (DbcsStrStr(lower, star) || strstr(lower, "*.*;")) return 0;
  // The semicolon overwrites the terminator; the print below starts right after it and terminates
  // the text again.
  if (pl > 0 && pattern[pl - 1] != ';') pattern[pl++] = ';';
  snprintf(pattern + pl, 260 - pl, "*%s", extension);
  return 1;
}

// Builds pairs of name and pattern, ended by an empty string as lpstrFilter requires: first the
// table's open rows, then one entry for the user's own patterns. A choose dialog gets the last
// entry alone. Returns 0 when the buffer is too small.
int BuildOpenFilterList(const FilterListInput* in, char* out, int outSize, int* selected) {
  int used = 0;
  out[0] = out[1] = 0;
  const FilterRow* rows = static_cast<const FilterRow*>(in->rows);
  int count = 0;
  if (!in->choose && rows) {
    for (int i = 0; i < in->openRows; i++) {
      if (!PutString(out, outSize, &used, rows[i].name) || !PutString(out, outSize, &used, rows[i].wildcards)) return 0;
      count++;
    }
  }
  *selected = in->choose ? 0 : count + 1;
  char description[400], pattern[260];
  FileDialogString(IDS_USER_FILES, description, 200);
  const char* tail = PatternTail(in->patterns ? in->patterns : "");
  if (in->vistaType || in->choose) {
    char part[254];   // 253 bytes of text
    CopyTextBounded(part, tail, sizeof part);
    size_t n = strlen(description);
    snprintf(description + n, sizeof description - n, "(%s)", part);
  }
  // The Vista dialog gets the bare patterns, the others the text with its folder part. The bound
  // of 254 leaves at most 253 bytes of text in the 260-byte buffer that AppendExtensionToPattern
  // expects.
  CopyTextBounded(pattern, in->vistaType ? tail : (in->patterns ? in->patterns : ""), 254);
  if (in->appendExt) AppendExtensionToPattern(pattern, in->docExt);
  if (!PutString(out, outSize, &used, description) || !PutString(out, outSize, &used, pattern)) return 0;
  return 1;
}

// Lists the table's save rows and selects the first whose extension matches the document's,
// ignoring case. A document without an extension selects the ".txt" row. If nothing is selected,
// an entry for the extension is added at the end.
int BuildSaveFilterList(const FilterListInput* in, char* out, int outSize, int* selected) {
  int used = 0;
  out[0] = out[1] = 0;
  const FilterRow* rows = static_cast<const FilterRow*>(in->rows);
  const char* ext = in->docExt ? in->docExt : "";
  *selected = 0;
  for (int i = 0; rows && i < in->saveRows; i++) {
    // The table keeps the open rows first, so the save rows start at index openRows.
    const FilterRow* r = rows + in->openRows + i;
    if (!PutString(out, outSize, &used, r->name) || !PutString(out, outSize, &used, r->wildcards)) return 0;
    if (!*selected && ext[0] && CompareNoCase(r->extension, ext) == 0) *selected = i + 1;
  }
  if (!*selected && !ext[0])
    for (int i = 0; rows && i < in->saveRows; i++)
      if (CompareNoCase(rows[in->openRows + i].extension, ".txt") == 0) {
        *selected = i + 1;
        break;
      }
  if (!*selected) {
    // Example: three save rows and the extension ".log", which none of them has, give a fourth
    // entry with the pattern "*.log", and index 4 is selected.
    const char* e = ext[0] ? ext : ".txt";
    char description[300], pattern[64];
    FileDialogString(IDS_OTHER_FILTER, description, 200);
    size_t n = strlen(description);
    snprintf(description + n, sizeof description - n, "%s)", e);
    snprintf(pattern, sizeof pattern, "*%s", e);
    if (!PutString(out, outSize, &used, description) || !PutString(out, outSize, &used, pattern)) return 0;
    *selected = in->saveRows + 1;
  }
  return 1;
}

// --- the multiple-selection list ---------------------------------------------------------------

int BuildQuotedList(const char* returned, char* out, int outSize) {
  const char* folder = returned;
  int folderUnits = WideUnits(folder);
  int used = 0;
  out[0] = 0;
  for (const char* name = folder + strlen(folder) + 1; *name; name += strlen(name) + 1) {
    int nameBytes = (int)strlen(name);
    // Folder and name are checked together, because it is the joined path that must stay within
    // the system's limit. One name that is too long rejects the whole selection.
    if (folderUnits + WideUnits(name) >= 257) return 0;
    // Two quotes, plus a semicolon before every name but the first. The test below also keeps a
    // byte for the terminator.
    int need = nameBytes + 2 + (used ? 1 : 0);
    if (used + need >= 16381 || used + need >= outSize) return 0;
    if (used) out[used++] = ';';
    out[used++] = '"';
    memcpy(out + used, name, nameBytes);
    used += nameBytes;
    out[used++] = '"';
    out[used] = 0;
  }
  return 1;
}

// --- flags ------------------------------------------------------------------------------------------

DWORD FileDialogFlags(int generation, const FileDialogContext* fd, int vista, uint32_t trouble, int recentDocs,
                      int hasTemplate) {
  DWORD flags = 0;
  bool openMode = fd->mode == FDMODE_OPEN;
  if (generation == 3 || generation == 4) {
    flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    // Only generations 4, 6 and, from Vista on, 8 allow several files, and only for the plain open
    // command. Close-and-open, insert and the choose modes stay single.
    if (generation == 4 && openMode) flags |= OFN_ALLOWMULTISELECT;
  } else if (generation == 5 || generation == 6) {
    flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK;
    if (generation == 6 && openMode) flags |= OFN_ALLOWMULTISELECT;
  } else if ((generation == 7 || generation == 8) && vista) {
    if (generation == 8 && openMode) flags |= OFN_ALLOWMULTISELECT;
  } else {
    // Without OFN_EXPLORER the system shows the old-style dialog. Generations 7 and 8 also land
    // here before Vista.
    flags = OFN_ENABLEHOOK;
  }
  // Bit 2 of the host's trouble flags switches the hook off for every generation. RunFileDialog
  // therefore tests the resulting flag before it sets lpfnHook.
  if (trouble & 2) flags &= ~OFN_ENABLEHOOK;
  if (!fd->isChoose && hasTemplate) flags |= OFN_ENABLETEMPLATE;
  if (!recentDocs) flags |= OFN_DONTADDTORECENT;
  // For open commands a chosen shortcut is returned as the .lnk file itself, not as its target.
  if (!fd->isSave && !fd->isChoose) flags |= OFN_NODEREFERENCELINKS;
  return flags;
}

// --- the driver -----------------------------------------------------------------------------------

namespace {

// Template ids and hook for one dialog style. A null hook means the style has no template either,
// and RunFileDialog then leaves the template id at 0.
struct DialogTemplates {
  int open, openNet, save;
  LPOFNHOOKPROC hook;
};

DialogTemplates TemplatesOf(int generation, int vista) {
  if (generation == 3 || generation == 4) return {IDD_EXPLORER_OPEN, IDD_EXPLORER_OPEN_NET, IDD_EXPLORER_SAVE, ExplorerHook};
  if (generation == 5 || generation == 6) return {IDD_SIZING_OPEN, IDD_SIZING_OPEN_NET, IDD_SIZING_SAVE, Win2000Hook};
  if ((generation == 7 || generation == 8) && vista) return {0, 0, 0, nullptr};
  return {IDD_OLD_OPEN, IDD_OLD_OPEN, IDD_OLD_SAVE, Win31Hook};
}

int HookKindOf(int generation, int vista) {
  if (generation == 3 || generation == 4) return FDKIND_EXPLORER;
  if (generation == 5 || generation == 6) return FDKIND_WIN2000;
  if ((generation == 7 || generation == 8) && vista) return FDKIND_VISTA;
  return FDKIND_WIN31;
}

void ShowDialogError(FileDialogContext* fd, HWND owner) {
  // Code 0 means the user simply cancelled, and nothing is shown. The two name errors have their
  // own texts; any other code appears as a number.
  DWORD error = GetFileDialogError();
  char text[200];
  if (error == FNERR_INVALIDFILENAME) {
    if (fd->host && FileDialog_macroRunning(fd->host) && *FileDialog_macroRunning(fd->host)) FileDialogMessage(fd, owner, "Invalid file name.", nullptr, MB_OK);
    else {
      FileDialogString(IDS_INVALID_FILENAME, text, sizeof text);
      FileDialogMessage(fd, owner, text, nullptr, MB_OK);
    }
  } else if (error == FNERR_BUFFERTOOSMALL) {
    FileDialogString(IDS_NAME_TOO_LONG, text, sizeof text);
    FileDialogMessage(fd, owner, text, nullptr, MB_OK);
  } else if (error) {
    snprintf(text, sizeof text, "CommDlgExtendedError 0x%x", (unsigned)error);
    FileDialogMessage(fd, owner, text, nullptr, MB_OK);
  }
}

int DocumentHasNameOrState(const FileDialogDocument& doc) {
  return doc.name[0] || (doc.state >= 2 && doc.state <= 4);
}

}  // namespace

// Runs one dialog from settings to result. On a choice the name is in path, or in multiList with
// path empty when a list is too long for path. FDRESULT_CANCELLED also covers failed allocation
// and a selection that could not be turned into a list.
int RunFileDialog(FileDialogContext* fd, int request) {
  FileDialogHost* host = fd->host;
  if (host && host->showHiddenCursor) host->showHiddenCursor(host);
  fd->listViewReady = 0;
  // Must be read before path is overwritten with a pattern or the document's name further down.
  int pathIsUrl = IsUrl(fd->path);
  int vista = FileDialogVistaOrLater(fd);
  int generation = OpenDialogType(fd);
  int vistaType = (generation == 7 || generation == 8) && vista;
  fd->generation = generation;
  fd->hookKind = HookKindOf(generation, vista);

  // Append-save arrives as a save request but picks an existing file, so it counts as open.
  // Choosing a file to save arrives as FDREQ_OPEN and is recognised by its mode alone.
  fd->isSave = (request == FDREQ_SAVE && fd->mode != FDMODE_APPENDSAVE) || fd->mode == FDMODE_CHOOSESAVE;
  fd->isCloseAndOpen = request == FDREQ_CLOSEOPEN;
  fd->isChoose = fd->mode == FDMODE_CHOOSEOPEN || fd->mode == FDMODE_CHOOSESAVE;
  fd->lastKind = fd->lastReturn = fd->lastBom = 255;

  const SettingsRecord* settings = FileDialogSettings(fd);
  const EnvFields* env = settings ? &settings->fields.env : nullptr;
  FileDialogDocument doc;
  FileDialogGetDocument(fd, &doc);
  char docExt[64];
  FileDialogDocumentExtension(fd, docExt, sizeof docExt);
  const char* patterns = FileDialogPatterns(fd) ? FileDialogPatterns(fd) : "*.*";

  int openRows = settings ? settings->openSpecNum : 0, saveRows = settings ? settings->saveasSpecNum : 0;
  // Without a row table both counts must be 0, or the added save entry would get an index beyond
  // the list.
  if (!settings || !settings->filterRows) openRows = saveRows = 0;
  // The patterns can appear twice, in the description and as the filter itself. With "*.*" and
  // four rows this gives 6 + 928 + 360 = 1294 bytes.
  int filterSize = 2 * (int)strlen(patterns) + 232 * (fd->isSave ? saveRows : openRows) + 360;
  char* filter = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, (uint32_t)filterSize));
  if (!filter) return FDRESULT_CANCELLED;

  OPENFILENAMEA record;
  memset(&record, 0, sizeof record);
  HWND owner = FileDialogOwnerWindow(fd);
  record.hwndOwner = owner;
  // On 64-bit Windows 136 bytes end after lpTemplateName, while 152 also cover pvReserved,
  // dwReserved and FlagsEx. The size tells the system which form of the record it has been given.
  record.lStructSize = (generation == 5 || generation == 6) ? 152 : 136;
  record.hInstance = ProgramModule;
  // Hands the context to the hook procedure, which can reach this record when the dialog is
  // initialised.
  record.lCustData = reinterpret_cast<LPARAM>(fd);
  fd->activeDialog = nullptr;

  // Initialised by position, so the order must follow the fields of FilterListInput. The last
  // value, whether to append the document's extension, is off for choose dialogs and URLs.
  FilterListInput in = {settings ? settings->filterRows : nullptr, openRows, saveRows, patterns, docExt, vistaType,
                        (int)fd->isChoose, !fd->noExtInFilter && !fd->isChoose && !pathIsUrl};
  int selected = 0;
  if (!fd->isSave || fd->isChoose) BuildOpenFilterList(&in, filter, filterSize, &selected);
  else BuildSaveFilterList(&in, filter, filterSize, &selected);
  record.lpstrFilter = filter;
  record.nFilterIndex = (DWORD)selected;

  // The initial name.
  if (fd->mode == FDMODE_SAVEAS) {
    if (doc.state == 4) CopyTextBounded(fd->path, "*.*", FD_PATH_BYTES);
    else CopyTextBounded(fd->path, doc.name, FD_PATH_BYTES);
    // Byte 40 of "ExEnv2" is held inverted: 1 while the stored switch is 0, the default.
    if (!fd->path[0] && (!env || env->ExEnv2[40])) ProposeNameFromText(fd, fd->path);
  } else if (fd->mode == FDMODE_CHOOSESAVE) {
    fd->path[0] = 0;
  } else {
    // An open dialog starts with the pattern in its name field, so the list shows the matching
    // files at once.
    char pattern[260];
    CopyTextBounded(pattern, patterns, 254);
    if (in.appendExt) AppendExtensionToPattern(pattern, docExt);
    CopyTextBounded(fd->path, pattern, FD_PATH_BYTES);
  }
  // Generation 2 proposes the last settings file relative to the current folder, or keeps the name
  // set above if there is none. The other generations start empty.
  if (fd->isChoose && fd->offerEdit) {
    if (generation == 2 && host && FileDialog_lastSettingsFile(host))
      CopyTextBounded(fd->path, MakeRelativeToCurrentDir(FileDialog_lastSettingsFile(host)), FD_PATH_BYTES);
    else if (generation != 2)
      fd->path[0] = 0;
  }

  DialogTemplates templates = TemplatesOf(generation, vista);
  int templateId = 0;
  if (templates.hook) {
    if (fd->isSave) templateId = templates.save;
    else if (env && env->UseTwnetex && env->TwnetexDetail[1] && !fd->partOfFile && host && host->netExAvailable &&
             host->netExAvailable(host))
      templateId = templates.openNet;
    else templateId = templates.open;
  }
  // Limit for a name written to path. The multiple-selection branch raises it when it switches to
  // its larger buffer.
  record.nMaxFile = 1024;
  record.Flags = FileDialogFlags(generation, fd, vista, host ? host->troubleFlags : 0, env ? env->RecentDocs : 1,
                                 templateId != 0);
  if (record.Flags & OFN_ENABLEHOOK) record.lpfnHook = templates.hook;
  if (record.Flags & OFN_ENABLETEMPLATE) record.lpTemplateName = MAKEINTRESOURCEA(templateId);

  // The title.
  char title[300] = "";
  if (request == FDREQ_CLOSEOPEN) FileDialogString(IDS_CLOSE_OPEN_TITLE, title, sizeof title);
  else if (request == FDREQ_INSERT) FileDialogString(IDS_INSERT_TITLE, title, sizeof title);
  else if (fd->isChoose) {
    if (fd->title) CopyTextBounded(title, fd->title, sizeof title);
    else FileDialogString(IDS_BROWSE, title, sizeof title);
  } else if (fd->mode == FDMODE_APPENDSAVE) FileDialogString(IDS_APPEND_SAVE_TITLE, title, sizeof title);
  else if (fd->mode == FDMODE_SAVEAS) FileDialogString(IDS_SAVE_AS_TITLE, title, sizeof title);
  // Replaces whatever was chosen above. If the title stays empty, as for a plain open, lpstrTitle
  // stays null and the system shows its own title.
  if (!fd->isSave && fd->partOfFile) CopyTextBounded(title, "Open part of file", sizeof title);
  if (title[0]) record.lpstrTitle = title;

  // The initial folder.
  char folder[FD_PATH_BYTES] = "";
  SetHandedOverFolder("");
  // For a document on a network share its folder becomes current and is handed over. The branches
  // below may clear that again and settle the folder that is finally used.
  if (doc.name[0] == '\\' && doc.name[1] == '\\') {
    char name[FD_PATH_BYTES];
    SplitDirAndName(doc.name, folder, name);
    RemoveTrailingBackslashKeepRoot(folder);
    SetCurrentDirectoryText(folder);
    SetHandedOverFolder(folder);
  }
  if (fd->isChoose) {
    GetCurrentDirectoryText(sizeof folder, folder);
  } else if (doc.state != 4 || strchr(fd->path, '*')) {
    // Splits the initial name into folder and file. "C:\src\a.c" gives the folder "C:\src" and the
    // name "a.c"; "*.c" with the host's folder "C:\work" gives "C:\work" and "*.c".
    SetHandedOverFolder("");
    CopyTextBounded(folder, host && host->currentDirectory ? host->currentDirectory : "", sizeof folder);
    if (fd->path[0] && !IsUrl(fd->path)) {
      char full[FD_PATH_BYTES], *part = nullptr;
      // GetFullPathName resolves relative names against the process's current folder, so the
      // host's folder has to be set first.
      if (folder[0]) SetCurrentDirectoryText(folder);
      if (GetFullPathNameText(fd->path, sizeof full, full, &part) && part && part > full) {
        char name[FD_PATH_BYTES];
        // The file part points into the full path, so it is copied out before the path is cut at
        // that spot.
        CopyTextBounded(name, part, sizeof name);
        *part = 0;
        RemoveTrailingBackslashKeepRoot(full);
        CopyTextBounded(folder, full, sizeof folder);
        CopyTextBounded(fd->path, name, FD_PATH_BYTES);
      }
    }
  } else {
    CopyTextBounded(folder, host && host->currentDirectory ? host->currentDirectory : "", sizeof folder);
  }
  if (folder[0]) record.lpstrInitialDir = folder;

  // Cleared before the dialog runs, so a value found afterwards was set during the run. The end of
  // this function relies on that to tell a URL from a real cancel.
  fd->urlMode = 0;
  int hooked = IsHookedGeneration(generation, vista) && (record.Flags & OFN_ENABLEHOOK);
  if (fd->isChoose && fd->offerEdit && hooked) record.Flags |= OFN_SHOWHELP;
  if (vista && !fd->isSave && !vistaType && ShellHidesExtensions()) record.Flags |= OFN_FILEMUSTEXIST;
  // Choosing a file must not move the program's current folder. The flag has no effect on open
  // dialogs, so the folder is also restored explicitly after the dialog.
  if (fd->isChoose) record.Flags |= OFN_NOCHANGEDIR;
  int imeSaved = 0;
  if (host && !host->noImeSave && host->saveIme) {
    host->saveIme(host);
    // Remembered so that the IME state is restored only if it was saved here.
    imeSaved = 1;
  }
  record.Flags |= OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;

  BOOL ok;
  int multi = (record.Flags & OFN_ALLOWMULTISELECT) != 0;
  char extension[64] = "";
  if (fd->isSave) {
    record.lpstrFile = fd->path;
    if (vistaType) {
      if (docExt[0]) {
        // As the document's name spells it.
        size_t nl = strlen(doc.name), el = strlen(docExt);
        const char* spelled = nl >= el && CompareNoCase(doc.name + nl - el, docExt) == 0 ? doc.name + nl - el : docExt;
        // lpstrDefExt takes the extension without its dot, so ".txt" is passed as "txt".
        CopyTextBounded(extension, spelled + 1, sizeof extension);
      } else {
        CopyTextBounded(extension, "txt", sizeof extension);
      }
      record.Flags |= OFN_OVERWRITEPROMPT;
      // A choose dialog uses the caller's extension or none, never the document's taken above.
      if (fd->isChoose) CopyTextBounded(extension, fd->defaultExt ? fd->defaultExt : "", sizeof extension);
      record.lpstrDefExt = extension[0] ? extension : nullptr;
      ok = VistaSaveDialog(fd, &record, (int)fd->isChoose);
    } else {
      if (fd->isChoose && fd->defaultExt) record.lpstrDefExt = fd->defaultExt;
      ok = RunCommonFileDialog(fd, &record, 1, env && env->ExplorerMossgate[1], &fd->addinUsed);
    }
  } else {
    if (fd->mode == FDMODE_INSERT || fd->mode == FDMODE_APPENDSAVE || fd->mode == FDMODE_CHOOSEOPEN)
      record.Flags |= OFN_FILEMUSTEXIST;
    if (fd->isChoose && fd->defaultExt) record.lpstrDefExt = fd->defaultExt;
    record.lpstrFile = fd->path;
    // Several names need more room than path has, so the context's multiList is used, allocated on
    // first need. If that fails, the dialog still runs but allows a single file only.
    if (multi) {
      if (!fd->multiList) fd->multiList = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, FD_MULTI_LIST_BYTES));
      if (fd->multiList) {
        CopyTextBounded(fd->multiList, fd->path, FD_MULTI_LIST_BYTES);
        record.lpstrFile = fd->multiList;
        record.nMaxFile = 16368;
      } else {
        record.Flags &= ~OFN_ALLOWMULTISELECT;
        multi = 0;
      }
    }
    if (vistaType) {
      // Offering to create a file makes sense only where missing files are accepted.
      if (!(record.Flags & OFN_FILEMUSTEXIST) && (ShellHidesExtensions() || (env && env->NewFilePrompt[0])))
        record.Flags |= OFN_CREATEPROMPT;
      ok = VistaOpenDialog(fd, &record, (int)fd->isChoose, 0);
    } else {
      ok = RunCommonFileDialog(fd, &record, 0, env && env->ExplorerMossgate[1], &fd->addinUsed);
    }
    if (fd->partOfFile) fd->partRequested = fd->partOpen = 1;
  }

  if (host && host->cancelPreRead) host->cancelPreRead(host);
  // Rejects a name the dialog accepted but that leaves no room within MAX_PATH. For a multiple
  // selection this measures only the first string, the folder; BuildQuotedList checks the names.
  if (ok && WideUnits(record.lpstrFile) >= 259) {
    FileDialogMessage(fd, owner, "Too long file name or folder name.", nullptr, MB_OK);
    ok = 0;
  }
  if (!ok) ShowDialogError(fd, owner);
  TW_FREE(filter);
  if (imeSaved && host->restoreIme) host->restoreIme(host);

  if (ok) {
    int listMade = 0, listFailed = 0;
    if (multi) {
      const char* first = record.lpstrFile;
      // A drive root such as "C:\" counts as a folder by its form alone, even if its attributes
      // can't be read. Or-ing with 0x20 folds the letter to lower case.
      int isFolder = FileDialogFolderExists(first) ||
                     (((first[0] | 0x20) >= 'a' && (first[0] | 0x20) <= 'z') && first[1] == ':' && first[2] == '\\' && !first[3]);
      // Several files come back as a folder followed by names. One file comes back as a full path
      // with nothing after it and needs no list.
      if (isFolder && first[strlen(first) + 1]) {
        char* list = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, FD_MULTI_LIST_BYTES));
        if (!list || !BuildQuotedList(first, list, FD_MULTI_LIST_BYTES)) {
          char text[200];
          FileDialogString(IDS_NAME_TOO_LONG, text, sizeof text);
          FileDialogMessage(fd, owner, text, nullptr, MB_OK);
          listFailed = 1;
        } else {
          // The list holds bare names, so their folder becomes current, and the restore below is
          // skipped when a list was made.
          SetCurrentDirectoryText(first);
          memcpy(record.lpstrFile, list, FD_MULTI_LIST_BYTES);
          listMade = 1;
        }
        TW_FREE(list);
      }
    }
    if (fd->isChoose) {
      FileDialogRestoreCurrentDirectory(fd);
    } else if (DocumentHasNameOrState(doc)) {
      if (!listMade) FileDialogRestoreCurrentDirectory(fd);
    } else if (host && host->currentDirectory) {
      // An untitled document in no special state has no folder of its own, so the host adopts the
      // one the dialog ended in. With a named document the host's folder is put back instead.
      GetCurrentDirectoryText(FD_PATH_BYTES, host->currentDirectory);
    }
    fd->activeDialog = nullptr;
    if (listFailed) {
      fd->path[0] = 0;
      fd->multiList = static_cast<char*>(TW_FREE(fd->multiList));
      return FDRESULT_CANCELLED;
    }
    if (multi && record.lpstrFile == fd->multiList) {
      // A list that fits goes to path and the large buffer is released. A longer one stays in
      // multiList with path empty, so the caller must look there and later release it.
      if (strlen(fd->multiList) <= 1038) {
        CopyTextBounded(fd->path, fd->multiList, FD_PATH_BYTES);
        fd->multiList = static_cast<char*>(TW_FREE(fd->multiList));
      } else {
        fd->path[0] = 0;
      }
    }
    return FDRESULT_CHOSEN;
  }

  fd->multiList = static_cast<char*>(TW_FREE(fd->multiList));
  // The dialog was closed as cancelled, but a URL was given during the run, so path is kept and
  // the result is a choice. Encoding, read-only and browse options survive only for FTP addresses.
  if (fd->urlMode) {
    if (!IsFtpUrl(fd->path)) fd->encode = fd->readOnly = fd->browseMode = 0;
    fd->partRequested = 0;
    fd->bomChoice = 0;
    fd->activeDialog = nullptr;
    return FDRESULT_CHOSEN;
  }
  fd->path[0] = 0;
  fd->encode = 0;
  // Reports only a real failure: the host names a folder, yet it could not be made current again.
  if (!FileDialogRestoreCurrentDirectory(fd) && host && host->currentDirectory && host->currentDirectory[0]) {
    FileDialogMessage(fd, owner, "Can not change to current folder.\n[Updated] flag has been set.", nullptr,
                      MB_OK | MB_ICONERROR);
    if (host->markModified) host->markModified(host);
  }
  fd->activeDialog = nullptr;
  return FDRESULT_CANCELLED;
}

// Lets the user pick one file for some other field, without touching the document. The out buffer
// must hold FD_PATH_BYTES; it receives a full path, or an empty string if nothing was chosen.
// Returns 1 only when out has text.
int ChooseFileDialog(FileDialogContext* fd, const char* filterPatterns, char* out, int save, const char* defaultExt,
                     const char* title, HWND owner) {
  FileDialogHost* host = fd->host;
  char savedPatterns[260] = "";
  char localPatterns[260] = "";
  char* patternField = FileDialog_filterPatterns(host);
  if (patternField) {
    // The host's pattern field is borrowed for the run and put back afterwards, so the user's own
    // patterns survive.
    CopyTextBounded(savedPatterns, patternField, sizeof savedPatterns);
    CopyTextBounded(patternField, filterPatterns, 260);
  } else if (host) {
    CopyTextBounded(localPatterns, filterPatterns, sizeof localPatterns);
    // Points at a local array, so it has to be reset to null before this function returns.
    fd->choosePatterns = localPatterns;
  }
  fd->mode = save ? FDMODE_CHOOSESAVE : FDMODE_CHOOSEOPEN;
  fd->defaultExt = defaultExt;
  fd->title = title;
  fd->owner = owner;
  // The request is FDREQ_OPEN even when saving; the mode set above is what makes it a save dialog.
  int result = RunFileDialog(fd, FDREQ_OPEN);
  if (patternField) CopyTextBounded(patternField, savedPatterns, 260);
  else fd->choosePatterns = nullptr;

  out[0] = 0;
  if (result == FDRESULT_CHOSEN) {
    // The document-name rule: "file:///" and "file:" dropped, "/" made "\", the name
    // resolved against the current directory.
    char name[FD_PATH_BYTES];
    const char* p = fd->path;
    if (_strnicmp(p, "file:///", 8) == 0) p += 8;
    else if (_strnicmp(p, "file:", 5) == 0) p += 5;
    CopyTextBounded(name, p, sizeof name);
    for (char* q = name; *q; q += InternalCharBytes(q, q + strlen(q)))
      if (*q == '/') *q = '\\';
    char full[FD_PATH_BYTES];
    if (name[0] && GetFullPathNameText(name, sizeof full, full, nullptr)) CopyTextBounded(out, full, FD_PATH_BYTES);
    else CopyTextBounded(out, name, FD_PATH_BYTES);
    fd->path[0] = 0;
  }
  // Comes after the name has been resolved, because a relative name depends on the current folder.
  FileDialogRestoreCurrentDirectory(fd);
  // These three were borrowed from the caller and are dropped so that a later dialog on the same
  // context doesn't use them.
  fd->defaultExt = nullptr;
  fd->title = nullptr;
  fd->owner = nullptr;
  return result == FDRESULT_CHOSEN && out[0] ? 1 : 0;
}
