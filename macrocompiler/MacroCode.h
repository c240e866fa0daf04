// The compiled macro format (MACROCODE): one opcode byte per statement followed
// by its operands, little-endian and unaligned, no header and no end marker.
// Expressions are token sequences in source order ended by 0, 239 or 240.
// The compiler (MacroCompile.cpp, MacroFormula.cpp), the printer (MacroSave.cpp),
// the editor's run loop and the key recorder all read and write this format.
#pragma once
#include <stdint.h>

// --- statement opcodes --------------------------------------------------------------
// Named after the source keyword that compiles to them. The run loop, the statement
// groups and the skipper switch on these names; the compiler's keyword table
// (MacroVocab.cpp) holds the same numbers as data.
enum MacroOpcode : uint8_t {
  OP_COMMAND = 0,               // u16 command number
  OP_KEY = 1,                   // vk byte, count byte
  OP_SEARCHUP = 2,              // also replaceup (flag 0x04)
  OP_SEARCHDOWN = 3,            // also replacedown
  OP_REPLACEALL = 4,
  OP_REPLACEALLFAST = 5,
  OP_BLOCK_OPEN = 6,            // u16 distance to the matching close
  OP_BLOCK_CLOSE = 7,           // u16 distance back to the open (or to the while)
  OP_WHILE = 8,
  OP_IF = 9,
  OP_ELSE = 10,
  OP_CALL = 11,
  OP_LABEL = 12,                // a name followed by ":"
  OP_GOTO = 13,
  OP_BREAK = 14,
  OP_CONTINUE = 15,
  OP_RETURN = 16,
  OP_MOVETO = 17,
  OP_MOVETOLINENO = 18,
  OP_INSERT = 19,
  OP_INSERTFIX = 20,
  OP_OVERWRITE = 21,
  OP_MESSAGE = 22,
  OP_QUESTION = 23,
  OP_STRING_ASSIGN = 24,        // "$" variable "=" expression
  OP_NUMBER_ASSIGN = 25,        // "#" variable "=" expression
  OP_KEY_EXPR = 26,             // vk byte, count expression
  OP_RUN = 27,
  OP_RUNSYNC = 28,
  OP_RUNSYNC2 = 29,
  OP_ENDMACRO = 30,             // endmacro without text
  OP_ENDMACROALL = 31,
  OP_INPUTPOS = 32,
  OP_WRITEINISTR = 33,
  OP_WRITEININUM = 34,
  OP_MENU = 35,
  OP_MENUARRAY = 36,
  OP_BEEP = 37,
  OP_PLAY = 38,
  OP_PLAYSYNC = 39,
  OP_DISABLEDRAW = 40,
  OP_ENABLEDRAW = 41,
  OP_OPENFILE = 42,
  OP_LOADFILE = 43,
  OP_READONLYOPENFILE = 44,
  OP_READONLYLOADFILE = 45,
  OP_SAVEAS = 46,
  OP_APPENDSAVE = 47,
  OP_CHANGENAME = 48,
  OP_INSERTFILE = 49,
  OP_CONFIG = 50,
  OP_DISABLEBREAK = 51,
  OP_DISABLEINVERT = 52,
  OP_ENABLEINVERT = 53,
  OP_LOADKEYASSIGN = 54,
  OP_MOUSEMENU = 55,
  OP_MOUSEMENUARRAY = 56,
  OP_EXECMACRO = 57,
  OP_ENVCHANGED = 58,
  OP_SETWINDOWSIZE = 59,
  OP_SETWINDOWPOS = 60,
  OP_SETACTIVETARNWICK = 61,
  OP_CLOSETARNWICK = 62,
  OP_CLOSETARNWICKFORCED = 63,
  OP_DDEINITIATE = 64,
  OP_DDETERMINATE = 65,
  OP_DDEEXECUTE = 66,
  OP_DDEPOKE = 67,
  OP_DDESTARTADVICE = 68,
  OP_DDESTOPADVICE = 69,
  OP_DDEWAITADVICE = 70,
  OP_SETCLIPBOARD = 71,
  OP_ADDCLIPBOARD = 72,
  OP_BEGINCLIPBOARDREAD = 73,
  OP_SETSEARCH = 74,
  OP_GREP = 75,
  OP_LOCALGREP = 76,
  OP_DISABLEERRORMSG = 77,
  OP_ENABLEERRORMSG = 78,
  OP_DEBUGINFO = 79,
  OP_SHOWWINDOW = 80,
  OP_SHOWVARS = 81,
  OP_TITLE = 82,
  OP_COMPFILE = 83,
  OP_GETCLIPHIST = 84,
  OP_CLEARCLIPHIST_BARE = 85,   // clearcliphist without operands; the compiler writes 178
  OP_OPENREG = 86,
  OP_CREATEREG = 87,
  OP_CLOSEREG = 88,
  OP_WRITEREGSTR = 89,
  OP_WRITEREGNUM = 90,
  OP_DELETEREG = 91,
  OP_LOADHILIGHT = 92,
  OP_LOADDLL = 93,
  OP_FREEDLL = 94,              // freedll without an argument
  OP_REFRESHDATETIME = 95,
  OP_GREP_COMMAND = 96,         // "GREP": the grep dialog, and the macro ends
  OP_REFCOPY2 = 97,
  OP_ENDSEL = 98,
  OP_CLEARUPDATED = 99,
  OP_SETREPLACE = 100,
  OP_CLEARALLMARK = 101,
  OP_SAVEHILIGHT = 102,
  OP_SEARCHDOWN2 = 103,
  OP_SEARCHUP2 = 104,
  OP_FINDDOWN2 = 105,
  OP_FINDUP2 = 106,
  OP_SETMONITOR = 107,
  OP_CONFIGCOLOR = 108,
  OP_SAVECONFIG = 109,
  OP_ESCAPEINSELECT = 110,
  OP_SETFONTCHANGEMODE = 111,
  OP_SETGREPFILE = 112,
  OP_SEARCHDIALOG = 113,        // also replacedialog
  OP_SETSEARCHHIST = 114,
  OP_SETREPLACEHIST = 115,
  OP_FIND2 = 116,
  OP_SETFILEHIST = 117,
  OP_SETPATHHIST = 118,
  OP_FORCEINSELECT = 119,
  OP_SETENCODE = 120,
  OP_SAVEKEYASSIGN = 121,
  OP_NEXTTAB = 122,
  OP_PREVTAB = 123,
  OP_FILTER = 124,
  OP_HILIGHTFOUND = 125,
  OP_FINDDOWN = 126,
  OP_FINDUP = 127,
  OP_SETTABMODE = 128,
  OP_SETTABGROUP = 129,
  OP_SETTABORDER = 130,
  OP_CONFIGSET = 131,
  OP_GREPDIALOG2 = 132,
  OP_FOLD = 133,
  OP_NEXTFOLDABLE = 134,
  OP_PREVFOLDABLE = 135,
  OP_SELECTFOLDABLE = 136,
  OP_FOLDALL = 137,
  OP_SETCOMPATIBLEMODE = 138,
  OP_SETFOCUS = 139,
  OP_NEXTPAGE = 140,
  OP_PREVPAGE = 141,
  OP_SETEVENTNOTIFY = 142,
  OP_GREPREPLACE = 143,
  OP_GREPREPLACEDIALOG2 = 144,
  OP_AUTOCOMPLETE = 145,
  OP_GOWORDTOP2 = 146,
  OP_GOWORDEND2 = 147,
  OP_OPENBYSHELL = 148,
  OP_SETFLOATMODE = 149,
  OP_BEGINGROUPUNDO = 150,
  OP_ENDGROUPUNDO = 151,
  OP_COLORMARKER = 152,
  OP_UNDO = 153,
  OP_NEXTCOLORMARKER = 154,
  OP_PREVCOLORMARKER = 155,
  OP_WORDLEFT2 = 156,
  OP_SETERRORMODE = 157,
  OP_SPLIT = 158,
  OP_RUNEX = 159,
  OP_SAVEDESKTOP = 160,
  OP_RESTOREDESKTOP = 161,
  OP_DELETEFILE = 162,
  OP_DISABLEHISTORY = 163,
  OP_WRITEREGBINARY = 164,
  OP_FINDSPECIAL = 165,
  OP_SETSTATICVARIABLE = 166,
  OP_DELETELINE2 = 167,
  OP_MOVETO2 = 168,
  OP_RELEASEOBJECT = 169,
  OP_SETPROPSTR = 170,
  OP_SETPROPNUM = 171,
  OP_SLEEP = 172,
  OP_CALLMETHOD = 173,
  OP_MEMBER = 174,
  OP_PRINT = 175,
  OP_NEXTCOMPFILE = 176,
  OP_PREVCOMPFILE = 177,
  OP_CLEARCLIPHIST = 178,
  OP_UNASSIGNED = 179,          // never written
  OP_SCROLLLINK = 180,
  OP_KEEPOBJECT = 181,
  OP_ENDMACRO_ARG = 182,        // endmacro with text
  OP_FREEDLL_ARG = 183,         // freedll with an argument
  OP_SETPROPOBJ = 184,
  OP_LOADBOOKMARK = 185,
  OP_SAVEBOOKMARK = 186,
  OP_ENABLEBREAK = 187,
  OP_REFRESHOUTLINE = 188,
  OP_OPEN_STANDBY = 189,        // written by the editor only; written by the editor only: open in a new window, "@" after "/f"
  OP_ALLOWOBJPARAM = 190,
  OP_NEXTOUTLINEITEM = 191,
  OP_PREVOUTLINEITEM = 192,
  OP_COPYWORD = 193,
  OP_DELETECOLORMARKER = 194,
  OP_DELETECOLORMARKERALL = 195,
  OP_SELECTCOLUMN = 196,
  OP_SELECTCOLORMARKER = 197,
  OP_COLORMARKERALLFOUND = 198,
  OP_DELETELINE = 199,
  OP_SELECTLINE = 200,
  OP_COPYLINE = 201,
  OP_CUTLINE = 202,
  OP_BEGINLINESEL = 203,
  OP_DUPLINE = 204,
  OP_LAST = 204,
};

// Operand layouts after the opcode byte.
enum MacroFamily : uint8_t {
  FAM_NONE = 0,          // not an opcode the compiler writes or the printer knows
  FAM_COMMAND,
  FAM_KEY,
  FAM_KEY_EXPR,
  FAM_BLOCK_OPEN,
  FAM_BLOCK_CLOSE,
  FAM_CONDITION,
  FAM_BARE,
  FAM_EMPTY_LIST,        // one 0 byte
  FAM_SINGLE,
  FAM_SEQUENCE,          // expr 240 expr 240 ... expr 0
  FAM_PAIR,
  FAM_PAIR_OPT_THIRD,
  FAM_TWO_OPT_PAIR,
  FAM_LIST,              // expr 0 ... 0
  FAM_MARKER_LIST,
  FAM_CALL,
  FAM_LABEL,
  FAM_GOTO,
  FAM_RETURN,
  FAM_ASSIGN,
  FAM_SEARCH,
  FAM_FILE_FLAG,         // flag byte, name, tail
  FAM_FILE,              // name, tail
  FAM_GREP,
  FAM_LOCALGREP,
};

// --- expression tokens --------------------------------------------------------
// TOK_ operators, literals and terminators; VAL_ value keywords (no operand); FN_ value
// functions, whose arguments follow in the function's MacroArgForm (MacroVocab.cpp).
enum MacroToken : uint8_t {
  TOK_END = 0,
  TOK_NOT = 1,
  TOK_AND = 2,
  TOK_OR = 3,
  TOK_EQ = 4,
  TOK_NE = 5,
  TOK_GT = 6,
  TOK_LT = 7,
  TOK_GE = 8,
  TOK_LE = 9,
  TOK_PLUS = 10,
  TOK_MINUS = 11,
  TOK_MUL = 12,
  TOK_DIV = 13,
  TOK_MOD = 14,
  TOK_BITAND = 15,
  TOK_BITOR = 16,
  TOK_XOR = 17,
  VAL_RESULT = 18,
  VAL_YES = 19,
  VAL_NO = 20,
  VAL_TRUE = 21,
  VAL_FALSE = 22,
  VAL_EOF = 23,
  VAL_CODE = 24,
  VAL_X = 25,
  VAL_Y = 26,
  VAL_LINENO = 27,
  VAL_LINELEN = 28,
  VAL_LINELEN2 = 29,
  VAL_RETURN = 30,
  VAL_FREECURSOR = 31,
  VAL_UPDATED = 32,
  VAL_COLUMN = 33,
  VAL_ANYCLIPBOARD = 34,
  VAL_LINECOUNT = 35,
  VAL_SELECTING = 36,
  VAL_RECTSELECTING = 37,
  VAL_OVERWRITE = 38,
  VAL_SELTOPX = 39,
  VAL_SELTOPY = 40,
  VAL_SELENDX = 41,
  VAL_SELENDY = 42,
  VAL_TABCOUNT = 43,
  VAL_IMESTATE = 44,
  VAL_SEARCHOPTION = 45,
  VAL_READONLY = 46,
  VAL_WINDOWWIDTH = 47,
  VAL_WINDOWHEIGHT = 48,
  VAL_WINDOWPOSX = 49,
  VAL_WINDOWPOSY = 50,
  VAL_WINDOWCX = 51,
  VAL_WINDOWCY = 52,
  VAL_WIDTH = 53,
  VAL_REPLAY = 54,
  VAL_TICKCOUNT = 55,
  VAL_SPLITSTATE = 56,
  VAL_BROWSEMODE = 57,
  VAL_WINDOWSTATE = 58,
  VAL_INDENTSTATE = 59,
  VAL_KINSOKUSTATE = 60,
  VAL_HILIGHTSTATE = 61,
  VAL_LINESPACE = 62,
  VAL_LINENOSTATE = 63,
  VAL_PAGESTATE = 64,
  VAL_TCOLOR = 65,
  VAL_BCOLOR = 66,
  VAL_LCOLOR = 67,
  VAL_CCOLOR = 68,
  VAL_RCOLOR = 69,
  VAL_FONTSIZE = 70,
  VAL_BOLDSTATE = 71,
  VAL_SHOWTAB = 72,
  VAL_BACKUP = 73,
  VAL_IGNOREEOF = 74,
  VAL_CXSCREEN = 75,
  VAL_CYSCREEN = 76,
  VAL_KEYPRESSED = 77,
  VAL_TARNWICKCOUNT = 78,
  VAL_FILENAME = 79,
  VAL_BASENAME = 80,
  VAL_DIRECTORY = 81,
  VAL_SEARCHBUFFER = 82,
  VAL_GETCLIPBOARD = 83,
  VAL_TARNWICKDIR = 84,
  VAL_WINDIR = 85,
  VAL_WINSYSDIR = 86,
  VAL_DATE = 87,
  VAL_TIME = 88,
  VAL_FONTNAME = 89,
  TOK_STRING = 90,       // text, NUL
  TOK_INT64 = 91,        // 8 bytes
  TOK_CHAR = 92,         // u16
  TOK_NUMVAR = 93,       // name, NUL
  TOK_STRVAR = 94,       // name, NUL
  TOK_GROUP = 95,        // nested expression ended by 0
  TOK_INDEX = 96,        // nested expression ended by 0
  FN_RIGHTSTR = 97,
  FN_LEFTSTR = 98,
  FN_MIDSTR = 99,
  FN_STRSTR = 100,
  FN_STRLEN = 101,              // also "length"
  FN_GETTEXT = 102,
  FN_CHAR = 103,
  FN_STR = 104,
  FN_VAL = 105,
  FN_ASCII = 106,
  FN_GETINISTR = 107,
  FN_GETININUM = 108,
  FN_INPUT = 109,
  FN_INPUTCHAR = 110,
  FN_FINDTARNWICK = 111,
  FN_TARNWICKHANDLE = 112,
  FN_TARNWICKORDER = 113,
  FN_DDEREQUEST = 114,
  FN_GETENV = 115,
  FN_FINDWINDOW = 116,
  FN_FINDWINDOWCLASS = 117,
  FN_SENDMESSAGE = 118,
  FN_EXISTFILE = 119,
  FN_GETREGSTR = 120,
  FN_GETREGNUM = 121,
  FN_ISKEYDOWN = 122,
  VAL_FILENAME2 = 123,
  VAL_BASENAME2 = 124,
  VAL_DIRECTORY2 = 125,
  VAL_FILENAME3 = 126,
  VAL_BASENAME3 = 127,
  VAL_DIRECTORY3 = 128,
  VAL_HILIGHTTITLE = 129,
  VAL_SHOWRULER = 130,
  VAL_TABRULER = 131,
  VAL_RULERCOLOR = 132,
  VAL_RULERBACKCOLOR = 133,
  VAL_CORRECTLINENO = 134,
  VAL_CHARSET = 135,            // also "encode"
  VAL_SAVEWITHEOF = 136,
  VAL_VERSION = 137,
  VAL_XWORKAREA = 138,
  VAL_YWORKAREA = 139,
  VAL_CXWORKAREA = 140,
  VAL_CYWORKAREA = 141,
  VAL_COLORCODE = 142,
  FN_DLLFUNC = 143,
  FN_DLLFUNCSTR = 144,
  FN_GETCONFIG = 145,
  FN_HEX = 146,
  FN_GETCONFIGCOLOR = 147,
  FN_GETSEARCHHIST = 148,
  FN_GETREPLACEHIST = 149,
  FN_GETTAGSFILE = 150,
  FN_GETFILEHIST = 151,
  FN_GETPATHHIST = 152,
  FN_GETTEXT2 = 153,
  FN_COLUMNTOX = 154,
  FN_LINENOTOY = 155,
  FN_XTOCOLUMN = 156,
  FN_YTOLINENO = 157,
  FN_GETTABHANDLE = 158,
  FN_GETCURRENTTAB = 159,
  FN_UNICHAR = 160,
  VAL_FOLDABLE = 161,
  VAL_FOLDED = 162,
  VAL_GETFOCUS = 163,
  VAL_EVENT = 164,
  FN_GETEVENTPARAM = 165,
  FN_TOLOWER = 166,
  FN_TOUPPER = 167,
  FN_FILTER = 168,
  VAL_CONFIGSTATE = 169,
  FN_GETCOLORMARKER = 170,
  FN_GETTITLE = 171,
  FN_GETARG = 172,
  FN_GETREGBINARY = 173,
  FN_GETSTATICVARIABLE = 174,
  VAL_SEARCHMODE = 175,
  VAL_LINECOUNT2 = 176,
  VAL_DAYOFWEEKNUM = 177,
  VAL_MARKED = 178,
  VAL_MONITOR = 179,
  VAL_MONITORCOUNT = 180,
  VAL_FONTCHARSET = 181,
  VAL_UNICODE = 182,
  VAL_FOUNDTOPX = 183,
  VAL_FOUNDTOPY = 184,
  VAL_FOUNDENDX = 185,
  VAL_FOUNDENDY = 186,
  VAL_INSELECTING = 187,
  VAL_WINDOWSTATE2 = 188,
  VAL_SELTOPCOLUMN = 189,
  VAL_SELTOPLINENO = 190,
  VAL_SELENDCOLUMN = 191,
  VAL_SELENDLINENO = 192,
  VAL_FOUNDHILIGHTING = 193,
  VAL_TABMODE = 194,
  VAL_TABGROUP = 195,
  VAL_TABORDER = 196,
  VAL_TABTOTAL = 197,
  VAL_TABGROUPORDER = 198,
  VAL_TABGROUPTOTAL = 199,
  VAL_FOUNDOPTION = 200,
  TOK_INT32 = 201,       // 4 bytes, option tails only
  VAL_FONTMODE = 202,
  VAL_RANGEEDITTOP = 203,
  VAL_RANGEEDITEND = 204,
  VAL_RANGEEDITMODE = 205,
  VAL_SCREENTOPY = 206,
  VAL_MACRODIR = 207,
  VAL_LOADDLLFILE = 208,
  VAL_YEAR = 209,
  VAL_MONTH = 210,
  VAL_DAY = 211,
  VAL_HOUR = 212,
  VAL_MINUTE = 213,
  VAL_SECOND = 214,
  VAL_DAYOFWEEK = 215,
  VAL_CURRENTMACROFILENAME = 216,
  VAL_CURRENTMACROBASENAME = 217,
  VAL_CURRENTMACRODIRECTORY = 218,
  VAL_FILETYPE = 219,
  VAL_REPLACEBUFFER = 220,
  VAL_GREPFILEBUFFER = 221,
  VAL_FOUNDBUFFER = 222,
  VAL_CURRENTCONFIGSET = 223,
  VAL_PLATFORM = 224,
  FN_CREATEOBJECT = 225,
  FN_GETOBJECT = 226,
  FN_CALLMETHOD_RETURNSTR = 227,
  FN_CALLMETHOD_RETURNNUM = 228,
  FN_CALLMETHOD_RETURNOBJ = 229,
  FN_GETPROPSTR = 230,
  FN_GETPROPNUM = 231,
  FN_GETPROPOBJ = 232,
  FN_MEMBER = 233,
  FN_GETCOLLECTION = 234,
  VAL_SEARCHOPTION2 = 235,
  VAL_SETTINGDIR = 236,
  VAL_BACKUPDIR = 237,
  FN_SETERRORMODE = 238,
  TOK_MORE_ARG = 239,    // an optional further function argument follows
  TOK_CONTINUE = 240,    // the statement's operand list continues
  FN_GETRESULTEX = 241,
  VAL_AUTOCOMPSTATE = 242,
  FN_GETCLIPBOARDINFO = 243,
  VAL_SCROLLLINKHANDLE = 244,
  VAL_COMPFILEHANDLE = 245,
  FN_CHARCOUNT = 246,
  FN_WCSLEN = 247,
  FN_WCSLEFTSTR = 248,
  FN_WCSRIGHTSTR = 249,
  FN_WCSMIDSTR = 250,
  FN_WCSSTRSTR = 251,           // also "wcsstr"
  FN_DLLFUNCW = 252,
  FN_DLLFUNCSTRW = 253,
  TOK_EXTENSION = 255,   // sub-code byte, then its arguments
};

// Sub-codes after TOK_EXTENSION: functions with an argument form, keywords without.
// Runs of consecutive names here and in MacroToken only look alike: each names another word of the language.
enum MacroExtension : uint8_t {
  EXT_BYTEINDEX_TO_CHARINDEX = 1,
  EXT_CHARINDEX_TO_BYTEINDEX = 2,
  EXT_WIDEINDEX_TO_CHARINDEX = 3,
  EXT_CHARINDEX_TO_WIDEINDEX = 4,
  EXT_XPIXEL = 5,
  EXT_YPIXEL = 6,
  EXT_SPLITMODE = 7,
  EXT_ARGCOUNT = 8,
  EXT_LOADDLL = 9,
  EXT_GETLOADDLLFILE = 10,
  EXT_STRRSTR = 11,
  EXT_WCSSTRRSTR = 12,          // also "wcsrstr"
  EXT_FORMWIDTH = 13,
  EXT_OUTLINEHANDLE = 14,
  EXT_LINESELECTING = 15,
  EXT_SELECTIONLOCK = 16,
  EXT_MOUSESELECTING = 17,
  EXT_BOM = 18,
  EXT_FORMLINE = 19,
  EXT_SELOPENX = 20,
  EXT_SELOPENY = 21,
  EXT_GETAUTOCOMPITEM = 22,
  EXT_LINEUPDATED = 23,
  EXT_ENUMCOLORMARKERLAYER = 24,
  EXT_NO_PARAMETER = 25,        // an empty expression before a comma
  EXT_GETEVENTNOTIFY = 26,
  EXT_MULTISELECTING = 27,
};

// Argument forms of value functions.
enum MacroArgForm : uint8_t {
  kArgNone = 0,          // bare keyword, no parentheses
  kArgOne,               // a 0
  kArgOnePlus,           // a 0 (239 x 0)*
  kArgTwoPlus,           // a 0 b 0 (239 x 0)*
  kArgFourPlus,          // a 0 b 0 c 0 d 0 (239 x 0)*
  kArgThree,             // a 0 b 0 c 0
  kArgTwoOptThird,       // a 0 b 0 c 0, an absent c is the single 0
  kArgInput,             // a 0 b 0, an absent b is the single 0
  kArgDllList,           // a 0 (x 0)* 0
};

// --- search and grep flag bytes ----------------------------------------------
constexpr uint8_t SF_WORD = 0x01;
constexpr uint8_t SF_CASESENSE = 0x02;
constexpr uint8_t SF_REPLACE = 0x04;     // grep: subdir
constexpr uint8_t SF_ASK = 0x08;         // grep: icon
constexpr uint8_t SF_REGULAR = 0x10;
constexpr uint8_t SF_FUZZY = 0x20;
constexpr uint8_t SF_INSELECT = 0x40;    // grep: filelist
constexpr uint8_t SF_LINKNEXT = 0x80;    // grep: fullpath
constexpr uint8_t GF_SUBDIR = 0x04;
constexpr uint8_t GF_ICON = 0x08;
constexpr uint8_t GF_FILELIST = 0x40;
constexpr uint8_t GF_FULLPATH = 0x80;

// --- extended option bits (int32 of the option tail) -----------------------------
constexpr uint32_t XF_HILIGHT_SEARCH = 0x2800;
constexpr uint32_t XF_HILIGHT_REPLACE = 0x3000;
constexpr uint32_t XF_HILIGHT_SET = 0x2000;
constexpr uint32_t XF_NOHILIGHT_MASK_SEARCH = 0x1800;
constexpr uint32_t XF_NOHILIGHT_MASK_GREP = 0x0800;
constexpr uint32_t XF_MASKING = 0x800000;
constexpr uint32_t XF_MASKNORMAL = 0x810000;
constexpr uint32_t XF_MASKCOMMENT = 0x820000;
constexpr uint32_t XF_MASKIFDEF = 0x840000;
constexpr uint32_t XF_MASKSCRIPT = 0x880000;
constexpr uint32_t XF_MASKSTRING = 0x900000;
constexpr uint32_t XF_MASKTAG = 0xA00000;
constexpr uint32_t XF_MASKONLY = 0x400000;
constexpr uint32_t XF_LOOP = 0x1000000;
constexpr uint32_t XF_NOCLOSE = 0x2000000;
constexpr uint32_t XF_BACKUP = 0x4000000;
constexpr uint32_t XF_PREVIEW = 0x8000000;
constexpr uint32_t XF_OUTPUTSINGLE = 0x10000000;
constexpr uint32_t XF_OUTPUTSAMETAB = 0x20000000;
constexpr uint32_t XF_UNMATCH = 0x80000000u;

// --- file flags ------------------------------------------------------------------
constexpr uint8_t FF_ENCODING_MASK = 0x3F;
constexpr uint8_t FF_LF = 0x40;
constexpr uint8_t FF_CR = 0x80;
constexpr uint8_t FF_BINARY = 26;
constexpr uint32_t FX_NOADDHIST = 0x100;
constexpr uint32_t FX_NOBOM = 0x400;
constexpr uint32_t FX_BOM = 0x600;
constexpr uint32_t FX_WS = 0x800;
constexpr uint32_t FX_WB = 0x1000;

// --- limits ------------------------------------------------------------------------
constexpr int MACRO_MAX_BLOCKS = 20;
constexpr int MACRO_FORMULA_BYTES = 4096;
constexpr int MACRO_MAX_LITERAL = 4095;
// Groups, indexes and argument lists open at once inside one expression: far above what
// a macro writes, and low enough that the evaluator's recursion over them stays small.
constexpr int MACRO_MAX_NESTING = 256;
constexpr int MACRO_WORD_CHARS = 39;
constexpr int MACRO_LABEL_CACHE = 32;
constexpr int MACRO_LABEL_NAME = 30;
constexpr int MACRO_COMMAND_COUNT = 498;
constexpr int MACRO_COMMAND_SLOT = 32;
constexpr int MACRO_KEY_COUNT_MAX = 127;
constexpr uint16_t MACRO_NO_LABEL = 0xFFFF;

// The 4-byte escape of a UTF-16 unit inside text: 1A, (v | 0x8080) LE, then
// 4 + bit 7 + 2 * bit 15. Returns 4.
inline int MacroEncodeEscape(unsigned v, unsigned char* out) {
  out[0] = 0x1A;
  out[1] = static_cast<unsigned char>((v & 0xFF) | 0x80);
  out[2] = static_cast<unsigned char>(((v >> 8) & 0xFF) | 0x80);
  out[3] = static_cast<unsigned char>(4 + ((v >> 7) & 1) + 2 * ((v >> 15) & 1));
  return 4;
}
// p has 4 readable bytes starting with 0x1A: 1 when they form an escape.
inline int MacroIsEscape(const unsigned char* p) {
  return p[0] == 0x1A && (p[1] & 0x80) && (p[2] & 0x80) && p[3] <= 15 && (p[3] & 4);
}
inline unsigned MacroDecodeEscape(const unsigned char* p) {
  return (p[1] & 0x7F) | ((p[3] & 1) << 7) | ((p[2] & 0x7F) << 8) | (((p[3] >> 1) & 1) << 15);
}
