/*
 * Turns the per-kind results of a reader's analysers into one encoding number. The analysers are
 * asked through callbacks and their answers gathered in an EncodingTally, on which the choice then
 * rests: the first error-free kind, the detector's own choice, the dialog's answer or the
 * configured default. The report half stands apart: a plan is filled from the request's flags, and
 * button ids are later checked against that same plan. Apart from the constant name table no state
 * is kept between calls; the rest passes through the caller's structures.
 */
#include "files/EncodingChoice.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

namespace {
struct NameRow {
  uint8_t kind;
  const char* longName;
  const char* shortName;   // null: the long name
};
// Searched in this order; the first row whose kind matches wins.
const NameRow kNames[] = {
    {1, "Japanese(Shift-JIS)", nullptr},
    {3, "Japanese(EUC)", nullptr},
    {4, "Japanese(JIS)", nullptr},
    {2, "Unicode(UTF-16)", nullptr},
    {7, "Unicode(UTF-16,Big-Endian)", "Unicode(UTF-16,BE)"},
    {6, "Unicode(UTF-8)", nullptr},
    {5, "Unicode(UTF-7)", nullptr},
    {8, "European", nullptr},
    {9, "Simplified Chinese(GB2312)", "GB2312"},
    {10, "Traditional Chinese(Big-5)", "Big-5"},
    {11, "Hangul", nullptr},
    {12, "Hangul(Johab)", nullptr},
    {13, "East Europe", nullptr},
    {14, "Baltic", nullptr},
    {15, "Greek", nullptr},
    {16, "Russian", nullptr},
    {17, "Symbol", nullptr},
    {18, "Trukish", nullptr},
    {19, "Hebrew", nullptr},
    {20, "Arabic", nullptr},
    {21, "Thai", nullptr},
    {22, "Vietnamese", nullptr},
    {23, "Macintosh", nullptr},
    {24, "OEM/DOS", nullptr},
    {25, "Other", nullptr},
    {26, "Binary Mode", nullptr},
    {27, "Unicode(UTF-32)", nullptr},
    {28, "Unicode(UTF-32,Big-Endian)", "Unicode(UTF-32,BE)"},
};

// Returns the length actually written, so a name cut to fit gives the cut length: "Greek" into 4
// bytes leaves "Gre" and returns 3. An unknown kind gives an empty string and 0.
int CopyName(char* out, int size, int kind, bool shortForm) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  for (const NameRow& r : kNames) {
    // Only the low six bits of kind are compared, so higher bits do not hinder the lookup: 0x41
    // finds the row of kind 1.
    if (r.kind != (kind & 0x3F)) continue;
    const char* name = shortForm && r.shortName ? r.shortName : r.longName;
    snprintf(out, (size_t)size, "%s", name);
    return (int)strlen(out);
  }
  return 0;
}

bool IsUtf16(int kind) { return kind == 2 || kind == 7; }
// Kind 6 is not in this set, so errors in a UTF-8 reading do count towards unmatchedWithErrors.
bool IsUnicodeKind(int kind) { return kind == 2 || kind == 5 || kind == 7 || kind == 27 || kind == 28; }
// Kinds with an analyser of their own or among the reader's code-page analysers.
bool IsTalliedKind(int kind) { return kind >= 1 && kind <= 22 && kind != 17; }
}  // namespace

int GetEncodingName(char* out, int size, int kind) { return CopyName(out, size, kind, false); }
int GetEncodingShortName(char* out, int size, int kind) { return CopyName(out, size, kind, true); }

void TallyEncodingCandidates(const EncodingAnalyserView* reader, const uint8_t* order, EncodingTally* t,
                             int* jisErrors) {
  // Cleared before the argument checks, so a missing reader or order leaves an empty tally, which
  // sends ChooseDetectedEncoding on to the configuration.
  memset(t, 0, sizeof *t);
  if (jisErrors) *jisErrors = 0;
  if (!reader || !reader->analyser || !order) return;
  for (int i = 0; i < DETECT_ORDER_LENGTH && t->count < TALLY_MAX_CANDIDATES; i++) {
    int kind = order[i];
    if (!IsTalliedKind(kind)) continue;
    bool seen = false;
    for (int k = 0; k < t->count; k++) seen = seen || t->kinds[k] == kind;
    if (seen) continue;   // a kind listed twice in the order is one candidate
    uint32_t errors = 0, evidence = 0;
    if (!reader->analyser(reader->context, kind, &errors, &evidence)) continue;
    int at = t->count++;
    t->kinds[at] = (uint8_t)kind;
    if (evidence) t->withEvidence++;
    if (!errors) {
      t->matched[at] = 1;
      // Set for UTF-16 as well, although the counts below leave it out: with only kind 2 free of
      // errors, firstMatched is 2 and matchedCount stays 0.
      if (!t->firstMatched) t->firstMatched = kind;
      if (!IsUtf16(kind)) {
        t->matchedCount++;
        if (evidence) t->matchedWithEvidence++;
      }
    } else {
      if (!IsUnicodeKind(kind)) t->unmatchedWithErrors++;
      if (kind == 4 && jisErrors) *jisErrors = 1;
    }
  }
}

static int AskThroughDialog(const EncodingChoiceInput* in, const EncodingTally* tally) {
  // Zero, from a cancelled dialog or for want of a callback, keeps the detector's choice.
  int answer = in->askDialog ? in->askDialog(in->dialogContext, tally, in->currentEncoding) : 0;
  return answer ? answer : in->currentEncoding;
}

int EncodingDecidedByCommonCharacters(const EncodingAnalyserView* reader, const EncodingChoiceInput* in,
                                      const EncodingTally* tally) {
  auto counts = [](int kind) { return kind == 1 || kind == 3 || kind == 6; };
  const int chosen = in->currentEncoding;
  if (!reader || !reader->commonScore || !reader->analyser || !counts(chosen)) return 0;
  uint32_t own = 0;
  // A score of zero is refused here, because the margin test below would pass it against rivals
  // that also read none.
  if (!reader->commonScore(reader->context, chosen, &own) || own == 0) return 0;
  bool chosenMatched = false;
  for (int i = 0; i < tally->count; i++) {
    const int kind = tally->kinds[i];
    if (!tally->matched[i] || IsUtf16(kind)) continue;
    uint32_t errors = 0, evidence = 0;
    // A candidate that met no non-ASCII content is no rival. The choice itself needs some too, or
    // chosenMatched stays false.
    if (!reader->analyser(reader->context, kind, &errors, &evidence) || !evidence) continue;
    if (kind == chosen) {
      chosenMatched = true;
      continue;
    }
    uint32_t other = 0;
    if (!counts(kind) || !reader->commonScore(reader->context, kind, &other)) return 0;
    // Tests for one and a half times the rival's score without fractions: against 20, a score of
    // 30 gives 60 to 60 and stands, 29 gives 58 and fails. The 64-bit casts keep the products from
    // wrapping.
    if ((uint64_t)own * 2 < (uint64_t)other * 3) return 0;
  }
  return chosenMatched ? 1 : 0;
}

int ChooseDetectedEncoding(const EncodingAnalyserView* reader, const EncodingChoiceInput* in, int ask,
                           int* fromConfiguration, int* ambiguous) {
  if (fromConfiguration) *fromConfiguration = 0;
  if (ambiguous) *ambiguous = 0;
  EncodingTally tally;
  int jisErrors = 0;
  TallyEncodingCandidates(reader, in->detectOrder, &tally, &jisErrors);
  // A file only the JIS analyser rejects (an escape-like byte in plain text) is no sign
  // that the candidates disagree.
  bool onlyJisRejects = tally.unmatchedWithErrors == 1 && jisErrors;
  // Plain ASCII that the candidates accept has neither evidence nor errors, so it skips this
  // branch.
  if (tally.matchedWithEvidence > 0 || (tally.unmatchedWithErrors > 0 && !onlyJisRejects)) {
    if (tally.matchedCount >= 2 && ambiguous) *ambiguous = 1;
    // Without a question the detection order acts as the priority: if 3 is listed before 1 and
    // both match, the answer is 3 even when the detector chose 1.
    if (!ask) return tally.firstMatched ? tally.firstMatched : in->currentEncoding;
    if (tally.matchedCount < 2) return in->currentEncoding;
    if (EncodingDecidedByCommonCharacters(reader, in, &tally)) return in->currentEncoding;
    return AskThroughDialog(in, &tally);
  }
  // The text fits every candidate: the configuration decides.
  if (fromConfiguration) *fromConfiguration = 1;
  if (in->fixedEncoding) return in->fixedEncoding;
  int kind = in->defaultEncoding;
  // A UTF-16 default is followed only when the byte-order mark confirms it; otherwise Shift-JIS
  // (1) is used, since ASCII bytes taken in pairs as UTF-16 would give wrong characters.
  if (IsUtf16(kind)) {
    bool bom = reader && reader->byteOrderMarkTest && reader->byteOrderMarkTest(reader->context, kind);
    if (!bom) kind = 1;
  }
  return kind;
}

void TallyAllEncodings(const uint8_t* order, EncodingTally* t) {
  memset(t, 0, sizeof *t);
  t->selectMode = 1;
  // Stops one slot short of the array, so that binary (26) has room after the loop.
  for (int i = 0; order && i < DETECT_ORDER_LENGTH && t->count < TALLY_MAX_CANDIDATES - 1; i++) {
    int kind = order[i];
    if (kind < 1 || kind > 28) continue;
    bool seen = false;
    for (int k = 0; k < t->count; k++) seen = seen || t->kinds[k] == kind;
    if (!seen) t->kinds[t->count++] = (uint8_t)kind;
  }
  t->kinds[t->count++] = 26;
}

// --- conversion reports -------------------------------------------------------------

void PlanConversionReport(const ConversionReportRequest* r, int nullCharConv, int lineEndsShown,
                          ConversionReportPlan* plan) {
  memset(plan, 0, sizeof *plan);
  if (r->saving || r->binaryDocument) {
    plan->dialogId = r->saving ? REPORT_DIALOG_SAVE : REPORT_DIALOG_BINARY;
    snprintf(plan->text, sizeof plan->text, "Character convert error at %s.", r->saving ? "Save file" : "Load file");
    int at = 0;
    if (!r->saving) plan->buttons[at++] = REPORT_SPECIFY_ENCODING;
    plan->buttons[at++] = REPORT_JUMP_ILLEGAL;
    plan->buttons[at++] = REPORT_CANCEL;
    // Slot 0 is the jump to the illegal character when saving and the encoding choice when
    // loading.
    plan->defaultButton = plan->buttons[0];
    return;
  }
  // Sections are appended in a fixed order, at most one for each flag, so three slots are enough.
  // With only mixedLineEnds set, that section lands in slot 0.
  plan->dialogId = REPORT_DIALOG_FULL;
  if (r->errors) {
    plan->sections[plan->sectionCount++] = {REPORT_ICON_WARNING, "Character convert error at load file.", 0,
                                            {REPORT_SPECIFY_ENCODING, REPORT_JUMP_ILLEGAL_FULL}};
  } else {
    plan->caption = "File information";
  }
  if (r->nulsConverted) {
    plan->sections[plan->sectionCount++] = {
        REPORT_ICON_INFORMATION,
        nullCharConv ? "Convert NULL character to Special charanter." : "Convert NULL character to Space.", 0,
        {REPORT_JUMP_CONVERTED, 0}};
  }
  if (r->mixedLineEnds) {
    plan->sections[plan->sectionCount++] = {REPORT_ICON_INFORMATION, "There is mixed return code in file.",
                                            lineEndsShown ? 0 : 1, {REPORT_JUMP_MIXED, 0}};
  }
  plan->separators = plan->sectionCount > 1;
  if (!plan->sectionCount) {
    plan->defaultButton = REPORT_CANCEL;
  } else {
    // The first section's jump button: for the errors section the full report's jump.
    const ReportSection& first = plan->sections[0];
    // Only the errors section fills its second slot, so a report with errors defaults to 2227 and
    // one that starts with converted NULs to 2218.
    plan->defaultButton = first.buttons[1] ? first.buttons[1] : first.buttons[0];
  }
}

// The plan must be the one the dialog was built from, as the button of a section left out is no
// answer. Empty slots hold 0 and are skipped, so id 0 is never accepted.
int IsConversionReportAnswer(const ConversionReportPlan* plan, int id) {
  if (id == REPORT_CANCEL) return 1;
  if (plan->dialogId != REPORT_DIALOG_FULL) {
    for (int b : plan->buttons)
      if (b && b == id) return 1;
    return 0;
  }
  for (int i = 0; i < plan->sectionCount; i++)
    for (int b : plan->sections[i].buttons)
      if (b && b == id) return 1;
  return 0;
}

void DeleteEncodeDump() {
  // The 16 extra characters hold "EncodeDump.txt" and its terminator (15) even when the last
  // backslash ends the path.
  WCHAR path[MAX_PATH + 16];
  DWORD n = GetModuleFileNameW(0, path, MAX_PATH);
  // A path that did not fit makes the call return the buffer size, and a cut path could name the
  // wrong folder.
  if (n == 0 || n >= MAX_PATH) return;
  WCHAR* slash = wcsrchr(path, L'\\');
  if (!slash) return;
  wcscpy(slash + 1, L"EncodeDump.txt");
  DeleteFileW(path);
}
