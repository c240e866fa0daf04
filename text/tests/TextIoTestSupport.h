// Loading and saving a test document through the file manager, as the window does it:
// the load driven step by step the way the main loop drives it (wait for the reader's
// event, then ContinueLoad), the save through the document writer.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "text/tests/TextTestSupport.h"
#include "text/TextLoad.h"
#include "text/TextSave.h"
#include "files/DocumentSave.h"
#include "platform/PipelineKnobs.h"

struct IoHarness {
  TestDoc doc;
  TextIoSettings settings = {};
  TextIoHooks hooks = {};
  FileManOwner owner = {};
  FileMan reader;
  TextLoad load = {};
  KeptSwap* kept = nullptr;   // kept swap files the load may reopen
  // The pipelines' knobs of the document and the reader: decodePieces, rowsOnWindowThread,
  // saveWorkers, stopWaitMs as a test sets them.
  PipelineKnobs knobs = {};
  int64_t partStart = -1;            // >= 0: only part of the file is loaded, partLength bytes from here
  int64_t partLength = 0;
  HANDLE event;
  // What the steps did.
  int steps = 0;
  int firstScreens = 0;
  int reloads = 0;
  uint8_t reloadEncoding = 0;
  int questions = 0;
  uint32_t firstLostRow = NO_ROW;    // of the last save
  uint64_t largestStepAfterFirstScreen = 0;   // raw bytes read by one step once the first screen showed
  std::string failure;

  explicit IoHarness(uint32_t cacheMax = 64, int32_t maxLine = 3000000) : doc(cacheMax, maxLine) {
    settings.codePage = 932;
    settings.viewCharset = SHIFTJIS_CHARSET;
    settings.screenRows = 40;
    settings.loadBack = 1;
    settings.autoCharCode = 1;
    settings.senseBom = 1;
    settings.ignoreEof = 1;
    owner.autoCharCode = 1;
    hooks.context = this;
    hooks.ask = [](void* c, const char*, UINT) {
      static_cast<IoHarness*>(c)->questions++;
      return IDYES;
    };
    hooks.inputWaiting = [](void*) { return 0; };
    hooks.showTop = [](void* c) { static_cast<IoHarness*>(c)->firstScreens++; };
    hooks.reload = [](void* c, uint8_t e) {
      static_cast<IoHarness*>(c)->reloads++;
      static_cast<IoHarness*>(c)->reloadEncoding = e;
    };
    doc.host.knobs = &knobs;
    event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    InitFileMan(&reader, &owner);
  }
  ~IoHarness() {
    CloseFileMan(&reader);
    CloseHandle(event);
  }

  // Loads the file; stepped: the reader reads ahead on its thread and the loop waits for
  // its event between steps. Returns the load's result.
  int Load(const std::string& path, uint8_t requested = 0, bool stepped = true) {
    CloseFileMan(&reader);
    InitFileMan(&reader, &owner);
    reader.knobs = &knobs;
    OpenFileMan(&reader, path.c_str(), FILEMAN_READ | FILEMAN_SHARE_DENY_NONE, stepped ? 1 : 0, 0, nullptr);
    if (!IsFileManOpen(&reader)) return -1;
    load = TextLoad{};
    load.text = doc.t;
    load.reader = &reader;
    load.event = event;
    load.settings = &settings;
    load.hooks = &hooks;
    load.path = path.c_str();
    load.requestedEncoding = requested;
    load.kept = kept;
    if (partStart >= 0) {
      load.partOfFile = 1;
      load.partStart = partStart;
      load.partLength = partLength;
    }
    steps = firstScreens = reloads = 0;
    largestStepAfterFirstScreen = 0;
    int result = LoadFileIntoText(&load, 0, stepped ? 1 : 0);
    steps = 1;
    while (load.loading && load.phase != LOAD_IDLE) {
      if (WaitForSingleObject(event, 20000) != WAIT_OBJECT_0) {
        failure = "the reader's event never fired";
        AbandonLoad(&load);
        break;
      }
      uint64_t before = reader.totalRead;
      bool shown = firstScreens > 0;
      result = ContinueLoad(&load);
      ++steps;
      if (shown && reader.totalRead - before > largestStepAfterFirstScreen)
        largestStepAfterFirstScreen = reader.totalRead - before;
    }
    return result;
  }

  // Saves the document to path through the document writer: WriteDocumentFile's result.
  int Save(const std::string& path, uint8_t saveByte = 0, uint8_t bom = 0) {
    TextSave text = {};
    text.text = doc.t;
    text.settings = &settings;
    text.hooks = &hooks;
    BackupSettings backup = {};
    FileMan man;
    InitFileMan(&man, &owner);
    DocumentSave save = {};
    save.man = &man;
    save.owner = &owner;
    save.backup = &backup;
    save.path = path.c_str();
    save.encodeByte = saveByte;
    save.bom = bom;
    save.context = &text;
    save.writeText = SaveTextWriter;
    save.showFileError = [](void*, const char*, DWORD, const char*) {};
    save.showFileWriteError = [](void*, int) { return IDABORT; };
    int ok = WriteDocumentFile(&save, 0);
    CloseFileMan(&man);
    firstLostRow = text.firstLostRow;
    return ok;
  }
};

// The text in the system's conversion to the code page.
inline std::string SystemBytes(UINT codePage, const std::wstring& w) {
  std::string out(4 * w.size(), '\0');
  out.resize((size_t)WideCharToMultiByte(codePage, 0, w.data(), (int)w.size(), &out[0], (int)out.size(), nullptr,
                                         nullptr));
  return out;
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  bool ok = bytes.empty() || (WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, nullptr) && done == bytes.size());
  CloseHandle(h);
  return ok;
}

inline std::string ReadBytes(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  LARGE_INTEGER size;
  GetFileSizeEx(h, &size);
  std::string out((size_t)size.QuadPart, '\0');
  DWORD got = 0;
  if (!out.empty()) ReadFile(h, &out[0], (DWORD)out.size(), &got, nullptr);
  out.resize(got);
  CloseHandle(h);
  return out;
}

inline std::string TempFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "twio" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Equality of byte strings that reports sizes and the first difference only.
inline ::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  char around[64] = "";
  for (size_t k = i; k < i + 8 && k < b.size(); ++k) snprintf(around + strlen(around), 8, "%02X ", (unsigned char)b[k]);
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at " << i
                                       << " (" << around << ")";
}
