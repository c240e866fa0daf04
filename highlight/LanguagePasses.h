// The language passes: one routine per highlight type that scans one logical line,
// colours its comments, strings and language-specific parts, and returns the lexer
// state in effect at the start of the next line.
//
// Contract of every pass: state is the byte in effect at the line's start; [text, end)
// is the whole logical line without its line end and without "[EOF]"; line is the run
// array to colour, or null when only the state is wanted (the pass must then give the
// same state and colour nothing); firstRow is the row the line starts at. Only the
// low 8 bits of the result are kept.
#pragma once
#include <stdint.h>
#include "highlight/ColorRuns.h"

struct ColorView;

typedef uint32_t (*HilightLangPass)(uint32_t state, const char* text, const char* end, COLOR_LINE* line,
                                    ColorView* view, uint32_t firstRow);

constexpr int HILIGHT_TYPE_COUNT = 29;
extern const HilightLangPass g_apfnHilightLang[HILIGHT_TYPE_COUNT];

// The Language list of the configuration dialog: {highlight type, string id} in order.
struct LanguageListRow {
  int32_t type;
  int32_t stringId;
};
constexpr int LANGUAGE_LIST_ROWS = 21;
extern const LanguageListRow g_aLanguageList[LANGUAGE_LIST_ROWS];
// The row the list shows for a type (21 on the row of 5; 2, 3, 4, 18, 20 on HTML), or -1.
int LanguageListRowOf(int type);

uint32_t NoLanguagePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t HtmlLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t CLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t VisualBasicLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t PascalLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t AssemblyLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t PerlLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t VhdlLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t VerilogLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t AutoLispLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t TexLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t PlSqlLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t MacroLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t TermScriptLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t Fortran77LinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t Fortran90LinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t CIfdefLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t ShellLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t ExplorerPageLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t CssLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t RubyLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t UserRegionLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);
uint32_t PythonLinePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t);

// --- the region pass (regions whose end text was chosen where they opened) ---------------
// -1 when no region is open any more (*continueAt: where the caller goes on), else the
// new state (bit 7 set) when a region is still open at the line end.
int32_t RegionPass(uint32_t* state, const char* lineStart, const char** position, const char* lineEnd,
                   COLOR_LINE* line, ColorView* view, uint32_t row, const char** continueAt);
// RegionPass over [position, end) that only colours the body (no end search), unless
// a guarded call is already running.
int32_t RunGuardedMultiLine(uint32_t state, const char* lineStart, const char* position, const char* end,
                            COLOR_LINE* line, ColorView* view, uint32_t row, const char** continueAt);
