#include "macro/RunCommand.h"

#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include <new>
#include <string>

#include "macro/ChildPipes.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int CharLen(const char* p) { return InternalCharBytes(p, p + strlen(p)); }

// Copies text into a field of `size` bytes, cut at a whole character.
void PutField(char* field, int size, const char* text) {
  int n = 0;
  while (text[n]) {
    int c = CharLen(text + n);
    if (n + c > size - 1) break;
    n += c;
  }
  memcpy(field, text, n);
  field[n] = 0;
}

const char* FilePart(const char* path) {
  const char* last = path;
  for (const char* p = path; *p; p += CharLen(p))
    if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
  return last;
}

bool EndsWithNoCase(const char* s, const char* tail) {
  size_t a = strlen(s), b = strlen(tail);
  return a >= b && _stricmp(s + a - b, tail) == 0;
}

// The characters cmd.exe acts on outside quotes.
bool IsShellMeta(char c) { return c && strchr("()%!^\"<>&|", c) != nullptr; }

// Writes text as one argument: quoted when it needs it, inner quotes and the backslashes
// before them escaped the way programs split their command lines, and every character
// cmd.exe would act on escaped with "^" when cmd.exe runs the line. Inside a quoted
// stretch of the command line the text joins that stretch: blanks and cmd.exe's
// characters are inert there, only quotes need care (cmd.exe cannot take one there at
// all, so it is left out).
void AppendArgument(const char* text, char** out, char* outEnd, int forShell, int insideQuotes) {
  bool needsQuotes = false, hasMeta = false;
  for (const char* p = text; *p; p += CharLen(p)) {
    if (CharLen(p) != 1) continue;
    if (IsBlank(*p) || *p == '"') needsQuotes = true;
    if (IsShellMeta(*p)) hasMeta = true;
  }
  if (hasMeta) needsQuotes = true;
  std::string quoted;
  if (!needsQuotes) {
    quoted = text;
  } else {
    if (!insideQuotes) quoted = "\"";
    int slashes = 0;
    for (const char* p = text; *p;) {
      int n = CharLen(p);
      if (n == 1 && *p == '\\') {
        ++slashes;
      } else if (n == 1 && *p == '"') {
        if (!(insideQuotes && forShell)) {
          quoted.append(slashes * 2 + 1, '\\');
          quoted += '"';
        } else {
          quoted.append(slashes, '\\');
        }
        slashes = 0;
      } else {
        quoted.append(slashes, '\\');
        slashes = 0;
        quoted.append(p, n);
      }
      p += n;
    }
    quoted.append(slashes * 2, '\\');   // they stand before a closing quote
    if (!insideQuotes) quoted += '"';
  }
  std::string result;
  for (size_t i = 0; i < quoted.size();) {
    int n = CharLen(quoted.c_str() + i);
    if (forShell && hasMeta && !insideQuotes && n == 1 && IsShellMeta(quoted[i])) result += '^';
    result.append(quoted, i, n);
    i += n;
  }
  size_t room = outEnd - *out;
  if (result.size() > room) return;   // what does not fit is dropped whole
  memcpy(*out, result.data(), result.size());
  *out += result.size();
}

void AppendRaw(const char* text, char** out, char* outEnd) {
  size_t n = strlen(text);
  if (n > static_cast<size_t>(outEnd - *out)) return;
  memcpy(*out, text, n);
  *out += n;
}

void UpperDrive(char* s) {
  if (s[0] && s[1] == ':' && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
}

}  // namespace

int RunHostBox(RunHost* host, const char* text, const char* caption, UINT flags) {
  if (host->messageBox) return host->messageBox(host, text, caption, flags);
  return PlatformMessageBoxA(host->frame, text, caption ? caption : "Vessa Editor", flags);
}

const char* NextCommandToken(char* out, int capacity, const char* p) {
  while (IsBlank(*p)) ++p;
  int n = 0;
  bool quoted = false;
  while (*p) {
    if (*p == '"') {
      ++p;
      if (quoted) break;
      quoted = true;
      continue;
    }
    if (!quoted && IsBlank(*p)) break;
    int c = CharLen(p);
    if (n + c < capacity) {
      memcpy(out + n, p, c);
      n += c;
    }
    p += c;
  }
  if (capacity > 0) out[n] = 0;
  while (IsBlank(*p)) ++p;
  return p;
}

namespace {

// The value of a "%" code letter; 0 for a letter that is not a code. *isName: a
// document name (written as one argument), not a number.
int PercentValue(const RunHost* host, char code, char* value, size_t size, bool* isName = nullptr) {
  char folder[260] = "", name[260] = "";
  const char* path = host->documentPath;
  const char* file = FilePart(path);
  size_t folderBytes = file - path;
  if (folderBytes && (path[folderBytes - 1] == '\\' || path[folderBytes - 1] == '/')) --folderBytes;
  if (folderBytes >= sizeof folder) folderBytes = sizeof folder - 1;
  memcpy(folder, path, folderBytes);
  folder[folderBytes] = 0;
  if (folderBytes == 2 && folder[1] == ':') strcat(folder, "\\");   // "C:" means the drive's root
  PutField(name, sizeof name, file);
  if (isName) *isName = true;
  switch (code) {
    case 'F': case 'f':
      snprintf(value, size, "%s%s%s", folder, (folder[0] && folder[strlen(folder) - 1] != '\\') ? "\\" : "", name);
      break;
    case 'D': case 'd': snprintf(value, size, "%s", folder); break;
    case 'B': case 'b': snprintf(value, size, "%s", name); break;
    case 'N': case 'n': {
      snprintf(value, size, "%s", name);
      char* dot = nullptr;
      for (char* q = value; *q; q += CharLen(q))
        if (*q == '.') dot = q;
      if (dot) *dot = 0;
      break;
    }
    case 'L': case 'l': snprintf(value, size, "%d", host->caretLine); if (isName) *isName = false; return 1;
    case 'C': case 'c': snprintf(value, size, "%d", host->caretColumn); if (isName) *isName = false; return 1;
    default: return 0;
  }
  UpperDrive(value);
  return 1;
}

}  // namespace

void ExpandRunPercentCode(const RunHost* host, const char** in, char** out, char* outEnd, int forShell,
                          int insideQuotes) {
  const char* p = *in + 1;   // after the "%"
  if (*p == '%') {
    AppendRaw("%", out, outEnd);
    *in = p + 1;
    return;
  }
  char value[600];
  bool isName = false;
  if (!*p || !PercentValue(host, *p, value, sizeof value, &isName)) {
    AppendRaw("%", out, outEnd);   // the next character is read normally
    *in = p;
    return;
  }
  if (isName) AppendArgument(value, out, outEnd, forShell, insideQuotes);
  else AppendRaw(value, out, outEnd);
  *in = p + 1;
}

int BuildRunCommandLine(RunState* rs, RUN_REQUEST* request, const char* commandLine, int useOptions,
                        const EXEC_PROGRAM_OPTIONS* options) {
  RunHost* host = rs->host;
  memset(request, 0, sizeof *request);
  if (strlen(commandLine) >= sizeof request->commandLine) return 0;
  strcpy(request->commandLine, commandLine);
  bool detail = useOptions && options && (options->flags & EXEC_DETAIL_MASK);

  char program[1040];
  const char* rest = NextCommandToken(program, sizeof program, commandLine);
  char found[1040];
  char* filePart = nullptr;
  DWORD got = program[0] ? SearchPathA(nullptr, program, ".exe", sizeof found, found, &filePart) : 0;
  if (got == 0 || got >= sizeof found) {
    if (!detail) {
      request->errorKind = host->captureErrors ? RUN_OUT_AUTO : RUN_OUT_NONE;
      return 1;   // not found: the line runs as it was written
    }
    PutField(found, sizeof found, program);
  }
  const char* foundFile = FilePart(found);
  if (_stricmp(foundFile, "cmd.exe") == 0 || EndsWithNoCase(foundFile, ".bat") || EndsWithNoCase(foundFile, ".cmd"))
    request->console = 1;

  // The rebuilt line: the full path (quoted when it has a blank), a blank, the arguments.
  std::string line;
  bool pathBlank = strchr(found, ' ') != nullptr;
  if (pathBlank) line = std::string("\"") + found + "\"";
  else line = found;
  DWORD binaryType = 0;
  if (GetBinaryTypeA(found, &binaryType)) {
    if (ExtractIconExA(found, -1, nullptr, nullptr, 0) == 0) request->outputKind = RUN_OUT_NEW_WINDOW;
    if (binaryType == SCS_DOS_BINARY) {
      request->cmdPrefixed = request->console = 1;
      line = "CMD /C " + line;
    }
  }
  bool forShell = request->console || request->cmdPrefixed;

  // The arguments, with redirections taken out and "%" codes expanded.
  // Room for expansions past the field: a line that grows beyond it is refused below,
  // never cut (a cut line would send output to the wrong file or nowhere).
  static_assert(sizeof request->commandLine * 4 > sizeof request->commandLine + 2 * 600, "");
  char args[sizeof request->commandLine * 4];
  char* out = args;
  if (line.size() + 1 >= sizeof request->commandLine) return 0;
  char* outEnd = args + sizeof args - 1;
  bool quoted = false;
  const char* p = rest;
  while (*p) {
    if (*p == '"' && !detail) {
      quoted = !quoted;
      if (out < outEnd) *out++ = *p;
      ++p;
      continue;
    }
    if (!detail && !quoted && (*p == '<' || *p == '>')) {
      bool input = *p == '<';
      bool append = !input && p[1] == '>';
      p += append ? 2 : 1;
      char token[260];
      p = NextCommandToken(token, sizeof token, p);
      if (input) {
        if (_stricmp(token, "con") == 0) {
          request->inputKind = host->hasSelection ? RUN_IN_SELECTION : RUN_IN_DOCUMENT;
        } else {
          request->inputKind = RUN_IN_FILE;
          if (token[0] == '%') {
            // The field takes the plain name: no argument quoting there.
            char value[600];
            if (!PercentValue(host, token[1], value, sizeof value)) snprintf(value, sizeof value, "%s", token);
            PutField(request->inputFile, sizeof request->inputFile, value);
          } else {
            PutField(request->inputFile, sizeof request->inputFile, token);
          }
        }
      } else if (_stricmp(token, "con") == 0) {
        request->outputKind = host->hasSelection ? RUN_OUT_SELECTION : RUN_OUT_NEW_WINDOW;
      } else {
        request->outputKind = append ? RUN_OUT_APPEND : RUN_OUT_FILE;
        PutField(request->outputFile, sizeof request->outputFile, token);
      }
      continue;
    }
    if (*p == '%') {
      ExpandRunPercentCode(host, &p, &out, outEnd, forShell, quoted);
      continue;
    }
    int n = CharLen(p);
    if (out + n <= outEnd) {
      memcpy(out, p, n);
      out += n;
    }
    p += n;
  }
  *out = 0;
  // Redirections leave blanks behind at the end.
  while (out > args && IsBlank(out[-1])) *--out = 0;
  if (args[0]) line += " " + std::string(args);
  if (line.size() >= sizeof request->commandLine) return 0;
  strcpy(request->commandLine, line.c_str());

  if (!detail) {
    request->errorKind = host->captureErrors ? RUN_OUT_AUTO : RUN_OUT_NONE;
  } else {
    char text[1040];
    int inputKind = options->input & 0xF;
    request->inputFile[0] = 0;
    if (inputKind == RUN_IN_AUTO) inputKind = host->hasSelection ? RUN_IN_SELECTION : RUN_IN_DOCUMENT;
    if (inputKind == RUN_IN_FILE) {
      WideToInternalN(text, options->inputFile, sizeof text);
      PutField(request->inputFile, sizeof request->inputFile, text);
    }
    request->inputKind = inputKind;
    int outputKind = options->output & 0xF;
    if (outputKind == RUN_OUT_AUTO) outputKind = host->hasSelection ? RUN_OUT_SELECTION : RUN_OUT_NEW_WINDOW;
    request->outputKind = outputKind;
    request->outputFile[0] = 0;
    if (outputKind == RUN_OUT_FILE || outputKind == RUN_OUT_APPEND) {
      WideToInternalN(text, options->outputFile, sizeof text);
      PutField(request->outputFile, sizeof request->outputFile, text);
    }
    int errorKind = options->error & 0xF;
    if (errorKind == RUN_OUT_AUTO && !(options->output & 0xF))
      errorKind = host->hasSelection ? RUN_OUT_SELECTION : RUN_OUT_NEW_WINDOW;
    request->errorKind = errorKind;
    if (errorKind == RUN_OUT_FILE || errorKind == RUN_OUT_APPEND) {
      WideToInternalN(text, options->errorFile, sizeof text);
      PutField(request->errorFile, sizeof request->errorFile, text);
    }
    unsigned folderKind = (options->flags >> EXEC_FOLDER_SHIFT) & 0xF;
    if (folderKind == EXEC_FOLDER_NAMED) {
      WideToInternalN(text, options->folder, sizeof text);
      PutField(request->folder, sizeof request->folder, text);
    } else if (folderKind == EXEC_FOLDER_PROGRAM) {
      const char* file = FilePart(found);
      std::string dir(found, file - found);
      if (!dir.empty() && dir.back() == '\\') dir.pop_back();
      PutField(request->folder, sizeof request->folder, dir.c_str());
    } else if (outputKind == RUN_OUT_PANE || outputKind == RUN_OUT_PANE_APPEND || errorKind == RUN_OUT_PANE ||
               errorKind == RUN_OUT_PANE_APPEND) {
      GetCurrentDirectoryA(sizeof request->folder, request->folder);
    }
    request->showMode = (options->flags >> EXEC_SHOW_SHIFT) & 0xF;
    request->noRedraw = (options->flags & EXEC_NO_REDRAW_MASK) ? 1 : 0;
    request->encoding = (options->input >> EXEC_ENCODING_SHIFT) & 0xFF;
    request->waitForEnd = (options->flags & EXEC_WAIT) ? 1 : 0;
  }

  // An empty fresh window takes the output itself unless a new window was asked for.
  bool explicitNew = detail && ((options->output & 0xF) == RUN_OUT_NEW_WINDOW || (options->error & 0xF) == RUN_OUT_NEW_WINDOW ||
                                (options->output & 0xF) >= RUN_OUT_PANE || (options->error & 0xF) >= RUN_OUT_PANE);
  if ((request->outputKind == RUN_OUT_NEW_WINDOW || request->errorKind == RUN_OUT_NEW_WINDOW) && !explicitNew &&
      host->reuseEmptyWindow && host->reuseEmptyWindow(host, request->commandLine)) {
    if (request->outputKind == RUN_OUT_NEW_WINDOW) request->outputKind = RUN_OUT_CARET;
    if (request->errorKind == RUN_OUT_NEW_WINDOW) request->errorKind = RUN_OUT_CARET;
    rs->executing = 1;
  }
  return 1;
}

size_t EncodeRunOption(const RUN_REQUEST* r, char* out, size_t capacity) {
  auto kind = [](int k) { return static_cast<uint32_t>(k == RUN_OUT_NEW_WINDOW ? RUN_OUT_CARET : k) & 0xF; };
  uint32_t flags = (r->cmdPrefixed ? RUNOPT_CMD_PREFIX : 0) | (r->console ? RUNOPT_CONSOLE : 0) |
                   (r->noRedraw ? RUNOPT_NO_REDRAW : 0) | ((static_cast<uint32_t>(r->inputKind) & 0xF) << RUNOPT_INPUT_SHIFT) |
                   (kind(r->outputKind) << RUNOPT_OUTPUT_SHIFT) | (kind(r->errorKind) << RUNOPT_ERROR_SHIFT) |
                   ((r->showMode & 0xF) << RUNOPT_SHOW_SHIFT) | (r->waitForEnd ? RUNOPT_WAIT : 0);
  if (r->encoding == RUN_ENC_UTF16LE || r->encoding == RUN_ENC_UTF8)
    flags |= RUNOPT_ENCODING_GIVEN | (r->encoding << RUNOPT_ENCODING_SHIFT);
  const char* input = (r->inputKind == RUN_IN_DOCUMENT || r->inputKind == RUN_IN_SELECTION) ? r->tempInputFile
                      : r->inputKind == RUN_IN_FILE                                          ? r->inputFile
                                                                                              : "";
  std::string text = "/O" + std::to_string(flags);
  for (const char* s : {r->commandLine, r->folder, input, r->outputFile, r->errorFile}) {
    text += '\t';
    text += s;
  }
  if (text.size() < capacity) memcpy(out, text.c_str(), text.size() + 1);
  return text.size();
}

int StartRun(RunState* rs, RUN_REQUEST* request) {
  RunHost* host = rs->host;
  if (request->inputKind == RUN_IN_DOCUMENT || request->inputKind == RUN_IN_SELECTION) {
    char folder[MAX_PATH], name[MAX_PATH];
    DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder || !GetTempFileNameA(folder, "TARN", 0, name)) {
      RunHostBox(host, "Cannot write the temporary input file.", nullptr, MB_OK | MB_ICONEXCLAMATION);
      return RUN_FAILED;
    }
    HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      DeleteFileA(name);
      RunHostBox(host, "Cannot write the temporary input file.", nullptr, MB_OK | MB_ICONEXCLAMATION);
      return RUN_FAILED;
    }
    int ok = host->writeDocument
                 ? host->writeDocument(host, file, request->inputKind == RUN_IN_SELECTION && host->hasSelection,
                                       request->encoding)
                 : 1;
    CloseHandle(file);
    if (!ok) {
      DeleteFileA(name);
      RunHostBox(host, "Cannot write the temporary input file.", nullptr, MB_OK | MB_ICONEXCLAMATION);
      return RUN_FAILED;
    }
    PutField(request->tempInputFile, sizeof request->tempInputFile, name);
  }
  for (;;) {
    if (request->outputKind == RUN_OUT_NEW_WINDOW || request->errorKind == RUN_OUT_NEW_WINDOW) {
      size_t need = EncodeRunOption(request, nullptr, 0);
      std::string option(need + 1, '\0');
      EncodeRunOption(request, &option[0], option.size());
      option.resize(need);
      UINT_PTR code = host->startEditorWindow ? host->startEditorWindow(host, option.c_str()) : 0;
      if (code < 32) {
        char text[80];
        snprintf(text, sizeof text, "Cannot run the editor.(%u)", static_cast<unsigned>(code));
        RunHostBox(host, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
      }
      return RUN_NEW_WINDOW;
    }
    bool pane = request->outputKind == RUN_OUT_PANE || request->outputKind == RUN_OUT_PANE_APPEND ||
                request->errorKind == RUN_OUT_PANE || request->errorKind == RUN_OUT_PANE_APPEND;
    if (pane) {
      int32_t outputWas = request->outputKind, errorWas = request->errorKind;
      if (request->outputKind == RUN_OUT_PANE) request->outputKind = RUN_OUT_CARET;
      if (request->errorKind == RUN_OUT_PANE) request->errorKind = RUN_OUT_CARET;
      if (!request->inputFile[0] && request->tempInputFile[0]) {
        request->inputKind = RUN_IN_FILE;
        PutField(request->inputFile, sizeof request->inputFile, request->tempInputFile);
      }
      if (host->sendToOutputPane && host->sendToOutputPane(host, request)) return RUN_IN_PANE;
      RunHostBox(host, "Create Output-pane error.(3)", nullptr, MB_OK | MB_ICONEXCLAMATION);
      request->outputKind = outputWas == RUN_OUT_PANE || outputWas == RUN_OUT_PANE_APPEND ? RUN_OUT_NEW_WINDOW : outputWas;
      request->errorKind = errorWas == RUN_OUT_PANE || errorWas == RUN_OUT_PANE_APPEND ? RUN_OUT_NEW_WINDOW : errorWas;
      continue;
    }
    return RUN_HERE;
  }
}

int RunProgram(RunState* rs, const char* commandLine, int useOptions, const EXEC_PROGRAM_OPTIONS* options) {
  if (strlen(commandLine) >= sizeof(RUN_REQUEST::commandLine)) return RUN_FAILED;
  if (rs->host->refresh) rs->host->refresh(rs->host);
  RUN_REQUEST* request = new (std::nothrow) RUN_REQUEST;
  if (!request) return RUN_FAILED;
  int place = RUN_FAILED;
  if (BuildRunCommandLine(rs, request, commandLine, useOptions, options)) {
    place = StartRun(rs, request);
    if (place == RUN_HERE) RunChildWithPipes(rs, request);
  }
  delete request;
  return place;
}
