// Settling on one encoding after an automatic detection, the display names of the encoding
// kinds, and what a conversion report shows. The dialogs themselves are the window's; this
// is the logic they and the loader share. Kinds are the EncodingKind numbers (1-28).
#pragma once
#include <stdint.h>
#include "platform/EnvSwitchBits.h"

// Names: long ones for lists and dialogs, short ones for the status bar and tabs. The
// output gets "" for a kind without a name; it is always NUL-terminated within size.
int GetEncodingName(char* out, int size, int kind);
int GetEncodingShortName(char* out, int size, int kind);

constexpr int DETECT_ORDER_LENGTH = 23;
constexpr int TALLY_MAX_CANDIDATES = 24;

// The candidates of one choice.
struct EncodingTally {
  uint8_t kinds[TALLY_MAX_CANDIDATES];     // in the order they were tallied
  uint8_t matched[TALLY_MAX_CANDIDATES];   // the analyser met no error
  int32_t count;
  int32_t matchedCount;                   // matched candidates other than UTF-16 (2, 7)
  int32_t matchedWithEvidence;            // ... of those with non-ASCII content of their own
  int32_t withEvidence;                   // candidates with evidence
  int32_t unmatchedWithErrors;            // unmatched with errors, Unicode kinds left out
  int32_t firstMatched;                   // 0 = none
  int32_t selectMode;                     // every kind offered, nothing marked
};

// What a detection leaves for the choice, seen through the reader that ran it.
struct EncodingAnalyserView {
  void* context;
  // 1 when the reader has an analyser of the kind; *errors and *evidence (non-ASCII
  // content) are then filled.
  int (*analyser)(void* context, int kind, uint32_t* errors, uint32_t* evidence);
  // The reader's byte-order-mark test of a UTF-16 kind (2 or 7). Null: fails.
  int (*byteOrderMarkTest)(void* context, int kind);
  // 1 when the reader has an analyser of the kind that counts common Japanese characters
  // (Shift-JIS, EUC-JP, UTF-8); *common is then filled. Null: no kind counts them.
  int (*commonScore)(void* context, int kind, uint32_t* common);
};

struct EncodingChoiceInput {
  const uint8_t* detectOrder;     // DETECT_ORDER_LENGTH kinds
  int currentEncoding;            // the detector's own choice
  int fixedEncoding;              // the configuration's fixed encoding, 0 = none
  int defaultEncoding;            // the configuration's default kind
  // The Auto sense dialog over the tally: the chosen kind, 0 = cancelled. Null: 0.
  int (*askDialog)(void* context, const EncodingTally* tally, int currentEncoding);
  void* dialogContext;
};

// Builds the tally of a detection (kinds 17, 23 and above are never tallied). *jisErrors
// (may be null) tells whether the JIS analyser met errors.
void TallyEncodingCandidates(const EncodingAnalyserView* reader, const uint8_t* detectOrder,
                             EncodingTally* tally, int* jisErrors);

// The end of an automatic detection. *fromConfiguration is set when the text fitted every
// candidate and the configuration decided; *ambiguous when two or more candidates matched.
// Two or more matched candidates with non-ASCII content ask, unless the common Japanese
// characters already decided (EncodingDecidedByCommonCharacters): the detector's choice.
int ChooseDetectedEncoding(const EncodingAnalyserView* reader, const EncodingChoiceInput* input, int ask,
                           int* fromConfiguration, int* ambiguous);

// Whether the detector's choice (input->currentEncoding) stands out by the common Japanese
// characters it read: it is Shift-JIS, EUC-JP or UTF-8, every other matched candidate with
// non-ASCII content is one of those three too, and the choice read at least half as many
// common characters again as each of them (the margin by which the detector itself takes
// Shift-JIS over UTF-8 outright). UTF-8 bytes of kana are valid Shift-JIS pairs as well,
// but read as Shift-JIS they are mostly rare kanji.
int EncodingDecidedByCommonCharacters(const EncodingAnalyserView* reader, const EncodingChoiceInput* input,
                                      const EncodingTally* tally);

// The tally of the "Specify encoding" answer: every kind of the detection order and binary.
void TallyAllEncodings(const uint8_t* detectOrder, EncodingTally* tally);

// --- conversion reports -------------------------------------------------------------

enum {
  REPORT_JUMP_ILLEGAL = 1,       // simple dialogs: jump to the first illegal character
  REPORT_CANCEL = 2,
  REPORT_SPECIFY_ENCODING = 1419,
  REPORT_JUMP_CONVERTED = 2218,  // first converted NUL
  REPORT_JUMP_MIXED = 2220,      // first mixed line end
  REPORT_JUMP_ILLEGAL_FULL = 2227,
};
enum { REPORT_DIALOG_SAVE = 1593, REPORT_DIALOG_BINARY = 1580, REPORT_DIALOG_FULL = 1668 };
enum ReportIcon { REPORT_ICON_WARNING = 1, REPORT_ICON_INFORMATION = 2 };

struct ConversionReportRequest {
  int32_t saving;
  int32_t binaryDocument;
  uint8_t encoding;
  const void* statistics;        // the decoder's statistics
  int32_t errors;                // section flags
  int32_t nulsConverted;
  int32_t mixedLineEnds;
};

struct ReportSection {
  int icon;
  const char* text;
  int showNote;                  // the section's note under the text is shown
  int buttons[2];                // 0 = none
};

// What the report dialog shows.
struct ConversionReportPlan {
  int dialogId;
  char text[64];                 // the simple dialogs' message
  const char* caption;           // null: the dialog's own caption
  int buttons[3];                // simple dialogs: the buttons they offer, 0 = none
  ReportSection sections[3];     // the full report's sections shown, moved up in order
  int sectionCount;
  int separators;                // lines between the sections are kept
  int defaultButton;
};

// nullCharConv: the NUL conversion setting (not 0 = to special characters); lineEndsShown:
// the line-end display is already on.
void PlanConversionReport(const ConversionReportRequest* request, int nullCharConv, int lineEndsShown,
                          ConversionReportPlan* plan);
// Whether a button id ends the report.
int IsConversionReportAnswer(const ConversionReportPlan* plan, int id);

// The Auto sense dialog's close: with SPECIAL_ENCODE_DUMP (platform/EnvSwitchBits.h) set
// when it opened, the detection dump "EncodeDump.txt" beside the program file is deleted.
void DeleteEncodeDump();
