/*
 * Holds the pass for each highlight type and the language list of the configuration dialog. The
 * pass table is indexed directly by type, so the order of its entries is the numbering itself. The
 * list has its own display order, so LanguageListRowOf folds variants onto a listed type and then
 * searches by type, not by position.
 */
#include "highlight/LanguagePasses.h"

const HilightLangPass g_apfnHilightLang[HILIGHT_TYPE_COUNT] = {
    NoLanguagePass,       // 0
    HtmlLinePass,         // 1 HTML/XML
    HtmlLinePass,         // 2 older HTML variants
    HtmlLinePass,         // 3
    HtmlLinePass,         // 4
    CLinePass,            // 5
    VisualBasicLinePass,  // 6
    PascalLinePass,       // 7
    AssemblyLinePass,     // 8
    PerlLinePass,         // 9
    VhdlLinePass,         // 10
    VerilogLinePass,      // 11
    AutoLispLinePass,     // 12
    TexLinePass,          // 13
    PlSqlLinePass,        // 14
    MacroLinePass,        // 15
    TermScriptLinePass,   // 16
    Fortran77LinePass,    // 17
    HtmlLinePass,         // 18
    Fortran90LinePass,    // 19
    HtmlLinePass,         // 20
    CIfdefLinePass,       // 21
    ShellLinePass,        // 22
    ExplorerPageLinePass, // 23
    NoLanguagePass,       // 24 none, chosen explicitly
    CssLinePass,          // 25
    RubyLinePass,         // 26
    UserRegionLinePass,   // 27
    PythonLinePass,       // 28
};

const LanguageListRow g_aLanguageList[LANGUAGE_LIST_ROWS] = {
    {0, 660},  {1, 515},  {25, 777}, {5, 511},  {6, 512},  {7, 513},  {8, 514},
    {9, 519},  {26, 174}, {28, 859}, {10, 520}, {11, 522}, {12, 523}, {13, 524},
    {14, 525}, {15, 530}, {16, 531}, {17, 536}, {19, 542}, {22, 680}, {23, 682},
};

int LanguageListRowOf(int type) {
  if (type == 21) type = 5;
  if (type == 2 || type == 3 || type == 4 || type == 18 || type == 20) type = 1;
  // 24 runs the same pass as 0 and shares its row. Type 27 has no row in the list, so the search
  // ends with -1 for it.
  if (type == 24) type = 0;
  for (int i = 0; i < LANGUAGE_LIST_ROWS; i++)
    if (g_aLanguageList[i].type == type) return i;
  return -1;
}

uint32_t NoLanguagePass(uint32_t, const char*, const char*, COLOR_LINE*, ColorView*, uint32_t) { return 0; }
