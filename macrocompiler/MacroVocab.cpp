#include "macrocompiler/MacroVocab.h"

#include <string.h>

namespace {

struct CommandName { uint16_t number; const char* name; };
struct ValueKeyword { uint16_t token; const char* name; };
using FunctionName = MacroFunctionInfo;
struct StatementName { uint8_t opcode; const char* name; };

// The editor's command numbers that have a macro name; every other slot of the
// 498 is empty.
static const CommandName kCommandNames[] = {
  {1, "newfile"},
  {2, "prevmark"},
  {3, "SAVEAS"},
  {4, "OPEN"},
  {5, "save"},
  {6, "LOAD"},
  {7, "APPENDSAVE"},
  {8, "INSERTFILE"},
  {9, "saveexit"},
  {10, "exit"},
  {11, "exitall"},
  {12, "saveexitall"},
  {13, "reopen"},
  {14, "cursorup"},
  {15, "cursordown"},
  {16, "cursorright"},
  {17, "cursorleft"},
  {18, "wordright"},
  {19, "wordleft"},
  {20, "gokakko"},
  {21, "golinetop"},
  {22, "golineend"},
  {23, "gofiletop"},
  {24, "gofileend"},
  {27, "rollup"},
  {28, "rolldown"},
  {29, "goscreentop"},
  {30, "goscreenend"},
  {31, "firstup"},
  {32, "firstdown"},
  {33, "golastupdated"},
  {34, "jump"},
  {36, "redo"},
  {37, "beginsel"},
  {38, "beginrect"},
  {39, "selectall"},
  {40, "copy"},
  {41, "paste"},
  {42, "cut"},
  {43, "appendcopy"},
  {44, "appendcut"},
  {45, "delete"},
  {47, "deleteafter"},
  {48, "deletebefore"},
  {49, "deleteword"},
  {50, "backspace"},
  {52, "casechange"},
  {53, "controlcode"},
  {54, "CONFIG"},
  {55, "keyassign"},
  {56, "setmark"},
  {57, "marklist"},
  {58, "record"},
  {59, "grepdialog"},
  {60, "PLAY"},
  {61, "nexttarnwick"},
  {62, "find"},
  {65, "replace"},
  {66, "tagjump"},
  {67, "directtagjump"},
  {68, "backtagjump"},
  {69, "menu1"},
  {70, "menu2"},
  {71, "menu3"},
  {72, "menu4"},
  {73, "menu5"},
  {74, "menu6"},
  {75, "menu7"},
  {76, "menu8"},
  {77, "insertline"},
  {78, "insertreturn"},
  {79, "overwriteswitch"},
  {80, "tab"},
  {81, "ENV"},
  {82, "VK_INSERT"},
  {83, "VK_INSERT_SHIFT"},
  {84, "VK_INSERT_CTRL"},
  {85, "VK_DEL"},
  {86, "VK_DEL_SH"},
  {87, "VK_DEL_CTRL"},
  {88, "VK_RET"},
  {89, "VK_RET_SH"},
  {90, "VK_RET_CTRL"},
  {91, "VK_BACK"},
  {92, "VK_BACK_SH"},
  {93, "VK_BACK_CTRL"},
  {94, "selectword"},
  {95, "help"},
  {96, "about"},
  {97, "windowvert"},
  {98, "windowhorz"},
  {99, "windowcascade"},
  {100, "windowtiling"},
  {101, "editmenu"},
  {102, "VK_F10"},
  {103, "VK_F10_SH"},
  {104, "VK_F10_CTRL"},
  {105, "saverecord"},
  {106, "loadrecord"},
  {107, "windowlist"},
  {108, "toupper"},
  {109, "editcommand"},
  {110, "prevpos"},
  {111, "iconall"},
  {112, "COMPFILE"},
  {113, "EXECPROGRAM"},
  {114, "imeconvforgot"},
  {115, "imeregisterword"},
  {116, "msdnlibrary"},
  {118, "openbytarnwick"},
  {119, "copy2"},
  {120, "prevtarnwick"},
  {121, "imeswitch"},
  {123, "pasterect"},
  {124, "freecursorswitch"},
  {126, "tolower"},
  {127, "tohankaku"},
  {128, "tozenkakuhira"},
  {129, "tozenkakukata"},
  {132, "closenew"},
  {133, "quit"},
  {134, "CHANGENAME"},
  {135, "showcode"},
  {136, "showlineno"},
  {137, "tospace"},
  {138, "totab"},
  {139, "undelete"},
  {141, "clist"},
  {142, "splitswitch"},
  {143, "REGISTMACRO"},
  {144, "maketags"},
  {145, "refcopy"},
  {146, "macro1"},
  {147, "macro2"},
  {148, "macro3"},
  {149, "macro4"},
  {150, "macro5"},
  {151, "macro6"},
  {152, "macro7"},
  {153, "macro8"},
  {154, "macro9"},
  {155, "macro10"},
  {156, "macro11"},
  {157, "macro12"},
  {158, "macro13"},
  {159, "macro14"},
  {160, "macro15"},
  {161, "gowordend"},
  {162, "gowordtop"},
  {166, "indent"},
  {167, "unindent"},
  {168, "shifttab"},
  {169, "selectcfunc"},
  {170, "nextfunc"},
  {171, "prevfunc"},
  {172, "repeataction"},
  {173, "EXECMACRO"},
  {174, "finddefup"},
  {175, "EXITALL2"},
  {176, "SAVEEXTALL2"},
  {177, "SAVEALL2"},
  {178, "saveall"},
  {179, "tarnwickhelp"},
  {180, "readonlyswitch"},
  {181, "nextmark"},
  {182, "vk_del_ctrl_sh"},
  {183, "FINDLINK"},
  {184, "FINDUPLINK"},
  {185, "goleftkakko"},
  {186, "gorightkakko"},
  {187, "browsemodeswitch"},
  {188, "help2"},
  {189, "macrohelp"},
  {190, "gosearchstarted"},
  {191, "findword"},
  {192, "rollup2"},
  {193, "rolldown2"},
  {194, "deletewordall"},
  {195, "deletewordfront"},
  {196, "getsearch"},
  {197, "halfnextpage"},
  {198, "halfprevpage"},
  {200, "wordrightsalnen"},
  {201, "MACSEP"},
  {202, "alwaystopswitch"},
  {203, "golinetop2"},
  {204, "golineend2"},
  {205, "macro16"},
  {206, "macro17"},
  {207, "macro18"},
  {208, "macro19"},
  {209, "macro20"},
  {210, "macro21"},
  {211, "macro22"},
  {212, "macro23"},
  {213, "macro24"},
  {214, "macro25"},
  {215, "macro26"},
  {216, "macro27"},
  {217, "macro28"},
  {218, "macro29"},
  {219, "macro30"},
  {220, "goupdatedown"},
  {221, "goupdateup"},
  {222, "clearupdates"},
  {223, "capslockforgot"},
  {224, "saveupdatedall"},
  {225, "SAVEUPDATEDALL2"},
  {226, "nexttarnwickicon"},
  {227, "prevtarnwickicon"},
  {228, "redraw"},
  {229, "poppaste"},
  {230, "showcliphist"},
  {231, "savelf"},
  {232, "execcommand"},
  {233, "help3"},
  {305, "copyurl"},
  {338, "showoutline"},
  {340, "iconthistab"},
  {355, "rangeeditin"},
  {356, "rangeeditout"},
  {365, "golineend3"},
  {368, "unfold"},
  {372, "unfoldall"},
  {374, "showfoldingbar"},
  {375, "showoutlinebar"},
  {383, "refpaste"},
  {396, "syncoutline"},
  {415, "fullscreen"},
  {416, "OPENFILEPART"},
  {417, "refreshtabstop"},
  {434, "cutword"},
  {435, "poppaste2"},
  {436, "form"},
  {437, "showformline"},
  {441, "copyformed"},
  {443, "unform"},
  {444, "showcharcount"},
  {447, "colormarkerdialog"},
  {449, "backtab"},
  {450, "forwardtab"},
  {453, "quitall"},
  {458, "gotagpair"},
  {462, "help4"},
  {463, "help5"},
  {464, "help6"},
  {466, "nextresult"},
  {467, "prevresult"},
  {483, "cutafter"},
  {488, "selectallfound"},
  {489, "tomultiselect"},
  {491, "invertselection"},
  {493, "clearcolormarkerallfound"},
  {494, "reservemultisel"},
  {495, "selectreservedmultisel"},
  {496, "clearreservedmultisel"},
  {497, "clearreservedmultiselall"},
  {498, "findmarkerlist"},
};

static const ValueKeyword kValueKeywords[] = {
  {18, "result"},
  {19, "yes"},
  {20, "no"},
  {21, "true"},
  {22, "false"},
  {23, "eof"},
  {24, "code"},
  {25, "x"},
  {26, "y"},
  {27, "lineno"},
  {28, "linelen"},
  {29, "linelen2"},
  {30, "return"},
  {31, "freecursor"},
  {32, "updated"},
  {33, "column"},
  {34, "anyclipboard"},
  {35, "linecount"},
  {36, "selecting"},
  {37, "rectselecting"},
  {38, "overwrite"},
  {39, "seltopx"},
  {40, "seltopy"},
  {41, "selendx"},
  {42, "selendy"},
  {43, "tabcount"},
  {44, "imestate"},
  {45, "searchoption"},
  {46, "readonly"},
  {47, "windowwidth"},
  {48, "windowheight"},
  {49, "windowposx"},
  {50, "windowposy"},
  {51, "windowcx"},
  {52, "windowcy"},
  {53, "width"},
  {54, "replay"},
  {55, "tickcount"},
  {56, "splitstate"},
  {57, "browsemode"},
  {58, "windowstate"},
  {59, "indentstate"},
  {60, "kinsokustate"},
  {61, "hilightstate"},
  {62, "linespace"},
  {63, "linenostate"},
  {64, "pagestate"},
  {65, "tcolor"},
  {66, "bcolor"},
  {67, "lcolor"},
  {68, "ccolor"},
  {69, "rcolor"},
  {70, "fontsize"},
  {71, "boldstate"},
  {72, "showtab"},
  {73, "backup"},
  {74, "ignoreeof"},
  {75, "cxscreen"},
  {76, "cyscreen"},
  {77, "keypressed"},
  {78, "tarnwickcount"},
  {79, "filename"},
  {80, "basename"},
  {81, "directory"},
  {82, "searchbuffer"},
  {83, "getclipboard"},
  {84, "tarnwickdir"},
  {85, "windir"},
  {86, "winsysdir"},
  {87, "date"},
  {88, "time"},
  {89, "fontname"},
  {123, "filename2"},
  {124, "basename2"},
  {125, "directory2"},
  {126, "filename3"},
  {127, "basename3"},
  {128, "directory3"},
  {129, "hilighttitle"},
  {130, "showruler"},
  {131, "tabruler"},
  {132, "rulercolor"},
  {133, "rulerbackcolor"},
  {134, "correctlineno"},
  {135, "charset"},
  {135, "encode"},
  {136, "savewitheof"},
  {137, "version"},
  {138, "xworkarea"},
  {139, "yworkarea"},
  {140, "cxworkarea"},
  {141, "cyworkarea"},
  {142, "colorcode"},
  {161, "foldable"},
  {162, "folded"},
  {163, "getfocus"},
  {164, "event"},
  {169, "configstate"},
  {175, "searchmode"},
  {176, "linecount2"},
  {177, "dayofweeknum"},
  {178, "marked"},
  {179, "monitor"},
  {180, "monitorcount"},
  {181, "fontcharset"},
  {182, "unicode"},
  {183, "foundtopx"},
  {184, "foundtopy"},
  {185, "foundendx"},
  {186, "foundendy"},
  {187, "inselecting"},
  {188, "windowstate2"},
  {189, "seltopcolumn"},
  {190, "seltoplineno"},
  {191, "selendcolumn"},
  {192, "selendlineno"},
  {193, "foundhilighting"},
  {194, "tabmode"},
  {195, "tabgroup"},
  {196, "taborder"},
  {197, "tabtotal"},
  {198, "tabgrouporder"},
  {199, "tabgrouptotal"},
  {200, "foundoption"},
  {202, "fontmode"},
  {203, "rangeedittop"},
  {204, "rangeeditend"},
  {205, "rangeeditmode"},
  {206, "screentopy"},
  {207, "macrodir"},
  {208, "loaddllfile"},
  {209, "year"},
  {210, "month"},
  {211, "day"},
  {212, "hour"},
  {213, "minute"},
  {214, "second"},
  {215, "dayofweek"},
  {216, "currentmacrofilename"},
  {217, "currentmacrobasename"},
  {218, "currentmacrodirectory"},
  {219, "filetype"},
  {220, "replacebuffer"},
  {221, "grepfilebuffer"},
  {222, "foundbuffer"},
  {223, "currentconfigset"},
  {224, "platform"},
  {235, "searchoption2"},
  {236, "settingdir"},
  {237, "backupdir"},
  {242, "autocompstate"},
  {244, "scrolllinkhandle"},
  {245, "compfilehandle"},
  {0, ""},
};

static const FunctionName kFunctions[] = {
  {"strlen", 101, 0, kArgOne},
  {"length", 101, 0, kArgOne},
  {"inputchar", 110, 0, kArgOne},
  {"findtarnwick", 111, 0, kArgOne},
  {"tarnwickhandle", 112, 0, kArgOne},
  {"tarnwickorder", 113, 0, kArgOne},
  {"getenv", 115, 0, kArgOne},
  {"char", 103, 0, kArgOne},
  {"str", 104, 0, kArgOne},
  {"val", 105, 0, kArgOne},
  {"ascii", 106, 0, kArgOne},
  {"dderequest", 114, 0, kArgOne},
  {"findwindow", 116, 0, kArgOnePlus},
  {"findwindowclass", 117, 0, kArgOne},
  {"existfile", 119, 0, kArgOnePlus},
  {"getregstr", 120, 0, kArgOne},
  {"getregnum", 121, 0, kArgOne},
  {"getregbinary", 173, 0, kArgOnePlus},
  {"getstaticvariable", 174, 0, kArgOnePlus},
  {"createobject", 225, 0, kArgOne},
  {"getobject", 226, 0, kArgOnePlus},
  {"getpropstr", 230, 0, kArgOnePlus},
  {"getpropnum", 231, 0, kArgOnePlus},
  {"getpropobj", 232, 0, kArgOnePlus},
  {"callmethod_returnstr", 227, 0, kArgOnePlus},
  {"callmethod_returnnum", 228, 0, kArgOnePlus},
  {"callmethod_returnobj", 229, 0, kArgOnePlus},
  {"member", 233, 0, kArgOnePlus},
  {"getcollection", 234, 0, kArgOnePlus},
  {"seterrormode", 238, 0, kArgOnePlus},
  {"getresultex", 241, 0, kArgOnePlus},
  {"getclipboardinfo", 243, 0, kArgOnePlus},
  {"charcount", 246, 0, kArgOnePlus},
  {"wcslen", 247, 0, kArgOne},
  {"wcsleftstr", 248, 0, kArgTwoPlus},
  {"wcsrightstr", 249, 0, kArgTwoPlus},
  {"wcsmidstr", 250, 0, kArgTwoOptThird},
  {"wcsstrstr", 251, 0, kArgTwoPlus},
  {"wcsstr", 251, 0, kArgTwoPlus},
  {"wcsstrrstr", 255, 12, kArgTwoPlus},
  {"wcsrstr", 255, 12, kArgTwoPlus},
  {"byteindex_to_charindex", 255, 1, kArgTwoPlus},
  {"charindex_to_byteindex", 255, 2, kArgTwoPlus},
  {"wideindex_to_charindex", 255, 3, kArgTwoPlus},
  {"charindex_to_wideindex", 255, 4, kArgTwoPlus},
  {"loaddll", 255, 9, kArgOne},
  {"getloaddllfile", 255, 10, kArgOne},
  {"iskeydown", 122, 0, kArgOnePlus},
  {"rightstr", 97, 0, kArgTwoPlus},
  {"leftstr", 98, 0, kArgTwoPlus},
  {"strstr", 100, 0, kArgTwoPlus},
  {"strrstr", 255, 11, kArgTwoPlus},
  {"midstr", 99, 0, kArgTwoOptThird},
  {"getinistr", 107, 0, kArgThree},
  {"getininum", 108, 0, kArgThree},
  {"gettext", 102, 0, kArgFourPlus},
  {"sendmessage", 118, 0, kArgFourPlus},
  {"input", 109, 0, kArgInput},
  {"dllfunc", 143, 0, kArgDllList},
  {"dllfuncstr", 144, 0, kArgDllList},
  {"dllfuncw", 252, 0, kArgDllList},
  {"dllfuncstrw", 253, 0, kArgDllList},
  {"getconfig", 145, 0, kArgOne},
  {"hex", 146, 0, kArgOne},
  {"getconfigcolor", 147, 0, kArgTwoPlus},
  {"getsearchhist", 148, 0, kArgOnePlus},
  {"getreplacehist", 149, 0, kArgOnePlus},
  {"gettagsfile", 150, 0, kArgOne},
  {"getfilehist", 151, 0, kArgOnePlus},
  {"getpathhist", 152, 0, kArgOne},
  {"gettext2", 153, 0, kArgFourPlus},
  {"columntox", 154, 0, kArgTwoPlus},
  {"linenotoy", 155, 0, kArgTwoPlus},
  {"xtocolumn", 156, 0, kArgTwoPlus},
  {"ytolineno", 157, 0, kArgTwoPlus},
  {"gettabhandle", 158, 0, kArgThree},
  {"getcurrenttab", 159, 0, kArgTwoPlus},
  {"unichar", 160, 0, kArgOne},
  {"geteventparam", 165, 0, kArgOne},
  {"tolower", 166, 0, kArgOnePlus},
  {"toupper", 167, 0, kArgOnePlus},
  {"filter", 168, 0, kArgFourPlus},
  {"getcolormarker", 170, 0, kArgOnePlus},
  {"gettitle", 171, 0, kArgOne},
  {"getarg", 172, 0, kArgOne},
  {"xpixel", 255, 5, kArgNone},
  {"ypixel", 255, 6, kArgNone},
  {"splitmode", 255, 7, kArgNone},
  {"argcount", 255, 8, kArgNone},
  {"formwidth", 255, 13, kArgNone},
  {"outlinehandle", 255, 14, kArgNone},
  {"lineselecting", 255, 15, kArgNone},
  {"selectionlock", 255, 16, kArgNone},
  {"mouseselecting", 255, 17, kArgNone},
  {"bom", 255, 18, kArgNone},
  {"formline", 255, 19, kArgNone},
  {"selopenx", 255, 20, kArgNone},
  {"selopeny", 255, 21, kArgNone},
  {"getautocompitem", 255, 22, kArgOne},
  {"lineupdated", 255, 23, kArgNone},
  {"enumcolormarkerlayer", 255, 24, kArgOne},
  {"geteventnotify", 255, 26, kArgOne},
  {"multiselecting", 255, 27, kArgNone},
};

// Statement keywords that map to one opcode each (endmacro and freedll are
// added below: their opcode depends on the operand).
static const StatementName kStatementNames[] = {
  {2, "searchup"},
  {2, "replaceup"},
  {3, "searchdown"},
  {3, "replacedown"},
  {4, "replaceall"},
  {5, "replaceallfast"},
  {8, "while"},
  {9, "if"},
  {10, "else"},
  {11, "call"},
  {13, "goto"},
  {14, "break"},
  {15, "continue"},
  {16, "return"},
  {17, "moveto"},
  {18, "movetolineno"},
  {19, "insert"},
  {20, "insertfix"},
  {21, "overwrite"},
  {22, "message"},
  {23, "question"},
  {27, "run"},
  {28, "runsync"},
  {29, "runsync2"},
  {31, "endmacroall"},
  {32, "inputpos"},
  {33, "writeinistr"},
  {34, "writeininum"},
  {35, "menu"},
  {36, "menuarray"},
  {37, "beep"},
  {38, "play"},
  {39, "playsync"},
  {40, "disabledraw"},
  {41, "enabledraw"},
  {42, "openfile"},
  {43, "loadfile"},
  {44, "readonlyopenfile"},
  {45, "readonlyloadfile"},
  {46, "saveas"},
  {47, "appendsave"},
  {48, "changename"},
  {49, "insertfile"},
  {50, "config"},
  {51, "disablebreak"},
  {52, "disableinvert"},
  {53, "enableinvert"},
  {54, "loadkeyassign"},
  {55, "mousemenu"},
  {56, "mousemenuarray"},
  {57, "execmacro"},
  {58, "envchanged"},
  {59, "setwindowsize"},
  {60, "setwindowpos"},
  {61, "setactivetarnwick"},
  {62, "closetarnwick"},
  {63, "closetarnwickforced"},
  {64, "ddeinitiate"},
  {65, "ddeterminate"},
  {66, "ddeexecute"},
  {67, "ddepoke"},
  {68, "ddestartadvice"},
  {69, "ddestopadvice"},
  {70, "ddewaitadvice"},
  {71, "setclipboard"},
  {72, "addclipboard"},
  {73, "beginclipboardread"},
  {74, "setsearch"},
  {75, "grep"},
  {76, "localgrep"},
  {77, "disableerrormsg"},
  {78, "enableerrormsg"},
  {79, "debuginfo"},
  {80, "showwindow"},
  {81, "showvars"},
  {82, "title"},
  {83, "compfile"},
  {84, "getcliphist"},
  {86, "openreg"},
  {87, "createreg"},
  {88, "closereg"},
  {89, "writeregstr"},
  {90, "writeregnum"},
  {91, "deletereg"},
  {92, "loadhilight"},
  {93, "loaddll"},
  {95, "refreshdatetime"},
  {96, "GREP"},
  {97, "refcopy2"},
  {98, "endsel"},
  {99, "clearupdated"},
  {100, "setreplace"},
  {101, "clearallmark"},
  {102, "savehilight"},
  {103, "searchdown2"},
  {104, "searchup2"},
  {105, "finddown2"},
  {106, "findup2"},
  {107, "setmonitor"},
  {108, "configcolor"},
  {109, "saveconfig"},
  {110, "escapeinselect"},
  {111, "setfontchangemode"},
  {112, "setgrepfile"},
  {113, "searchdialog"},
  {113, "replacedialog"},
  {114, "setsearchhist"},
  {115, "setreplacehist"},
  {116, "find2"},
  {117, "setfilehist"},
  {118, "setpathhist"},
  {119, "forceinselect"},
  {120, "setencode"},
  {121, "savekeyassign"},
  {122, "nexttab"},
  {123, "prevtab"},
  {124, "filter"},
  {125, "hilightfound"},
  {126, "finddown"},
  {127, "findup"},
  {128, "settabmode"},
  {129, "settabgroup"},
  {130, "settaborder"},
  {131, "configset"},
  {132, "grepdialog2"},
  {133, "fold"},
  {134, "nextfoldable"},
  {135, "prevfoldable"},
  {136, "selectfoldable"},
  {137, "foldall"},
  {138, "setcompatiblemode"},
  {139, "setfocus"},
  {140, "nextpage"},
  {141, "prevpage"},
  {142, "seteventnotify"},
  {143, "grepreplace"},
  {144, "grepreplacedialog2"},
  {145, "autocomplete"},
  {146, "gowordtop2"},
  {147, "gowordend2"},
  {148, "openbyshell"},
  {149, "setfloatmode"},
  {150, "begingroupundo"},
  {151, "endgroupundo"},
  {152, "colormarker"},
  {153, "undo"},
  {154, "nextcolormarker"},
  {155, "prevcolormarker"},
  {156, "wordleft2"},
  {157, "seterrormode"},
  {158, "split"},
  {159, "runex"},
  {160, "savedesktop"},
  {161, "restoredesktop"},
  {162, "deletefile"},
  {163, "disablehistory"},
  {164, "writeregbinary"},
  {165, "findspecial"},
  {166, "setstaticvariable"},
  {167, "deleteline2"},
  {168, "moveto2"},
  {169, "releaseobject"},
  {170, "setpropstr"},
  {171, "setpropnum"},
  {172, "sleep"},
  {173, "callmethod"},
  {174, "member"},
  {175, "print"},
  {176, "nextcompfile"},
  {177, "prevcompfile"},
  {178, "clearcliphist"},
  {180, "scrolllink"},
  {181, "keepobject"},
  {184, "setpropobj"},
  {185, "loadbookmark"},
  {186, "savebookmark"},
  {187, "enablebreak"},
  {188, "refreshoutline"},
  {190, "allowobjparam"},
  {191, "nextoutlineitem"},
  {192, "prevoutlineitem"},
  {193, "copyword"},
  {194, "deletecolormarker"},
  {195, "deletecolormarkerall"},
  {196, "selectcolumn"},
  {197, "selectcolormarker"},
  {198, "colormarkerallfound"},
  {199, "deleteline"},
  {200, "selectline"},
  {201, "copyline"},
  {202, "cutline"},
  {203, "beginlinesel"},
  {204, "dupline"},
};

const uint8_t kBare[] = {10, 14, 15, 30, 31, 37, 40, 51, 52, 53, 58, 65, 73, 77, 78, 81, 85, 88, 94, 95,
                         96, 97, 98, 99, 101, 105, 106, 110, 116, 126, 127, 187, 188};
const uint8_t kEmptyList[] = {109, 122, 123};
const uint8_t kSingle[] = {21, 22, 23, 27, 28, 29, 32, 38, 39, 41, 48, 50, 62, 63, 66, 69, 71, 72, 79, 80,
                           84, 93, 100, 107, 108, 111, 112, 119};
const uint8_t kSequence[] = {19, 20, 54, 57, 61, 82, 83, 102};
const uint8_t kPair[] = {17, 18, 36, 56, 59, 64, 67, 68, 70, 86, 87, 89, 90, 91, 118, 168};
const uint8_t kPairOptThird[] = {74, 92, 114, 115, 117};
const uint8_t kTwoOptPair[] = {33, 34, 60};
const uint8_t kList[] = {35, 55, 120, 121, 124, 125, 128, 129, 130, 131, 133, 134, 135, 136, 137, 138, 139,
                         140, 141, 142, 145, 146, 147, 148, 149, 150, 151, 153, 156, 157, 158, 159, 160, 161,
                         162, 163, 164, 165, 166, 167, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 180,
                         181, 182, 183, 184, 185, 186, 190, 191, 192, 193, 196, 199, 200, 201, 202, 203, 204};
const uint8_t kMarkerList[] = {152, 154, 155, 194, 195, 197, 198};
const uint8_t kSearch[] = {2, 3, 4, 5, 103, 104, 113};
const uint8_t kFileFlag[] = {42, 46};
const uint8_t kFile[] = {43, 44, 45, 47, 49};
const uint8_t kGrep[] = {75, 132, 143, 144};

const struct { uint16_t vk; const char* name; } kKeys[] = {
    {38, "up"}, {40, "down"}, {39, "right"}, {37, "left"}, {27, "escape"}};

const char* const kEncodings[] = {
    nullptr, "sjis", "unicode", "euc", "jis", "utf7", "utf8", "unicode_be", "euro", "gb2312",
    "big5", "euckr", "johab", "easteuro", "baltic", "greek", "russian", "symbol", "turkish",
    "hebrew", "arabic", "thai", "vietnamese", "mac", "oem", "default", "binary", "utf32", "utf32_be"};

struct Tables {
  uint8_t family[256];
  const char* keyword[256];
  const char* commandSlot[MACRO_COMMAND_COUNT + 1];
  uint8_t commandLength[MACRO_COMMAND_COUNT + 1];
  // Index by first letter: indices into kFunctions / kValueKeywords, -1 ended.
  int16_t functionsByLetter[26][48];
  int16_t keywordsByLetter[26][48];
  const MacroFunctionInfo* functionOfToken[256];
  const MacroFunctionInfo* functionOfExtension[256];
  const char* valueKeywordOfToken[256];
  // Statement keywords and command numbers by word length, 0 / -1 ended.
  int16_t statementsByLength[32][40];
  uint16_t commandsByLength[32][64];

  Tables() {
    memset(this, 0, sizeof(*this));
    auto mark = [this](const uint8_t* ops, size_t n, MacroFamily f) {
      for (size_t i = 0; i < n; ++i) family[ops[i]] = f;
    };
#define MARK(list, fam) mark(list, sizeof(list), fam)
    MARK(kBare, FAM_BARE);
    MARK(kEmptyList, FAM_EMPTY_LIST);
    MARK(kSingle, FAM_SINGLE);
    MARK(kSequence, FAM_SEQUENCE);
    MARK(kPair, FAM_PAIR);
    MARK(kPairOptThird, FAM_PAIR_OPT_THIRD);
    MARK(kTwoOptPair, FAM_TWO_OPT_PAIR);
    MARK(kList, FAM_LIST);
    MARK(kMarkerList, FAM_MARKER_LIST);
    MARK(kSearch, FAM_SEARCH);
    MARK(kFileFlag, FAM_FILE_FLAG);
    MARK(kFile, FAM_FILE);
    MARK(kGrep, FAM_GREP);
#undef MARK
    family[OP_COMMAND] = FAM_COMMAND;
    family[OP_KEY] = FAM_KEY;
    family[OP_KEY_EXPR] = FAM_KEY_EXPR;
    family[OP_BLOCK_OPEN] = FAM_BLOCK_OPEN;
    family[OP_BLOCK_CLOSE] = FAM_BLOCK_CLOSE;
    family[OP_WHILE] = FAM_CONDITION;
    family[OP_IF] = FAM_CONDITION;
    family[OP_CALL] = FAM_CALL;
    family[OP_LABEL] = FAM_LABEL;
    family[OP_GOTO] = FAM_GOTO;
    family[OP_RETURN] = FAM_RETURN;
    family[OP_STRING_ASSIGN] = FAM_ASSIGN;
    family[OP_NUMBER_ASSIGN] = FAM_ASSIGN;
    family[OP_LOCALGREP] = FAM_LOCALGREP;

    // The first keyword listed for an opcode is the one the printer writes.
    for (const StatementName& s : kStatementNames)
      if (!keyword[s.opcode]) keyword[s.opcode] = s.name;
    keyword[OP_ENDMACRO] = "endmacro";
    keyword[OP_ENDMACRO_ARG] = "endmacro";
    keyword[OP_FREEDLL] = "freedll";
    keyword[OP_FREEDLL_ARG] = "freedll";
    keyword[85] = "clearcliphist";

    for (auto& row : statementsByLength) memset(row, -1, sizeof(row));
    for (size_t i = 0; i < sizeof(kStatementNames) / sizeof(kStatementNames[0]); ++i) {
      int16_t* row = statementsByLength[strlen(kStatementNames[i].name)];
      while (*row >= 0) ++row;
      *row = static_cast<int16_t>(i);
    }
    for (const CommandName& c : kCommandNames) {
      commandSlot[c.number] = c.name;
      size_t n = strlen(c.name);
      commandLength[c.number] = static_cast<uint8_t>(n);
      uint16_t* row = commandsByLength[n];
      while (*row) ++row;
      *row = c.number;
    }

    for (auto& row : functionsByLetter) memset(row, -1, sizeof(row));
    for (auto& row : keywordsByLetter) memset(row, -1, sizeof(row));
    auto add = [](int16_t* row, int index) {
      int i = 0;
      while (row[i] >= 0) ++i;
      row[i] = static_cast<int16_t>(index);
    };
    for (size_t i = 0; i < sizeof(kFunctions) / sizeof(kFunctions[0]); ++i) {
      const MacroFunctionInfo& f = kFunctions[i];
      add(functionsByLetter[f.name[0] - 'a'], static_cast<int>(i));
      if (f.token == TOK_EXTENSION) {
        if (!functionOfExtension[f.subCode]) functionOfExtension[f.subCode] = &f;
      } else if (!functionOfToken[f.token]) {
        functionOfToken[f.token] = &f;
      }
    }
    for (size_t i = 0; kValueKeywords[i].token; ++i) {
      add(keywordsByLetter[kValueKeywords[i].name[0] - 'a'], static_cast<int>(i));
      valueKeywordOfToken[kValueKeywords[i].token] = kValueKeywords[i].name;  // later wins: encode
    }
  }
};

const Tables& T() {
  static const Tables tables;
  return tables;
}

bool WordEquals(const char* word, int length, const char* name) {
  return strncmp(word, name, length) == 0 && name[length] == 0;
}

// A name matches in an expression when its bytes stand at p and the byte after
// it is neither a letter nor a digit.
int MatchAt(const char* p, const char* name) {
  int n = 0;
  while (name[n]) {
    if (p[n] != name[n]) return 0;
    ++n;
  }
  return MacroIsAlnum(static_cast<unsigned char>(p[n])) ? 0 : n;
}

}  // namespace

MacroFamily MacroOpcodeFamily(unsigned opcode) {
  return opcode < 256 ? static_cast<MacroFamily>(T().family[opcode]) : FAM_NONE;
}

int MacroFindStatement(const char* word, int length) {
  if (length <= 0 || length >= 32) return -1;
  for (const int16_t* i = T().statementsByLength[length]; *i >= 0; ++i)
    if (memcmp(word, kStatementNames[*i].name, length) == 0) return kStatementNames[*i].opcode;
  if (WordEquals(word, length, "endmacro")) return OP_ENDMACRO;
  if (WordEquals(word, length, "freedll")) return OP_FREEDLL;
  return -1;
}

const char* MacroStatementKeyword(unsigned opcode) {
  const char* k = opcode < 256 ? T().keyword[opcode] : nullptr;
  return k ? k : "";
}

int MacroFindCommand(const char* word, int length) {
  // One- and two-letter words never name a command.
  if (length < 3 || length >= 32) return 0;
  const Tables& t = T();
  for (const uint16_t* n = t.commandsByLength[length]; *n; ++n)
    if (memcmp(t.commandSlot[*n], word, length) == 0) return *n;
  return 0;
}

const char* MacroCommandName(unsigned n) {
  if (n == 0 || n > MACRO_COMMAND_COUNT) return "";
  const char* name = T().commandSlot[n];
  return name ? name : "";
}

int MacroFindKey(const char* word, int length) {
  for (const auto& k : kKeys)
    if (WordEquals(word, length, k.name)) return k.vk;
  return 0;
}

const char* MacroKeyName(unsigned vk) {
  for (const auto& k : kKeys)
    if (k.vk == vk) return k.name;
  return "???";
}

const MacroFunctionInfo* MacroMatchFunction(const char* p, int* length) {
  unsigned char c = static_cast<unsigned char>(p[0]);
  if (c < 'a' || c > 'z') return nullptr;
  for (const int16_t* i = T().functionsByLetter[c - 'a']; *i >= 0; ++i) {
    int n = MatchAt(p, kFunctions[*i].name);
    if (n) {
      *length = n;
      return &kFunctions[*i];
    }
  }
  return nullptr;
}

int MacroMatchValueKeyword(const char* p, int* length) {
  unsigned char c = static_cast<unsigned char>(p[0]);
  if (c < 'a' || c > 'z') return 0;
  for (const int16_t* i = T().keywordsByLetter[c - 'a']; *i >= 0; ++i) {
    int n = MatchAt(p, kValueKeywords[*i].name);
    if (n) {
      *length = n;
      return kValueKeywords[*i].token;
    }
  }
  return 0;
}

const MacroFunctionInfo* MacroFunctionOfToken(unsigned token) {
  return token < 256 && token != TOK_EXTENSION ? T().functionOfToken[token] : nullptr;
}

const MacroFunctionInfo* MacroFunctionOfExtension(unsigned subCode) {
  return subCode < 256 ? T().functionOfExtension[subCode] : nullptr;
}

const char* MacroValueKeywordName(unsigned token) {
  return token < 256 ? T().valueKeywordOfToken[token] : nullptr;
}

int MacroFindEncoding(const char* word, int length) {
  for (int i = 1; i <= 28; ++i)
    if (WordEquals(word, length, kEncodings[i])) return i;
  return 0;
}

const char* MacroEncodingName(unsigned number) {
  return number >= 1 && number <= 28 ? kEncodings[number] : nullptr;
}
