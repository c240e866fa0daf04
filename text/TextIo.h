// What loading and saving a document read of the settings and the window, and the
// window services they call. The window fills one record and keeps it current; tests
// and the benchmark fill it with values and fakes. A null service is skipped (or falls
// back to the behaviour written next to it).
#pragma once
#include <windows.h>
#include <stdint.h>

struct ConversionReportRequest;
struct EncodingTally;
struct FileMan;

struct TextIoSettings {
  // --- Env
  int32_t loadBack;              // LoadBack: seconds; 0 loads synchronously
  uint8_t autoCharCode;          // AutoCharCode: automatic detection
  uint8_t senseBom;              // SenseBom
  uint8_t nullCharConv;          // NullCharConv: 0 a space, 1 the escape of U+0020, 2 the escape of U+0000
  uint8_t eucDrivesMsg;          // EucDrivesMsg: ask before loading a file of an EUC drive as EUC-JP
  const char* eucDrives;         // EucDrives: drive letters (null or "": none)
  uint8_t warnConversionErrors;  // the warnings of OpenEncodeWarning
  uint8_t warnNulChars;
  uint8_t warnMixedLineEnds;
  uint8_t failEncodeChar;        // FailEncodeChar: replaces characters a code page lacks (0: the system's)
  uint8_t convertCharsetPrompt;  // ConvertCharsetPrompt
  uint8_t senseXmlSave;          // SenseXmlSave
  uint8_t leaveTemp;             // LeaveTemp: keep swap files for reopening
  const uint8_t* detectOrder;    // the detection order (23 kinds) the encoding choice walks; null: none
  // --- the file-type configuration
  uint8_t ignoreEof;             // IgnoreEOF: 0x1A does not end the text
  uint8_t saveConv;              // SaveConv: 1 tabs to spaces, 2 spaces to tabs
  uint8_t stripTrail;            // StripTrail
  uint8_t saveWithEof;           // SaveWithEOF: the file ends with 0x1A
  uint8_t defaultEncode;         // the configuration's encoding byte: default kind, line-end bits
  uint8_t fixedEncoding;         // the configuration's fixed encoding, 0 = none
  // --- the window
  UINT codePage;                 // of internal text
  int32_t viewCharset;           // the view font's charset
  int32_t screenRows;            // rows of one screen (the first screen of a load)
  int32_t noPrompt;              // no questions; loads run synchronously
  int32_t oneShotOpen;           // the open routine's one-shot flag: an asked-for encoding is no problem
  int32_t keptSwapAllowed;       // the window's own conditions for keeping a swap file hold
  int32_t iniSettings;           // settings are kept by the INI library (no swap file is kept then)
  int32_t fileEventMacro;        // an event macro is set for the file-opened event (no reopen then)
  int32_t proportionalFont;
  char fontFace[32];
  int32_t fontSize;
};

struct TextIoHooks {
  void* context;
  // Yes/No/Cancel questions. Null: a message box.
  int (*ask)(void* context, const char* text, UINT flags);
  // Key, mouse or raw input waits. Null: the thread's queue is asked.
  int (*inputWaiting)(void* context);
  void (*refreshTitle)(void* context);                 // at most once a second while loading
  void (*loadingMode)(void* context, int on);          // the window's side of the loading mode
  void (*showTop)(void* context);                      // the first screen: view, caret, scroll bars
  void (*stepDisplay)(void* context, int synchronous); // after each step: margins, scroll bars, repaint
  void (*placeCaret)(void* context, uint32_t row, uint32_t column);
  // The end of a load the window does (caret, marks, status bar, start-up macro, timers).
  void (*loadFinished)(void* context);
  // A reload with another encoding byte (stored as the requested encoding by the window).
  void (*reload)(void* context, uint8_t encodeByte);
  // The Auto sense dialog over a tally: the kind chosen, 0 cancelled. Null: 0.
  int (*askEncoding)(void* context, const EncodingTally* tally, int currentEncoding);
  // The conversion report; its answer (REPORT_*). Null: not shown.
  int (*conversionReport)(void* context, const ConversionReportRequest* request);
  // The file-write error report (Abort, Retry, Ignore). Null: a message box.
  int (*writeError)(void* context, int line);
  // Progress of a long save: open with the row count, step, close. Null: none.
  void (*progressOpen)(void* context, uint32_t rows);
  int (*progressStep)(void* context, uint32_t row);    // 0: cancelled
  void (*progressClose)(void* context);
};

// The question through the hook or a message box.
int TextIoAsk(const TextIoHooks* hooks, const char* text, UINT flags);
