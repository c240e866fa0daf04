/*
 * Runs the grep engine on real temporary files inside a fake editor window. The GrepWindow
 * constructor fills the engine's table of callbacks and points its context at the window; the
 * callbacks find the window through Of, record what they were asked for and take their answers
 * from lists the test has filled. Loading and saving go through the real text loader and document
 * writer, and a save relies on the path and encoding that the load before it left in the window.
 * The result shares the text store with the loaded files, and a full Run returns it as UTF-8.
 */
#include "search/tests/GrepTestSupport.h"

#include <algorithm>
#include <string.h>

#include "files/DocumentSave.h"
#include "files/EncodingKinds.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "search/GrepEngine.h"
#include "search/GrepResults.h"
#include "text/RowEdit.h"
#include "text/TextSave.h"
#include "platform/tests/Boxes.h"
#include "platform/ModalDialog.h"

// --- trees of files -----------------------------------------------------------------------------

static std::wstring Wide(const std::string& utf8) {
  // UTF-16 needs no more units than UTF-8 has bytes. The one extra keeps the buffer valid for
  // empty input, where the call gives 0 and the result is empty.
  std::wstring w(utf8.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &w[0], (int)w.size());
  w.resize((size_t)(n > 0 ? n : 0));
  return w;
}

void RemoveTree(const std::string& folder) {
  std::wstring base = Wide(folder);
  if (!base.empty() && base.back() != L'\\') base += L'\\';
  WIN32_FIND_DATAW e;
  HANDLE h = FindFirstFileW((base + L"*").c_str(), &e);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = e.cFileName;
      // Going into these two would lead back to this folder or up to its parent. continue still
      // runs the FindNextFileW in the loop's condition.
      if (name == L"." || name == L"..") continue;
      std::wstring path = base + name;
      // DeleteFileW fails on a read-only file.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        int n = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string utf8((size_t)n, '\0');
        WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, &utf8[0], n, nullptr, nullptr);
        utf8.resize((size_t)n - 1);
        RemoveTree(utf8);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(h, &e));
    // An open search keeps the folder in use, so it has to end before the folder is removed.
    FindClose(h);
  }
  RemoveDirectoryW(base.c_str());
}

TempTree::TempTree(const std::string& name) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  int n = WideCharToMultiByte(CP_UTF8, 0, temp, -1, nullptr, 0, nullptr, nullptr);
  std::string folder((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, temp, -1, &folder[0], n, nullptr, nullptr);
  folder.resize((size_t)n - 1);
  // The process id keeps test processes that run side by side apart; within one process, two trees
  // alive together need different names. root ends in a backslash, and the other methods append
  // relative paths to it directly.
  root = folder + "twgrep" + std::to_string(GetCurrentProcessId()) + "_" + name + "\\";
  RemoveTree(root);
  CreateDirectoryW(Wide(root).c_str(), nullptr);
}

TempTree::~TempTree() { RemoveTree(root); }

void TempTree::Write(const std::string& path, const std::string& bytes) {
  // Makes the parents from the outside in: for a\b\c.txt first a, then a\b. The call fails on a
  // folder that exists, which does no harm.
  for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryW(Wide(root + path.substr(0, at)).c_str(), nullptr);
  HANDLE h = CreateFileW(Wide(root + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD done = 0;
  if (!bytes.empty()) WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, nullptr);
  CloseHandle(h);
}

std::string TempTree::Read(const std::string& path) const {
  HANDLE h = CreateFileW(Wide(root + path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string out(GetFileSize(h, nullptr), '\0');
  DWORD got = 0;
  if (!out.empty()) ReadFile(h, &out[0], (DWORD)out.size(), &got, nullptr);
  out.resize(got);
  CloseHandle(h);
  return out;
}

bool TempTree::Exists(const std::string& path) const {
  return GetFileAttributesW(Wide(root + path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Folders are walked into but not listed themselves; their files come out as sub\name.
static void ListFiles(const std::wstring& base, const std::string& prefix, std::vector<std::string>* out) {
  WIN32_FIND_DATAW e;
  HANDLE h = FindFirstFileW((base + L"*").c_str(), &e);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = e.cFileName;
    if (name == L"." || name == L"..") continue;
    int n = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, &utf8[0], n, nullptr, nullptr);
    utf8.resize((size_t)n - 1);
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListFiles(base + name + L"\\", prefix + utf8 + "\\", out);
    else
      out->push_back(prefix + utf8);
  } while (FindNextFileW(h, &e));
  FindClose(h);
}

std::vector<std::string> TempTree::Files() const {
  std::vector<std::string> out;
  ListFiles(Wide(root), "", &out);
  // The system promises no order, and tests compare the list as a whole.
  std::sort(out.begin(), out.end());
  return out;
}

std::string Encode(const std::string& utf8, const std::string& encoding) {
  std::wstring w = Wide(utf8);
  auto bytes = [&](UINT cp) {
    std::string out(w.size() * 4 + 4, '\0');
    int n = WideCharToMultiByte(cp, 0, w.data(), (int)w.size(), &out[0], (int)out.size(), nullptr, nullptr);
    out.resize((size_t)(n > 0 ? n : 0));
    return out;
  };
  if (encoding == "sjis") return bytes(932);
  if (encoding == "euc") return bytes(20932);
  if (encoding == "utf8") return utf8;
  if (encoding == "utf8bom") return "\xEF\xBB\xBF" + utf8;
  // Both UTF-16 forms get a byte order mark, and a name not known above ends up as little-endian.
  // A comes out as FF FE 41 00, or as FE FF 00 41 for utf16be.
  std::string out = encoding == "utf16be" ? "\xFE\xFF" : "\xFF\xFE";
  for (wchar_t c : w) {
    char lo = (char)(c & 0xFF), hi = (char)((c >> 8) & 0xFF);
    if (encoding == "utf16be") {
      out += hi;
      out += lo;
    } else {
      out += lo;
      out += hi;
    }
  }
  return out;
}

std::string InternalToUtf8(const std::string& internal) {
  std::wstring w(internal.size() + 1, L'\0');
  // The decoder counts bytes, and a unit takes two.
  int units = DecodeInternalCp(932, &w[0], internal.data(), (int)internal.size(), nullptr) / 2;
  std::string out((size_t)units * 4 + 1, '\0');
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), units, &out[0], (int)out.size(), nullptr, nullptr);
  out.resize((size_t)(n > 0 ? n : 0));
  return out;
}

// --- the window ------------------------------------------------------------------------------

namespace {

GrepWindow* Of(GrepHost* h) { return static_cast<GrepWindow*>(h->context); }

void EmptyDocument(GrepWindow* w) {
  CText* t = w->sd.doc.t;
  if (t->store->lastRow > 0) DeleteRowRange(t, 0, t->store->lastRow);
  // A caret left behind would point past the end of the emptied text.
  w->sd.caretRow = w->sd.caretColumn = 0;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int LoadDocument(GrepHost* h, const char* path, uint8_t encoding, int, uint32_t* flags) {
  GrepWindow* w = Of(h);
  w->loads++;
  EmptyDocument(w);
  *flags = 0;
  TextIoSettings settings = {};
  settings.codePage = 932;
  settings.viewCharset = SHIFTJIS_CHARSET;
  settings.screenRows = 40;
  settings.autoCharCode = 1;
  settings.senseBom = 1;
  settings.ignoreEof = 1;
  settings.noPrompt = 1;
  TextIoHooks hooks = {};
  hooks.ask = [](void*, const char*, UINT) { return IDYES; };
  hooks.inputWaiting = [](void*) { return 0; };
  FileManOwner owner = {};
  owner.autoCharCode = 1;
  FileMan reader;
  InitFileMan(&reader, &owner);
  OpenFileMan(&reader, path, FILEMAN_READ | FILEMAN_SHARE_DENY_NONE, 0, 0, nullptr);
  if (!IsFileManOpen(&reader)) {
    CloseFileMan(&reader);
    return 0;
  }
  // Auto-reset: each wait that succeeds uses up one signal, so ContinueLoad runs once per signal.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  TextLoad load = {};
  load.text = w->sd.doc.t;
  load.reader = &reader;
  load.event = event;
  load.settings = &settings;
  load.hooks = &hooks;
  load.path = path;
  load.requestedEncoding = encoding;
  LoadFileIntoText(&load, 0, 0);
  // LoadFileIntoText may return before the end, so the load is carried on here until it is done. A
  // wait of 20 seconds without a signal breaks off instead of hanging the tests.
  while (load.loading && load.phase != LOAD_IDLE) {
    if (WaitForSingleObject(event, 20000) != WAIT_OBJECT_0) break;
    ContinueLoad(&load);
  }
  CloseFileMan(&reader);
  CloseHandle(event);
  w->loadedPath = path;
  w->loadedEncoding = w->sd.doc.t->encoding;
  // The text itself was loaded normally; the flag alone makes the engine see an error. Names match
  // as tails of the path, so bad.txt also hits other folders.
  for (const std::string& name : w->decodeErrorFiles)
    if (EndsWith(path, name)) *flags |= GREP_LOAD_DECODE_ERROR;
  if (w->readOnlyFiles) *flags |= GREP_LOAD_READ_ONLY;
  w->sd.readOnly = w->readOnlyFiles ? 1 : 0;
  return 1;
}

int SaveDocument(GrepHost* h, int backup) {
  GrepWindow* w = Of(h);
  w->saves++;
  if (w->failSaves) {
    w->saveFails++;
    return 0;
  }
  TextIoSettings settings = {};
  settings.codePage = 932;
  TextIoHooks hooks = {};
  TextSave text = {};
  text.text = w->sd.doc.t;
  text.settings = &settings;
  text.hooks = &hooks;
  BackupSettings backups = {};
  backups.enabled = backup;
  // With this naming the copy of a.txt is a.txt.BAK.
  backups.naming = 1;
  FileManOwner owner = {};
  FileMan man;
  InitFileMan(&man, &owner);
  DocumentSave save = {};
  save.man = &man;
  save.owner = &owner;
  save.backup = &backups;
  save.path = w->loadedPath.c_str();
  // Written back in the encoding the load found, so Shift-JIS text stays Shift-JIS.
  save.encodeByte = w->loadedEncoding;
  save.context = &text;
  save.writeText = SaveTextWriter;
  save.showFileError = [](void*, const char*, DWORD, const char*) {};
  save.showFileWriteError = [](void*, int) { return IDABORT; };
  // The order matters: the backup has to hold the old file, and when it fails, && skips the write.
  int ok = MakeBackupFile(&save, 0) && WriteDocumentFile(&save, 0);
  CloseFileMan(&man);
  if (ok) {
    w->savedPaths.push_back(w->loadedPath);
    if (backup) w->backups++;
  } else {
    w->saveFails++;
  }
  return ok;
}

// Modal dialogs for real: driveDialog runs for each dialog of the thread once it is up,
// before it is shown, with the id of the innermost driven call.
void RunHooked(GrepWindow* w, int id, const std::function<void()>& call) {
  BoxScript::Options options;
  options.atInit = true;
  options.each = [w, id](HWND dialog) {
    if (w->driveDialog) w->driveDialog(id, dialog);
  };
  BoxScript script({}, options);
  call();
  script.Finish();
}

// Without driveDialog no dialog opens and the next scripted answer is returned; with none left it
// is IDCANCEL, so an unexpected dialog ends instead of waiting. The id is recorded either way.
INT_PTR RunDialog(GrepHost* h, int id, DLGPROC proc, LPARAM param) {
  GrepWindow* w = Of(h);
  w->dialogs.push_back(id);
  if (!w->driveDialog) {
    if (w->dialogAnswers.empty()) return IDCANCEL;
    INT_PTR a = w->dialogAnswers.front();
    w->dialogAnswers.erase(w->dialogAnswers.begin());
    return a;
  }
  INT_PTR result = 0;
  RunHooked(w, id, [&] { result = RunModalDialog(ProgramModule, MAKEINTRESOURCEW(id), nullptr, proc, param); });
  return result;
}

}  // namespace

GrepWindow::GrepWindow() {
  // Leaves the callbacks not filled below null, such as outputPaneReady and saveContentCopy, which
  // single tests add.
  memset(&host, 0, sizeof host);
  // The host points back into this object, so a GrepWindow must stay where it was built and not be
  // copied or moved.
  host.context = this;
  GrepSettingsDefaults(&host.settings);
  host.settings.warnOverLimit = 0;
  host.settings.promptReplace = 0;
  host.shared.target = target;
  host.shared.progressOptions = &progressOptions;
  host.shared.lastResultWindow = &lastResult;
  host.shared.paneRequester = &paneRequester;
  host.shared.paneBusy = &paneBusy;
  host.shared.paneBusyTick = &paneTick;
  strcpy(doc.extension, ".");
  // Begins as an empty result window, where a grep with destination auto runs in place.
  doc.kind = 2;
  doc.emptyResult = 1;
  host.documentInfo = [](GrepHost* h, GrepDocumentInfo* out) { *out = Of(h)->doc; };
  host.makeResultDocument = [](GrepHost* h, int) { EmptyDocument(Of(h)); };
  host.loadDocument = LoadDocument;
  host.saveDocument = SaveDocument;
  host.loadMode = [](GrepHost* h, int begin) {
    GrepWindow* w = Of(h);
    if (begin) {
      w->loadModeBegun++;
    } else {
      w->loadModeEnded++;
      // Removes the text of the last file, so none of it is left in the store that holds the
      // result.
      EmptyDocument(w);
      w->sd.readOnly = 0;
    }
  };
  host.encodingName = [](GrepHost* h, char* out, int size) {
    snprintf(out, (size_t)size, "kind %d", EncodeByteKind(Of(h)->loadedEncoding));
  };
  host.setStatus = [](GrepHost* h, const char* text, int) {
    if (text) Of(h)->status.push_back(text);
  };
  host.isForeground = [](GrepHost*) { return 1; };
  host.errorDialog = [](GrepHost* h, int id, const char* text, const char*, int, int) -> INT_PTR {
    GrepWindow* w = Of(h);
    w->errorDialogs.push_back({id, text});
    // With the answers used up the run is aborted, so a test fails on its counts and does not
    // loop.
    if (w->errorAnswers.empty()) return IDABORT;
    INT_PTR a = w->errorAnswers.front();
    w->errorAnswers.erase(w->errorAnswers.begin());
    return a;
  };
  host.runDialog = RunDialog;
  host.history = [](GrepHost* h, int kind, int index, char* out, int size) {
    GrepWindow* w = Of(h);
    if (kind < 0 || kind > 2 || index >= (int)w->history[kind].size()) return 0;
    CopyTextBounded(out, w->history[kind][(size_t)index].c_str(), size);
    return 1;
  };
  host.addGrepFileHistory = [](GrepHost* h, const char* t) { Of(h)->fileHistory.push_back(t); };
  host.startProcess = [](GrepHost* h, const char* line) {
    Of(h)->started.push_back(line);
    return Of(h)->startCode;
  };
  host.sendToOutputPane = [](GrepHost* h, const char* line, const char*) {
    Of(h)->paneLines.push_back(line);
    return 1;
  };
  // Comes last: the state takes the host, whose callbacks and settings are filled by now.
  g = new GREP_STATE;
  InitGrepState(g, sd.st, &host);
}

GrepWindow::~GrepWindow() {
  FreeGrepState(g);
  delete g;
}

void GrepWindow::Driven(int id, const std::function<void()>& call) { RunHooked(this, id, call); }

void GrepWindow::Search(const std::string& utf8, int regex, int caseSensitive, int wholeWord) {
  std::wstring w = Wide(utf8);
  size_t n = std::min(w.size(), (size_t)SEARCH_SHARED_UNITS - 1);
  for (size_t i = 0; i < n; i++) sd.searchW[i] = (uint16_t)w[i];
  sd.searchW[n] = 0;
  sd.Options(regex, caseSensitive, wholeWord);
}

void GrepWindow::ReplaceWith(const std::string& utf8) {
  std::wstring w = Wide(utf8);
  size_t n = std::min(w.size(), (size_t)SEARCH_SHARED_UNITS - 1);
  for (size_t i = 0; i < n; i++) sd.replaceW[i] = (uint16_t)w[i];
  sd.replaceW[n] = 0;
}

void GrepWindow::Target(const std::string& masks) {
  memset(target, 0, sizeof target);
  CopyTextBounded(target, masks.c_str(), sizeof target);
}

std::string GrepWindow::Run(const std::string& folder, int dryRun) {
  WCHAR before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  SetCurrentDirectoryW(Wide(folder).c_str());
  WCHAR current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  // The folder is read back to lose its closing backslash, and converted to code page 932, which
  // loading and saving here use too.
  WideCharToMultiByte(932, 0, current, -1, host.folder, sizeof host.folder, nullptr, nullptr);
  int r = RunGrep(g, dryRun, 0);
  // The process must leave the folder before TempTree removes it, since a current folder cannot be
  // deleted.
  SetCurrentDirectoryW(before);
  if (dryRun) return std::to_string(r);
  return Result();
}

std::string GrepWindow::Result() { return InternalToUtf8(sd.doc.Text()); }

std::string GrepWindow::Status() {
  std::string s(g->status.data, (size_t)g->status.length);
  std::string out;
  // Drops a carriage return just before a line feed, so a\r\nb becomes a\nb; one standing alone
  // stays.
  for (size_t i = 0; i < s.size(); i++)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return InternalToUtf8(out);
}
