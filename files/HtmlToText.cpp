/*
 * Turns an HTML page in internal text into plain text with bracketed markers for links, images,
 * anchors, frames and forms. ConvertHtmlToText walks the input once: bytes outside tags gather in
 * a run through TextChar, and at each "<" the run is flushed to the output before Tag handles the
 * tag and moves the position behind it. With a link list, markers carry numbers and a second
 * buffer collects a "number:target" line for them, which goes behind the text at the end; without
 * one, targets stand inside the markers. Text is written behind a reserved gap, so the title line
 * can later be placed in front without moving anything. Character references are decoded by one
 * shared routine for page text, titles and attribute values.
 */
#include "files/HtmlToText.h"

#include <stdio.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"

namespace {

// Room for a decoded attribute value with its ending zero, so at most 1039 bytes of text are kept.
constexpr int kAttributeBytes = 1040;
// Markers remembered for one open link; later ones stay inside the link text.
constexpr int kMovableMarkers = 64;

// The links notice of a Japanese page, in code page 932.
const char kJapaneseNotice[] =
    "\x82\xB1\x82\xB1\x82\xA9\x82\xE7\x90\xE6\x82\xCD\x81" "ASkyvane Explorer \x82\xAA\x8E\xA9\x93\xAE\x82\xC5\x8D\xEC"
    "\x90\xAC\x82\xB5\x82\xBD\x8F\xEE\x95\xF1\x82\xC5\x82\xB7\x81" "B\r\n\x83\x8A\x83\x93\x83N\x82\xC9\x8F\x91\x82\xA2"
    "\x82\xC4\x82\xA0\x82\xE9\x94\xD4\x8D\x86\x82\xC9\x91\xCE\x89\x9E\x82\xB7\x82\xE9URL\x82\xF0\x8BL\x8Fq\x82\xB5\x82"
    "\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B\r\n";
// ":<Open Form>" of a Japanese page.
const char kJapaneseOpenForm[] = ":<\x93\xFC\x97\xCD\x83t\x83H\x81[\x83\x80\x82\xF0\x8AJ\x82\xAD>";

// A bounded byte buffer: an append that does not fit is dropped whole.
struct Buf {
  // May be null; Add then refuses everything.
  char* p;
  uint32_t len;
  uint32_t cap;
  bool Add(const char* s, uint32_t n) {
    // len never exceeds cap, so the subtraction cannot wrap, whereas "len + n > cap" could for a
    // large n.
    if (!p || n > cap - len) return false;
    memcpy(p + len, s, n);
    len += n;
    return true;
  }
  bool Add(const char* s) { return Add(s, static_cast<uint32_t>(strlen(s))); }
  bool EndsWith(const char* s) const {
    const uint32_t n = static_cast<uint32_t>(strlen(s));
    // The length test comes first: it keeps the compare from reading before the buffer and from
    // touching a null p.
    return len >= n && memcmp(p + len - n, s, n) == 0;
  }
};

// A named character reference. With a fixed text the code is unused; otherwise CodePointText
// converts the code.
struct Entity {
  const char* name;
  const char* text;   // a fixed text, or null
  uint32_t code;      // else the code point
};

// Names are compared with their case, so "dagger" and "Dagger" are separate entries. The order is
// free, because a match needs the whole name: "sub" does not match "&sube;". Fixed texts must fit
// the 8-byte pieces that callers pass.
const Entity kEntities[] = {
    {"nbsp", " ", 0}, {"quot", "\"", 0}, {"amp", "&", 0}, {"lt", "<", 0}, {"lsaquo", "<", 0}, {"gt", ">", 0},
    {"rsaquo", ">", 0}, {"yen", "\\", 0}, {"brvbar", "|", 0}, {"acute", "'", 0}, {"ndash", "-", 0},
    {"mdash", "-", 0}, {"copy", "(c)", 0}, {"reg", "(R)", 0}, {"trade", "(TM)", 0}, {"raquo", ">>", 0},
    {"laquo", "<<", 0},
    {"hearts", nullptr, 9829}, {"diams", nullptr, 9830}, {"clubs", nullptr, 9827}, {"spades", nullptr, 9824},
    {"dagger", nullptr, 8224}, {"Dagger", nullptr, 8225}, {"OElig", nullptr, 338}, {"oelig", nullptr, 339},
    {"iexcl", nullptr, 161}, {"iquest", nullptr, 191}, {"curren", nullptr, 164}, {"sect", nullptr, 167},
    {"para", nullptr, 182}, {"ordf", nullptr, 170}, {"permil", nullptr, 8240}, {"euro", nullptr, 8364},
    {"cent", nullptr, 162}, {"pound", nullptr, 163}, {"micro", nullptr, 181}, {"larr", nullptr, 8592},
    {"uarr", nullptr, 8593}, {"rarr", nullptr, 8594}, {"darr", nullptr, 8595}, {"rArr", nullptr, 8658},
    {"hArr", nullptr, 8660}, {"plusmn", nullptr, 177}, {"sup1", nullptr, 185}, {"sup2", nullptr, 178},
    {"sup3", nullptr, 179}, {"frac12", nullptr, 189}, {"frac14", nullptr, 188}, {"frac34", nullptr, 190},
    {"hellip", nullptr, 8230}, {"forall", nullptr, 8704}, {"part", nullptr, 8706}, {"exist", nullptr, 8707},
    {"nabla", nullptr, 8711}, {"times", nullptr, 215}, {"divide", nullptr, 247}, {"there4", nullptr, 8756},
    {"sum", nullptr, 8721}, {"radic", nullptr, 8730}, {"int", nullptr, 8747}, {"prop", nullptr, 8733},
    {"infin", nullptr, 8734}, {"ne", nullptr, 8800}, {"equiv", nullptr, 8801}, {"perp", nullptr, 8869},
    {"isin", nullptr, 8712}, {"ni", nullptr, 8715}, {"cap", nullptr, 8745}, {"cup", nullptr, 8746},
    {"ang", nullptr, 8736}, {"and", nullptr, 8743}, {"or", nullptr, 8744}, {"sub", nullptr, 8834},
    {"sup", nullptr, 8835}, {"sube", nullptr, 8838}, {"supe", nullptr, 8839}, {"circ", nullptr, 710},
    {"tilde", nullptr, 732}, {"uml", nullptr, 168}, {"deg", nullptr, 176}, {"middot", nullptr, 183},
    {"cedil", nullptr, 184}, {"ordm", nullptr, 186}, {"Prime", nullptr, 8243}, {"lsquo", nullptr, 8216},
    {"bull", nullptr, 8226}, {"rsquo", nullptr, 8217}, {"sbquo", nullptr, 8218}, {"ldquo", nullptr, 8220},
    {"rdquo", nullptr, 8221}, {"bdquo", nullptr, 8222}, {"not", nullptr, 172}, {"macr", nullptr, 175},
    {"frasl", nullptr, 8260}, {"Agrave", nullptr, 192}, {"Aacute", nullptr, 193}, {"Acirc", nullptr, 194},
    {"Atilde", nullptr, 195}, {"Auml", nullptr, 196}, {"Aring", nullptr, 197}, {"AElig", nullptr, 198},
    {"Ccedil", nullptr, 199}, {"Egrave", nullptr, 200}, {"Eacute", nullptr, 201}, {"Ecirc", nullptr, 202},
    {"Euml", nullptr, 203}, {"Igrave", nullptr, 204}, {"Iacute", nullptr, 205}, {"Icirc", nullptr, 206},
    {"Iuml", nullptr, 207}, {"ETH", nullptr, 208}, {"Ntilde", nullptr, 209}, {"Ograve", nullptr, 210},
    {"Oacute", nullptr, 211}, {"Ocirc", nullptr, 212}, {"Otilde", nullptr, 213}, {"Ouml", nullptr, 214},
    {"Oslash", nullptr, 216}, {"Scaron", nullptr, 352}, {"Ugrave", nullptr, 217}, {"Uacute", nullptr, 218},
    {"Ucirc", nullptr, 219}, {"Uuml", nullptr, 220}, {"Yacute", nullptr, 221}, {"Yuml", nullptr, 376},
    {"THORN", nullptr, 222}, {"agrave", nullptr, 224}, {"aacute", nullptr, 225}, {"acirc", nullptr, 226},
    {"atilde", nullptr, 227}, {"auml", nullptr, 228}, {"aring", nullptr, 229}, {"aelig", nullptr, 230},
    {"ccedil", nullptr, 231}, {"egrave", nullptr, 232}, {"eacute", nullptr, 233}, {"ecirc", nullptr, 234},
    {"euml", nullptr, 235}, {"igrave", nullptr, 236}, {"iacute", nullptr, 237}, {"icirc", nullptr, 238},
    {"iuml", nullptr, 239}, {"eth", nullptr, 240}, {"ntilde", nullptr, 241}, {"ograve", nullptr, 242},
    {"oacute", nullptr, 243}, {"ocirc", nullptr, 244}, {"otilde", nullptr, 245}, {"ouml", nullptr, 246},
    {"oslash", nullptr, 248}, {"scaron", nullptr, 353}, {"ugrave", nullptr, 249}, {"uacute", nullptr, 250},
    {"ucirc", nullptr, 251}, {"uuml", nullptr, 252}, {"yacute", nullptr, 253}, {"yuml", nullptr, 255},
    {"thorn", nullptr, 254}, {"Alpha", nullptr, 913}, {"Beta", nullptr, 914}, {"Gamma", nullptr, 915},
    {"Delta", nullptr, 916}, {"Epsilon", nullptr, 917}, {"Zeta", nullptr, 918}, {"Eta", nullptr, 919},
    {"Theta", nullptr, 920}, {"Iota", nullptr, 921}, {"Kappa", nullptr, 922}, {"Lambda", nullptr, 923},
    {"Mu", nullptr, 924}, {"Nu", nullptr, 925}, {"Xi", nullptr, 926}, {"Omicron", nullptr, 927},
    {"Pi", nullptr, 928}, {"Rho", nullptr, 929}, {"Sigma", nullptr, 931}, {"Tau", nullptr, 932},
    {"Upsilon", nullptr, 933}, {"Phi", nullptr, 934}, {"Chi", nullptr, 935}, {"Psi", nullptr, 936},
    {"Omega", nullptr, 937}, {"alpha", nullptr, 945}, {"beta", nullptr, 946}, {"gamma", nullptr, 947},
    {"delta", nullptr, 948}, {"epsilon", nullptr, 949}, {"zeta", nullptr, 950}, {"eta", nullptr, 951},
    {"theta", nullptr, 952}, {"iota", nullptr, 953}, {"kappa", nullptr, 954}, {"lambda", nullptr, 955},
    {"mu", nullptr, 956}, {"nu", nullptr, 957}, {"xi", nullptr, 958}, {"omicron", nullptr, 959},
    {"pi", nullptr, 960}, {"rho", nullptr, 961}, {"sigma", nullptr, 963}, {"tau", nullptr, 964},
    {"upsilon", nullptr, 965}, {"phi", nullptr, 966}, {"chi", nullptr, 967}, {"psi", nullptr, 968},
    {"omega", nullptr, 969}, {"sigmaf", nullptr, 962}, {"fnof", nullptr, 402}, {"ensp", nullptr, 8194},
    {"emsp", nullptr, 8195}, {"thinsp", nullptr, 8201}, {"zwnj", nullptr, 8204}, {"zwj", nullptr, 8205},
    {"lrm", nullptr, 8206}, {"rlm", nullptr, 8207},
};
// Adding or removing a name needs this count changed too.
static_assert(sizeof kEntities / sizeof kEntities[0] == 215, "the entity table holds 215 names");

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
// The apostrophe counts as part of a name here, unlike in IsAsciiAlnum, which ends the names of
// character references.
bool IsNameChar(char c) { return IsAsciiAlnum(c) || c == '\''; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The code point as internal text (at most 8 bytes).
int CodePointText(uint32_t code, char* out) {
  // A zero byte would end the zero-terminated attribute values early, so code 0 becomes a blank;
  // the no-break space 160 becomes a plain one.
  if (code == 0 || code == 160) {
    out[0] = ' ';
    return 1;
  }
  if (code < 128) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  WCHAR units[2];
  int n = 1;
  // Beyond the 16-bit range a code needs a surrogate pair. For 0x1F600 the offset is 0xF600: its
  // upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
  if (code >= 0x10000 && code <= 0x10FFFF) {
    units[0] = static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
    units[1] = static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
    n = 2;
  } else if (code > 0xFFFF) {
    // Above 0x10FFFF there is no character, so a blank stands in. The capped codes of
    // DecodeHtmlCharRef end up here as well.
    out[0] = ' ';
    return 1;
  } else {
    units[0] = static_cast<WCHAR>(code);
  }
  // WideToInternal returns the end of what it wrote, so the difference is the byte count.
  return static_cast<int>(WideToInternal(out, units, n) - out);
}

// Matches a tag name after "<" case-insensitively; the next byte must not continue a name.
bool TagIs(const char* p, const char* end, const char* name) {
  // The name must be given in lower case, since only the page's side is lowered.
  const size_t n = strlen(name);
  if (static_cast<size_t>(end - p) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (Lower(p[i]) != name[i]) return false;
  // "a" matches "<a href" but not "<area", as the "r" continues the name. The end of the input
  // also ends a name.
  return p + n >= end || !IsNameChar(p[n]);
}

// Returns the first match or null. The search text must be in lower case, and the loop stops while
// a full match still fits, so nothing behind end is read.
const char* FindNoCase(const char* p, const char* end, const char* what) {
  const size_t n = strlen(what);
  for (; static_cast<size_t>(end - p) >= n; ++p) {
    size_t i = 0;
    while (i < n && Lower(p[i]) == what[i]) ++i;
    if (i == n) return p;
  }
  return nullptr;
}

// One parsed attribute. hasValue tells name="" from a bare name, and lookups skip the bare ones.
struct Attribute {
  // Lowered and cut to 15 bytes, which is enough for the names looked up here.
  char name[16];
  char value[kAttributeBytes];
  bool hasValue;
};

// The place of a marker inside the text buffer while a numbered link is open; CloseLink uses it to
// pull the marker out.
struct Movable {
  uint32_t start, length;
};

// The state of one conversion. It must start zeroed, as ConvertHtmlToText does, because flags,
// counts and strings rely on it. It has no destructor: the memory behind links and run is freed by
// ConvertHtmlToText, and text lies in the caller's output.
struct Converter {
  const char* end;
  Buf text;
  Buf links;
  Buf run;                // page text waiting for the next tag
  char base[HTML_TEXT_BASE_BYTES];
  char title[HTML_TEXT_TITLE_BYTES + 1];
  int titleLength;
  // Taken from browseMode. Zero means the alternative text if there is one, else the source.
  uint32_t imageMode;
  // Markers carry numbers and a link list is kept. False also when memory for the list could not
  // be had.
  bool numbered;
  bool japanese;
  // Inside "pre" white space is kept as it is.
  bool inPre;
  bool runBlank;          // the run ends in a collapsed blank
  // One sequence shared by links, images, frames and forms, so a number names one list line.
  int nextLink;
  // Forms seen so far, counted from 0.
  int forms;
  bool linkOpen;
  // Offset just behind "[n:"; a text that still ends here when the link closes is empty.
  uint32_t linkTextStart;
  // In rising order of start, because markers are noted as the text grows. CloseLink depends on
  // this order.
  Movable movable[kMovableMarkers];
  int movableCount;

  // Mode 0 passes both this test and ShowsAlt; Image then decides which of the two remains.
  bool ShowsSource() const { return imageMode == 0 || imageMode == HTML_IMAGES_SOURCE || imageMode == HTML_IMAGES_BOTH; }
  bool ShowsAlt() const { return imageMode == 0 || imageMode == HTML_IMAGES_ALT || imageMode == HTML_IMAGES_BOTH; }

  // Page text into the output: never more than one empty line in a row, and no piece
  // that reads as a marker.
  void AppendText(const char* s, uint32_t n) {
    // After an empty line, leading line ends of the new piece are dropped, so "<p><p>" stores a
    // single "\r\n\r\n".
    if (text.EndsWith("\r\n\r\n"))
      while (n >= 2 && s[0] == '\r' && s[1] == '\n') s += 2, n -= 2;
    if (!n) return;
    uint32_t extra = 0;
    // The first pass counts the blanks to be inserted, so that the piece goes in whole or not at
    // all. Stepping by characters keeps a byte inside a longer character from being taken for a
    // bracket.
    for (uint32_t i = 0; i < n; i += static_cast<uint32_t>(InternalCharBytes(s + i, s + n)))
      if (BreaksMarker(s, n, i)) ++extra;
    // The order of the tests matters: only once extra is known to fit can it be subtracted without
    // wrapping.
    if (extra > text.cap - text.len || n > text.cap - text.len - extra) return;
    for (uint32_t i = 0; i < n;) {
      const uint32_t step = static_cast<uint32_t>(InternalCharBytes(s + i, s + n));
      text.Add(s + i, step);
      // The blank goes behind the "[" or ".", so page text "[12:x.]" is stored as "[ 12:x. ]" and
      // cannot be read as link 12.
      if (BreaksMarker(s, n, i)) text.Add(" ", 1);
      i += step;
    }
  }
  // Needs i <= n, or the unsigned difference wraps.
  static bool Starts(const char* s, uint32_t n, uint32_t i, const char* what) {
    const uint32_t k = static_cast<uint32_t>(strlen(what));
    return n - i >= k && memcmp(s + i, what, k) == 0;
  }
  // True where a marker would begin or end at i. Only page text is tested; the converter's own
  // markers go straight to text.Add.
  static bool BreaksMarker(const char* s, uint32_t n, uint32_t i) {
    if (s[i] == '.') return i + 1 < n && s[i + 1] == ']';
    if (s[i] != '[') return false;
    if (Starts(s, n, i, "[#") || Starts(s, n, i, "[a:") || Starts(s, n, i, "[img:") || Starts(s, n, i, "[frame:") ||
        Starts(s, n, i, "[links]"))
      return true;
    // A "[" with at least one digit and then ":" looks like a numbered marker: "[7:" counts, "[:"
    // and "[7]" do not.
    uint32_t d = i + 1;
    while (d < n && s[d] >= '0' && s[d] <= '9') ++d;
    return d > i + 1 && d < n && s[d] == ':';
  }
  void AppendText(const char* s) { AppendText(s, static_cast<uint32_t>(strlen(s))); }

  // Tag and the end of the page need the pending text stored first, or markers would come before
  // it. Blanks are merged within one run only.
  void FlushRun() {
    if (run.len) AppendText(run.p, run.len);
    run.len = 0;
    runBlank = false;
  }

  // A link target as the list keeps it.
  void AddListLine(int n, const char* target) {
    char head[16];
    snprintf(head, sizeof head, "%d:", n);
    const char* prefix = strncmp(target, "//", 2) == 0 ? "http:" : "";
    const uint32_t need = static_cast<uint32_t>(strlen(head) + strlen(prefix) + strlen(target) + 2);
    // The whole line is measured beforehand, because the four appends could otherwise leave half a
    // line.
    if (need > links.cap - links.len) return;
    links.Add(head);
    links.Add(prefix);
    links.Add(target);
    links.Add("\r\n", 2);
  }

  void NoteMovable(uint32_t start) {
    // Outside an open link there is nothing to move a marker out of. The length test leaves out
    // markers that wrote nothing.
    if (linkOpen && movableCount < kMovableMarkers && text.len > start)
      movable[movableCount++] = Movable{start, text.len - start};
  }

  void Anchor(const char* name) {
    // Both "#top" and "top" give "[#top]"; an empty name gives no marker.
    if (name[0] == '#') ++name;
    if (!name[0]) return;
    const uint32_t start = text.len;
    // Three more bytes for "[#" and "]".
    const uint32_t need = static_cast<uint32_t>(strlen(name) + 3);
    if (need > text.cap - text.len) return;
    text.Add("[#", 2);
    text.Add(name);
    text.Add("]", 1);
    NoteMovable(start);
  }

  // Without numbers the marker "[a:target]" is complete at once. With numbers it stays open, the
  // link text follows, and CloseLink ends it; Tag closes an earlier link before coming here, so
  // links do not nest.
  void OpenLink(const char* target) {
    if (!numbered) {
      const uint32_t need = static_cast<uint32_t>(strlen(target) + 4);
      if (need > text.cap - text.len) return;
      text.Add("[a:", 3);
      text.Add(target);
      text.Add("]", 1);
      return;
    }
    char head[16];
    snprintf(head, sizeof head, "[%d:", nextLink);
    // When the opening does not fit, no number is used and the link counts as not open, so no
    // stray ".]" follows.
    if (!text.Add(head)) return;
    AddListLine(nextLink++, target);
    linkOpen = true;
    linkTextStart = text.len;
    movableCount = 0;
    // Written behind linkTextStart, so it counts as link text and CloseLink does not add "link".
    if (_strnicmp(target, "javascript:", 11) == 0) text.Add("script.");
  }

  // Ends a numbered link: its image and anchor markers move behind it, and an empty
  // text reads "link".
  void CloseLink() {
    // Example: a link 1 holding just image 2 has the text "[1:[2:img.]". The image marker is cut
    // out, the empty text becomes "link", and the result is "[1:link.][2:img.]".
    if (!linkOpen) return;
    linkOpen = false;
    char moved[2048];
    uint32_t movedLength = 0;
    // From the last marker to the first, so that earlier offsets stay right.
    for (int i = movableCount - 1; i >= 0; --i) {
      const Movable& m = movable[i];
      // A span that lies outside the current link text, or that no longer fits the buffer, is
      // passed over and stays where it is.
      if (m.start < linkTextStart || m.start + m.length > text.len || movedLength + m.length > sizeof moved) continue;
      // The loop runs backwards, so each marker is put in front of those already taken; this keeps
      // their order in the page.
      memmove(moved + m.length, moved, movedLength);
      memcpy(moved, text.p + m.start, m.length);
      movedLength += m.length;
      // Closes the gap; the ranges overlap, hence memmove.
      memmove(text.p + m.start, text.p + m.start + m.length, text.len - m.start - m.length);
      text.len -= m.length;
    }
    movableCount = 0;
    if (text.len == linkTextStart) text.Add("link", 4);
    text.Add(".]", 2);
    text.Add(moved, movedLength);
  }

  // "[img:src]", "[n:img.]": where it starts.
  uint32_t ImageMarker(const char* source) {
    // The returned offset tells the caller whether anything was written: text.len is still equal
    // to it when the marker did not fit.
    const uint32_t start = text.len;
    if (!numbered) {
      // Six more bytes for "[img:" and "]".
      const uint32_t need = static_cast<uint32_t>(strlen(source) + 6);
      if (need > text.cap - text.len) return start;
      text.Add("[img:", 5);
      text.Add(source);
      text.Add("]", 1);
      return start;
    }
    char marker[24];
    snprintf(marker, sizeof marker, "[%d:img.]", nextLink);
    if (!text.Add(marker)) return start;
    AddListLine(nextLink++, source);
    // Inside a link the marker must later move behind it, so its place is noted.
    NoteMovable(start);
    return start;
  }

  // Needs no NoteMovable, since Tag closes an open numbered link before a frame.
  void FrameMarker(const char* source) {
    if (!numbered) {
      // Ten more bytes: seven for "[frame:" and three for "]" with the line end.
      const uint32_t need = static_cast<uint32_t>(strlen(source) + 10);
      if (need > text.cap - text.len) return;
      text.Add("[frame:", 7);
      text.Add(source);
      text.Add("]\r\n", 3);
      return;
    }
    char marker[32];
    snprintf(marker, sizeof marker, "[%d:frame.]\r\n", nextLink);
    if (!text.Add(marker)) return;
    AddListLine(nextLink++, source);
  }

  // For the first form with nextLink at 3 the text gets "[3:<Open Form>.]" and the list
  // "3:<form0>"; without numbers the text gets "[form0:<Open Form>]". The label already starts
  // with its colon.
  void FormMarker() {
    const char* open = japanese ? kJapaneseOpenForm : ":<Open Form>";
    char marker[64];
    if (numbered) {
      snprintf(marker, sizeof marker, "[%d%s.]\r\n", nextLink, open);
      if (text.Add(marker)) {
        char target[24];
        snprintf(target, sizeof target, "<form%d>", forms);
        AddListLine(nextLink++, target);
      }
    } else {
      snprintf(marker, sizeof marker, "[form%d%s]\r\n", forms, open);
      text.Add(marker);
    }
    // Counted even if the marker did not fit, so the numbers keep to the order of forms in the
    // page.
    ++forms;
  }

  // The attributes of a tag up to its ">" (p just after the tag's name); p ends behind it.
  int ReadAttributes(const char** at, Attribute* out, int capacity) {
    const char* p = *at;
    int count = 0;
    while (p < end && *p != '>') {
      // A slash separates attributes too, so the one in "<br />" does not become a name.
      if (IsBlank(*p) || *p == '/' || (unsigned char)*p < 0x20) {
        ++p;
        continue;
      }
      Attribute scratch;
      // Attributes beyond the capacity are still parsed, into a scratch entry, so that p reaches
      // the real end of the tag and a quoted ">" does not end it early.
      Attribute* a = count < capacity ? &out[count] : &scratch;
      int n = 0;
      // Either a name byte or a "=" is used up in each turn, so the outer loop moves on even for a
      // stray "=", which yields an empty name.
      while (p < end && *p != '=' && *p != '>' && !IsBlank(*p) && *p != '/') {
        if (n < static_cast<int>(sizeof a->name) - 1) a->name[n++] = Lower(*p);
        ++p;
      }
      a->name[n] = 0;
      a->value[0] = 0;
      a->hasValue = false;
      while (p < end && IsBlank(*p)) ++p;
      if (p < end && *p == '=') {
        ++p;
        while (p < end && IsBlank(*p)) ++p;
        a->hasValue = true;
        ReadValue(&p, a->value);
      }
      if (a != &scratch) ++count;
    }
    if (p < end) ++p;
    *at = p;
    return count;
  }

  // A value, its references decoded.
  void ReadValue(const char** at, char* out) {
    const char* p = *at;
    const char* from = p;
    const char* to = p;
    // A quoted value may hold blanks and ">", and runs to the same kind of quote or the end of the
    // input. Further quotes directly behind it are skipped.
    if (p < end && (*p == '"' || *p == '\'')) {
      const char quote = *p++;
      from = p;
      while (p < end && *p != quote) p += InternalCharBytes(p, end);
      to = p;
      while (p < end && *p == quote) ++p;
    } else {
      while (p < end && *p != '>' && !IsBlank(*p) && (unsigned char)*p >= 0x20) p += InternalCharBytes(p, end);
      // An unquoted value ends at ">", a blank or a control byte; a slash belongs to it, as in
      // href=a/b.
      to = p;
    }
    int n = 0;
    for (const char* q = from; q < to;) {
      char piece[8];
      int pieceBytes = 0;
      // The limit is the end of the value, so a reference cannot reach past the closing quote.
      // "a&amp;b" becomes "a&b"; an "&" that starts no reference is copied as it is.
      int used = *q == '&' ? DecodeHtmlCharRef(q, to, piece, &pieceBytes) : 0;
      if (!used) {
        used = InternalCharBytes(q, to);
        memcpy(piece, q, static_cast<size_t>(used));
        pieceBytes = used;
      }
      // Stops before a piece that would not leave room for the ending zero, so a long value is cut
      // between characters.
      if (n + pieceBytes >= kAttributeBytes) break;
      memcpy(out + n, piece, static_cast<size_t>(pieceBytes));
      n += pieceBytes;
      q += used;
    }
    out[n] = 0;
    *at = p;
  }

  // The first attribute of that name with a value wins.
  static const Attribute* Find(const Attribute* a, int count, const char* name) {
    for (int i = 0; i < count; ++i)
      if (strcmp(a[i].name, name) == 0 && a[i].hasValue) return &a[i];
    return nullptr;
  }

  // Goes through the attributes in page order, because "alt" may come before or after "src". In
  // mode 0 the result is the same either way: a text already shown suppresses the source, and a
  // later text replaces it.
  void Image(const Attribute* a, int count) {
    bool sourceShown = false, altShown = false;
    uint32_t markerStart = 0;
    bool markerInLink = false;
    for (int i = 0; i < count; ++i) {
      if (!a[i].hasValue) continue;
      if (strcmp(a[i].name, "src") == 0) {
        if (!ShowsSource() || (imageMode == 0 && altShown)) continue;
        markerStart = ImageMarker(a[i].value);
        // Stays false if the marker did not fit, so nothing is taken back or extended later.
        sourceShown = text.len > markerStart;
        markerInLink = linkOpen;
      } else if (strcmp(a[i].name, "alt") == 0 && a[i].value[0]) {
        if (!ShowsAlt()) continue;
        if (imageMode == 0 && sourceShown) {
          // The alternative text stands in the source's place; the source's number and
          // list line stay.
          text.len = markerStart;
          // The marker's text is gone, so its span must go too; otherwise CloseLink would move
          // part of the alternative text.
          if (movableCount && movable[movableCount - 1].start == markerStart) --movableCount;
          sourceShown = false;
        } else if (imageMode == HTML_IMAGES_BOTH && sourceShown && numbered && !markerInLink && text.EndsWith(".]")) {
          // "[2:img.]" with the text "cat" becomes "[2:img.cat.]". In a link this is not done,
          // because the marker's span was noted with its old length; there the text goes in behind
          // the marker.
          text.len -= 1;  // "[n:img." takes the text, then ".]"
          AppendText(a[i].value);
          text.Add(".]", 2);
          altShown = true;
          continue;
        }
        AppendText(a[i].value);
        altShown = true;
      }
    }
  }

  // The tag at p (just after "<"); p ends behind it.
  void Tag(const char** at) {
    // Comments, scripts, styles and titles are handled first and return, since their content is
    // not page text. Then come tags with a fixed text, then those whose attributes matter; other
    // tags are skipped up to ">".
    const char* p = *at;
    if (end - p >= 3 && memcmp(p, "!--", 3) == 0) {
      // A comment without its end takes the rest of the page.
      const char* close = FindNoCase(p + 3, end, "-->");
      *at = close ? close + 3 : end;
      return;
    }
    if (TagIs(p, end, "script") || TagIs(p, end, "style")) {
      // The steps 9 and 8 are the lengths of "</script>" and "</style>". Without the closing tag
      // the rest of the page is skipped.
      const char* close = FindNoCase(p, end, TagIs(p, end, "script") ? "</script>" : "</style>");
      *at = close ? close + (TagIs(p, end, "script") ? 9 : 8) : end;
      return;
    }
    if (TagIs(p, end, "title")) {
      const char* q = p;
      while (q < end && *q != '>') ++q;
      if (q < end) ++q;
      // Stops at the next "<" and leaves it to the main loop, which then meets "</title>" as a tag
      // without effect.
      while (q < end && *q != '<') {
        char piece[8];
        int pieceBytes = 0;
        int used = *q == '&' ? DecodeHtmlCharRef(q, end, piece, &pieceBytes) : 0;
        if (!used) {
          used = InternalCharBytes(q, end);
          memcpy(piece, q, static_cast<size_t>(used));
          pieceBytes = used;
        }
        q += used;
        // Tabs and line ends are left out, because the title must stay one line in front of the
        // text.
        if (pieceBytes == 1 && (piece[0] == '\t' || piece[0] == '\r' || piece[0] == '\n')) continue;
        // Whole pieces only, so no character is split; the array has one more byte for the zero.
        if (titleLength + pieceBytes <= HTML_TEXT_TITLE_BYTES) {
          memcpy(title + titleLength, piece, static_cast<size_t>(pieceBytes));
          titleLength += pieceBytes;
        }
      }
      title[titleLength] = 0;
      *at = q;
      return;
    }
    if (TagIs(p, end, "pre") && (p + 3 < end) && (p[3] == '\t' || p[3] == ' ' || p[3] == '>')) inPre = true;
    if (TagIs(p, end, "/pre")) inPre = false;

    // An open numbered link ends before these.
    if (numbered && linkOpen &&
        (TagIs(p, end, "a") || TagIs(p, end, "/a") || TagIs(p, end, "frame") || TagIs(p, end, "iframe") ||
         TagIs(p, end, "area") || TagIs(p, end, "table")))
      CloseLink();

    // Texts that tags put into the output. TagIs compares whole names and the names differ, so at
    // most one entry matches.
    static const struct {
      const char* name;
      const char* text;
    } kFixed[] = {
        {"br", "\r\n"},  {"p", "\r\n\r\n"}, {"/p", "\r\n"},  {"/tr", "\r\n"},        {"ul", "\r\n"},
        {"/ul", "\r\n"}, {"ol", "\r\n"},    {"/ol", "\r\n"}, {"/td", " "},           {"hr", "\r\n----\r\n"},
        {"dt", "\r\n"},  {"dd", "\r\n"},    {"div", "\r\n"}, {"/div", "\r\n"},       {"blockquote", "\r\n"},
        {"/blockquote", "\r\n"},            {"li", "\r\n- "},
    };
    const char* fixed = nullptr;
    for (const auto& f : kFixed)
      if (TagIs(p, end, f.name)) fixed = f.text;
    // The closing tags "/h1" to "/h6"; "/hr" fails the digit test.
    if (!fixed && end - p >= 3 && p[0] == '/' && Lower(p[1]) == 'h' && p[2] >= '1' && p[2] <= '6' &&
        (p + 3 >= end || !IsNameChar(p[3])))
      fixed = "\r\n";
    if (fixed) {
      // A numbered link keeps its text on one line, so a "br" within it adds nothing.
      const bool dropped = numbered && linkOpen && TagIs(p, end, "br");
      if (!dropped) AppendText(fixed);
      // Its "id" is an anchor too ("<p id=x>", "<div id=x>").
      while (p < end && IsNameChar(*p)) ++p;
      // For "/p" the first loop stops at once, the slash is skipped here, and the second loop
      // takes the name. For "br/" the name is gone already.
      if (p < end && *p == '/') ++p;
      while (p < end && IsNameChar(*p)) ++p;
      Attribute attributes[8];
      const int count = ReadAttributes(&p, attributes, 8);
      *at = p;
      if (const Attribute* id = Find(attributes, count, "id")) Anchor(id->value);
      return;
    }

    // Opening tags whose attributes are read; closing ones such as "/form" match nothing here.
    static const char* const kRead[] = {"img", "a", "area", "frame", "iframe", "base", "form"};
    const char* which = nullptr;
    for (const char* name : kRead)
      if (TagIs(p, end, name)) which = name;
    if (!which) {
      while (p < end && *p != '>') ++p;
      *at = p < end ? p + 1 : end;
      return;
    }
    p += strlen(which);
    // About 25 KB of stack, as an entry takes a little over 1 KB.
    Attribute attributes[24];
    const int count = ReadAttributes(&p, attributes, 24);
    *at = p;
    const Attribute* id = Find(attributes, count, "id");
    if (strcmp(which, "a") == 0) {
      const Attribute* name = Find(attributes, count, "name");
      // A "name" wins over an "id". The anchor comes before OpenLink, so "[#top]" stands in front
      // of "[1:" and not in the link text.
      if (name || id) Anchor((name ? name : id)->value);
      if (const Attribute* href = Find(attributes, count, "href")) OpenLink(href->value);
    } else if (strcmp(which, "area") == 0) {
      if (id) Anchor(id->value);
      if (const Attribute* href = Find(attributes, count, "href")) OpenLink(href->value);
      const Attribute* alt = Find(attributes, count, "alt");
      // The alternative text becomes the text of the link just opened.
      if (alt && ShowsAlt()) AppendText(alt->value);
    } else if (strcmp(which, "img") == 0) {
      if (id) Anchor(id->value);
      Image(attributes, count);
    } else if (strcmp(which, "frame") == 0 || strcmp(which, "iframe") == 0) {
      if (id) Anchor(id->value);
      if (const Attribute* src = Find(attributes, count, "src")) FrameMarker(src->value);
    } else if (strcmp(which, "base") == 0) {
      // The address is only recorded, for the "BASE:" line and for keepBase; targets in the list
      // are not joined with it. A later base replaces an earlier one.
      if (const Attribute* href = Find(attributes, count, "href")) CopyTextBounded(base, href->value, sizeof base);
    } else {
      if (id) Anchor(id->value);
      FormMarker();
    }
  }

  // Page text at p: one character, a reference or a run of white space into the run.
  void TextChar(const char** at) {
    const char* p = *at;
    const unsigned char c = static_cast<unsigned char>(*p);
    // An escape sequence is one character and is copied whole. A lead byte that starts none is
    // treated as a blank below, except in "pre".
    if (c == ESCAPE_LEAD && end - p >= ESCAPE_CHAR_BYTES && IsEscapeSequence(p)) {
      run.Add(p, ESCAPE_CHAR_BYTES);
      runBlank = false;
      *at = p + ESCAPE_CHAR_BYTES;
      return;
    }
    if (c == '&') {
      char piece[8];
      int pieceBytes = 0;
      const int used = DecodeHtmlCharRef(p, end, piece, &pieceBytes);
      if (used) {
        run.Add(piece, static_cast<uint32_t>(pieceBytes));
        // Decoded characters do not take part in collapsing, so "a&nbsp;&nbsp;b" keeps two blanks.
        runBlank = false;
        *at = p + used;
        return;
      }
    }
    if (!inPre && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ESCAPE_LEAD)) {
      // "a \r\n b" becomes "a b": the first blank is stored, the following ones only keep the flag
      // set.
      if (!runBlank) run.Add(" ", 1);
      runBlank = true;
      *at = p + 1;
      return;
    }
    const int step = InternalCharBytes(p, end);
    run.Add(p, static_cast<uint32_t>(step));
    runBlank = false;
    *at = p + step;
  }
};

}  // namespace

// Returns the bytes used, or 0 if no reference starts here, in which case the caller takes "&"
// literally. out needs 8 bytes and gets no ending zero. "&#x41;" yields "A" and returns 6.
int DecodeHtmlCharRef(const char* text, const char* end, char* out, int* outBytes) {
  *outBytes = 0;
  if (text >= end || *text != '&') return 0;
  const char* p = text + 1;
  if (p < end && *p == '#') {
    ++p;
    uint32_t code = 0;
    bool hex = p < end && (*p == 'x' || *p == 'X');
    if (hex) ++p;
    const char* digits = p;
    for (; p < end; ++p) {
      int d;
      if (*p >= '0' && *p <= '9') d = *p - '0';
      else if (hex && Lower(*p) >= 'a' && Lower(*p) <= 'f') d = Lower(*p) - 'a' + 10;
      else break;
      // Growth stops at 0x1000000, so even one more hex digit stays within 32 bits. The remaining
      // digits are still used up, and such a code becomes a blank.
      if (code < 0x1000000) code = code * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    }
    // "&#" or "&#x" without digits is no reference.
    if (p == digits) return 0;
    *outBytes = CodePointText(code, out);
  } else {
    const Entity* found = nullptr;
    for (const Entity& e : kEntities) {
      const size_t n = strlen(e.name);
      // The name must end where the entry ends: "&notes" is not read as "not".
      if (static_cast<size_t>(end - p) >= n && memcmp(p, e.name, n) == 0 &&
          (p + n >= end || !IsAsciiAlnum(p[n]))) {
        found = &e;
        p += n;
        break;
      }
    }
    if (!found) return 0;
    if (found->text) {
      *outBytes = static_cast<int>(strlen(found->text));
      memcpy(out, found->text, static_cast<size_t>(*outBytes));
    } else {
      *outBytes = CodePointText(found->code, out);
    }
  }
  // The semicolon is optional, and taken along if present.
  if (p < end && *p == ';') ++p;
  return static_cast<int>(p - text);
}

// Returns 1 with resultText pointing into the caller's output, or 0 without a result. The text has
// no ending zero, so resultLength is needed. Pieces that do not fit the output are dropped, and
// the call still returns 1.
int ConvertHtmlToText(HtmlToTextRequest* job) {
  job->resultText = nullptr;
  job->resultLength = 0;
  // The output must be larger than the title room; otherwise the subtraction for the text capacity
  // would wrap.
  if (!job->output || job->outputSize <= HTML_TEXT_TITLE_ROOM + 8 || (!job->input && job->inputLength)) return 0;
  Converter c = {};
  c.end = job->input + job->inputLength;
  // Text starts behind the title room, because the title is known only after the page has been
  // read.
  c.text = Buf{job->output + HTML_TEXT_TITLE_ROOM, 0, job->outputSize - HTML_TEXT_TITLE_ROOM};
  c.imageMode = job->browseMode;
  c.japanese = job->japanese != 0;
  c.nextLink = 1;
  c.numbered = job->linkList != 0;
  if (c.numbered) {
    const uint32_t size = job->inputLength + 1024;
    c.links = Buf{static_cast<char*>(TW_ALLOC(LMEM_FIXED, size)), 0, job->inputLength + 512};
    // Without memory for the list the conversion goes on with targets inside the markers.
    if (!c.links.p) c.numbered = false;
  }
  c.run = Buf{static_cast<char*>(TW_ALLOC(LMEM_FIXED, job->inputLength + 16)), 0, job->inputLength + 16};
  if (!c.run.p) {
    TW_FREE(c.links.p);
    return 0;
  }

  // A refresh target of the head is the first link.
  char refresh[kAttributeBytes] = "";
  if (job->inputLength &&
      SniffHtmlMeta(job->input, static_cast<int>(job->inputLength), SNIFF_META_REFRESH, refresh, sizeof refresh) &&
      refresh[0]) {
    if (c.numbered) {
      char marker[kAttributeBytes + 32];
      // The number is written as 1 because nothing has used nextLink yet; the list line below
      // takes the same number from it.
      snprintf(marker, sizeof marker, "[1:%s.]\r\n", refresh);
      c.text.Add(marker);
      c.AddListLine(c.nextLink++, refresh);
    } else {
      c.OpenLink(refresh);
      c.text.Add("\r\n", 2);
    }
  }

  for (const char* p = job->input; p < c.end;) {
    // A "<" as the very last byte opens no tag and is kept as text.
    if (*p == '<' && p + 1 < c.end) {
      // Tag looks at the end of the stored text and notes offsets in it, so pending page text has
      // to be there first.
      c.FlushRun();
      ++p;
      c.Tag(&p);
      continue;
    }
    c.TextChar(&p);
  }
  c.FlushRun();

  // The title line in front of the text.
  char* start = c.text.p - (c.titleLength + 2);
  memcpy(start, c.title, static_cast<size_t>(c.titleLength));
  memcpy(start + c.titleLength, "\r\n", 2);
  // Covers title line and text as one buffer and reaches to the end of the output, so the list can
  // be appended directly.
  Buf all = {start, static_cast<uint32_t>(c.titleLength + 2) + c.text.len,
             static_cast<uint32_t>(job->output + job->outputSize - start)};
  if (c.numbered) {
    // Goes into all, which has its own length; an append to c.text would no longer be counted.
    if (c.linkOpen) all.Add(".]", 2);
    all.Add("\r\n\r\n[links]\r\n");
    if (c.japanese) all.Add(kJapaneseNotice);
    if (job->sourcePath && job->sourcePath[0]) {
      char line[kAttributeBytes + 16];
      snprintf(line, sizeof line, "URL:%s\r\n", job->sourcePath);
      all.Add(line);
    }
    if (c.base[0]) {
      char line[HTML_TEXT_BASE_BYTES + 16];
      snprintf(line, sizeof line, "BASE:%s\r\n", c.base);
      all.Add(line);
    }
    // Appended last, and whole or not at all.
    all.Add(c.links.p, c.links.len);
  }
  job->resultText = all.p;
  job->resultLength = all.len;

  // Gives the caller a copy that the caller must free. A null place means it is not wanted, and a
  // failed allocation leaves null there without failing the conversion.
  auto handOver = [](unsigned char** where, const char* value, int size) {
    if (!where) return;
    *where = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, static_cast<uint32_t>(size)));
    if (*where) CopyTextBounded(reinterpret_cast<char*>(*where), value, size);
  };
  handOver(job->keepBase, c.base, HTML_TEXT_BASE_BYTES);
  handOver(job->keepTitle, c.title, HTML_TEXT_TITLE_BYTES + 1);
  // The list has been copied into the output by now, so both work buffers can go.
  TW_FREE(c.links.p);
  TW_FREE(c.run.p);
  return 1;
}
