// HTML and XML: tags with their element names and attributes, attribute values,
// comments, CDATA sections, script and style bodies, the server-side blocks of ASP,
// JSP and PHP, and PHP here documents.
//
// State: bits 0-3 the HTML state (below); bits 4-6 the server-script state (0x40 in a
// block, 0x50 / 0x70 in a double / single-quoted PHP string, 0x60 in a "/* */" comment
// of a block, 0x10 alone in a JSP comment); 0x8F inside a PHP here document.
#include <string.h>
#include "highlight/ColorEngine.h"
#include "highlight/EngineInternal.h"
#include "highlight/LanguagePasses.h"
#include "text/CharClass.h"

namespace {

// Colours one logical line of HTML, XML or server-side markup and works out the state byte that
// the next line starts with. HtmlLinePass unpacks the incoming byte into html and server, and Run
// then calls the handler of the current state until the line is used up. Each handler returns the
// position where the next one resumes and leaves html and server as they hold there. A server
// block can interrupt text, comments, tags, values and bodies: html keeps its value while server
// is set, so the surrounding context picks up again behind the block.
enum Html {
  TEXT = 0, COMMENT = 1, JS_DQ = 2, JS_SQ = 3, TAG = 4, SCRIPT_TAG = 5, VBSCRIPT_TAG = 6, STYLE_TAG = 7,
  JS_BODY = 8, JS_COMMENT = 9, VB_BODY = 10, STYLE_BODY = 11, STYLE_COMMENT = 12, VALUE_DQ = 13, VALUE_SQ = 14,
};
// The values already sit in bits 4-6, so they combine with an Html value by a plain OR.
enum Server { NONE = 0, JSP_COMMENT = 0x10, BLOCK = 0x40, PHP_DQ = 0x50, BLOCK_COMMENT = 0x60, PHP_SQ = 0x70 };
// The kind has no place in the state byte: for a block carried over from the line before,
// HtmlLinePass takes it from the options, PHP whenever PHP is on.
enum Kind { ASP, PHP };

// Lives for one line. HtmlLinePass fills the first seven members by position, so their order must
// match its initializer.
struct Pass {
  const char* text;
  const char* end;
  COLOR_LINE* line;
  ColorView* view;
  CText* t;
  uint32_t row;
  LanguageOptions o;
  int html = TEXT;
  int server = NONE;
  Kind kind = ASP;
  // Set when a here document opens on this line. The pass then returns 0x8F, whatever html and
  // server hold.
  bool hereOpened = false;

  // The last string or comment of a script that reached the line end: coloured again
  // after the script range so that it stays the class that goes on past the line.
  int innerAtEnd = -1;
  const char* innerFrom = nullptr;

  // With a null line nothing is coloured, but the handlers still step through the text, so the
  // resulting state does not depend on whether colours are wanted. A range other than script that
  // touches the line end is remembered for ColorScript.
  void Color(int cls, const char* from, const char* to) {
    if (line && to > from) AddColorRange(line, cls, (int32_t)(from - text), (int32_t)(to - text));
    if (to == end && cls != CLASS_SCRIPT) {
      innerAtEnd = cls;
      innerFrom = from;
    }
  }
  void ColorScript(const char* from, const char* to) {
    Color(CLASS_SCRIPT, from, to);
    // The remembered range counts only if it began inside this script range. For the line x = "ab
    // (7 bytes) script covers 0 to 7, then the string 4 to 7 is added again.
    if (to == end && innerAtEnd >= 0 && innerFrom >= from) Color(innerAtEnd, innerFrom, end);
  }
  int Step(const char* p) const { return CharStepAt(t, p, end); }
  bool At(const char* p, const char* w) const {
    size_t n = strlen(w);
    // The length test comes first so that memcmp stays inside the line; a token cut off by the
    // line end does not match.
    return (size_t)(end - p) >= n && memcmp(p, w, n) == 0;
  }
  bool AtNoCase(const char* p, const char* w) const {
    size_t n = strlen(w);
    return (size_t)(end - p) >= n && _strnicmp(p, w, n) == 0;
  }
  // A "/* */" comment from p (inside it already): coloured to its end, which is
  // returned; null when it goes on past the line (coloured to the end).
  const char* CommentGoesOn(const char* p) {
    const char* c = FindText(t, p, end, "*/");
    Color(CLASS_COMMENT, p, c ? c + 2 : end);
    // Null and end mean different things: a comment that closes with the line's last bytes returns
    // end, so the caller still leaves the comment state.
    return c ? c + 2 : nullptr;
  }
  // A string whose body starts at p: the same for its closing quote.
  const char* StringGoesOn(const char* p, char quote) {
    int closed = 0;
    const char* c = SkipQuotedBody(p, end, quote, t, &closed);
    Color(CLASS_STRING, p, c);
    return closed ? c : nullptr;
  }
  static bool Alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

  // "<%" or "<?" at p opens a server block here? Sets the kind and returns the byte where
  // the block's own text starts, or null. allowShortPhp: "<?" alone counts.
  const char* ServerOpen(const char* p, bool allowShortPhp) {
    if (At(p, "<%")) {
      // ASP is asked before PHP, so with both options on "<%" opens an ASP block. The JSP option
      // has an effect here only together with ASP.
      if (o.asp) {
        kind = ASP;
        // Must be tested before the plain block, since "<%--" also begins with "<%".
        if (o.jsp && At(p, "<%--")) {
          server = JSP_COMMENT;
          return p + 4;
        }
        server = BLOCK;
        return p + 2;
      }
      if (o.php) {
        kind = PHP;
        server = BLOCK;
        return p + 2;
      }
      return nullptr;
    }
    if (!o.php) return nullptr;
    if (AtNoCase(p, "<?php")) {
      kind = PHP;
      server = BLOCK;
      return p + 5;
    }
    // Script and style bodies pass false, so there a PHP block needs the full "<?php".
    if (allowShortPhp && At(p, "<?")) {
      kind = PHP;
      server = BLOCK;
      return p + 2;
    }
    return nullptr;
  }

  // Runs a server block from p (its start colour from blockStart); returns where the
  // HTML state resumes, or end when the block goes on.
  const char* ServerBlock(const char* blockStart, const char* p) {
    if (server == JSP_COMMENT) {
      const char* q = p;
      while (q < end && !At(q, "--%>")) q += Step(q);
      if (q >= end) {
        // server keeps JSP_COMMENT, so the next line starts inside the comment again.
        Color(CLASS_COMMENT, blockStart, end);
        return end;
      }
      Color(CLASS_COMMENT, blockStart, q + 4);
      server = NONE;
      return q + 4;
    }
    bool vb = kind == ASP && o.aspVbscript;
    const char* q = p;
    // A PHP block ends at either closer, whichever opener it had.
    auto closesBlock = [&](const char* r) { return At(r, "%>") || (kind == PHP && At(r, "?>")); };
    while (q < end) {
      if (server == BLOCK_COMMENT) {
        if (!(q = CommentGoesOn(q))) {
          // The call left q null; it has to be a valid position again before the loop is left.
          // server stays BLOCK_COMMENT for the next line.
          q = end;
          break;
        }
        server = BLOCK;
        continue;
      }
      if (server == PHP_DQ || server == PHP_SQ) {
        if (!(q = StringGoesOn(q, server == PHP_DQ ? '"' : '\''))) {
          q = end;
          break;
        }
        server = BLOCK;
        continue;
      }
      // Reached only between tokens, so a closer inside a string or a block comment that was
      // skipped whole does not end the block.
      if (closesBlock(q)) {
        Color(CLASS_SCRIPT, blockStart, q + 2);
        server = NONE;
        if (hereOpened) {
          // The block closed on the line that opened a here document: forget it.
          ClearRegionStack(&view->stacks[1]);
          hereOpened = false;
        }
        return q + 2;
      }
      char c = *q;
      if (c == '"' || (c == '\'' && kind == PHP)) {
        if (kind == ASP && vb) {
          // VBScript has no backslash escape, so the search goes by the quote alone.
          const char* e = SkipToChar(q, end, '"');
          Color(CLASS_STRING, q, e);
          q = e;
          continue;
        }
        int closed = 0;
        const char* e = SkipQuotedString(q, end, c, t, &closed);
        Color(CLASS_STRING, q, e);
        // An open string is carried to the next line only in PHP, and not while the ASP and JSP
        // options are both on. Otherwise server stays BLOCK.
        if (!closed && kind == PHP && !(o.asp && o.jsp)) {
          server = c == '"' ? PHP_DQ : PHP_SQ;
          q = end;
          break;
        }
        q = e;
        continue;
      }
      bool lineComment = (kind == ASP && vb && c == '\'') || ((kind == PHP || !vb) && At(q, "//")) ||
                         (kind == PHP && c == '#');
      if (lineComment) {
        // A line comment does not hide the block's closer. In "<?php # a ?>" the comment covers 6
        // to 10, and the next round finds "?>" at 10 and closes the block at 12.
        const char* e = q;
        while (e < end && !closesBlock(e)) e += Step(e);
        Color(CLASS_COMMENT, q, e);
        q = e;
        continue;
      }
      if ((kind == PHP || !vb) && At(q, "/*") && !(kind == PHP && hereOpened)) {
        server = BLOCK_COMMENT;
        Color(CLASS_COMMENT, q, q + 2);
        q += 2;
        continue;
      }
      if (kind == PHP && At(q, "<<<") && !hereOpened && o.hereDocuments) {
        const char* r = q + 3;
        while (r < end && (*r == ' ' || *r == '\t')) r++;
        const char* name = nullptr;
        const char* after = nullptr;
        if (r < end && (*r == '"' || *r == '\'')) {
          const char* e = r + 1;
          while (e < end && *e != *r) e += Step(e);
          // A quote without its partner on the line leaves name null; the scan goes on behind
          // "<<<" and the quote is then read as an ordinary string.
          if (e < end) {
            name = r + 1;
            after = e + 1;
            r = e;
          }
        } else if (r < end && (Alnum(*r) || *r == '_') && !(*r >= '0' && *r <= '9')) {
          const char* e = r;
          while (e < end && IsIdentCharByte(t, (unsigned char)*e) && *e != '$') e++;
          name = r;
          after = e;
          r = e;
        }
        // For <<<"EOT" name is at 4, r at the closing quote 7 and after at 8, which gives 3. For a
        // bare name r and after are the same.
        int n = name ? (int)((r == after ? after : r) - name) : 0;
        // Empty names and names over 31 bytes open nothing; the scan just moves past "<<<".
        if (name && n >= 1 && n <= 31) {
          REGION_STACK* stack = &view->stacks[1];
          view->activeStack = stack;
          // Emptied before the push so that the new region is the only one on the stack when the
          // next line's region pass looks for its end.
          ClearRegionStack(stack);
          PushRegion(stack, row, name, n, REGION_SEMICOLON, 0, 1, 1,
                     o.hereDocuments == 2 ? CLASS_SCRIPT : CLASS_STRING, nullptr, 0, 0, nullptr);
          hereOpened = true;
          // The rest of the opening line is still block text and is scanned as such.
          q = after;
          continue;
        }
        q += 3;
        continue;
      }
      q += Step(q);
    }
    // All ways of leaving the loop with the block still open come here; server already says what
    // the next line begins in.
    ColorScript(blockStart, end);
    return end;
  }

  // Tries a server block at p from an HTML context; returns the resume position or null.
  const char* TryServer(const char* p, bool allowShortPhp) {
    const char* body = ServerOpen(p, allowShortPhp);
    // On null neither kind nor server has changed, so the caller can treat the "<" as its own
    // text.
    if (!body) return nullptr;
    return ServerBlock(p, body);
  }

  const char* ElementName(const char* p, bool xml) const {
    const char* q = p;
    while (q < end) {
      if (Alnum(*q) || *q == '-' || *q == ':' || *q == '_') q++;
      else if (xml && IsLeadByte(t, (unsigned char)*q) && q + 1 < end) q += 2;
      else break;
    }
    return q;
  }

  // Text state: returns the next position.
  const char* InText(const char* p) {
    // In this mode a backslash, "_c" and five digits form one 8-byte code, as in \_c00012. Before
    // anything else the backslash takes the next character with it, so "\<" opens no tag.
    if (view->addinEditMode && *p == '\\') {
      if (end - p >= 8 && p[1] == '_' && p[2] == 'c') {
        bool digits = true;
        for (int i = 3; i < 8; i++) digits = digits && p[i] >= '0' && p[i] <= '9';
        if (digits) {
          Color(CLASS_STRING, p, p + 8);
          return p + 8;
        }
      }
      return p + 1 < end ? p + 1 + Step(p + 1) : end;
    }
    if (*p != '<') return p + Step(p);
    if (const char* r = TryServer(p, true)) return r;
    if (At(p, "<!--")) {
      html = COMMENT;
      return InComment(p, p + 4);
    }
    if (o.xml && At(p, "<![CDATA[")) {
      Color(CLASS_TAG, p, p + 9);
      // XML mode recognises no script element, so the value of JS_COMMENT is free to stand for a
      // CDATA section there; Run tells the two apart by the xml option.
      html = JS_COMMENT;
      return p + 9;
    }
    // Blanks and control bytes after "<" belong to the tag colour, except a 0x1A that starts a
    // four-byte escape.
    const char* q = p + 1;
    while (q < end && (unsigned char)*q <= 0x20 && !((unsigned char)*q == 0x1A && CharStepAt(t, q, end) == 4)) q++;
    Color(CLASS_TAG, p, q);
    html = TAG;
    bool named = q < end && (Alnum(*q) || *q == '/' || (o.xml && IsLeadByte(t, (unsigned char)*q)));
    if (named) {
      const char* n = ElementName(q + (*q == '/'), o.xml);
      Color(CLASS_TAG_ELEMENT, q, n);
      if (!o.xml) {
        // The length is counted from q, which includes a slash: "script" gives 6 and enters
        // SCRIPT_TAG, "/script" gives 7 and stays a plain TAG.
        if (n - q == 6 && _strnicmp(q, "script", 6) == 0) html = SCRIPT_TAG;
        else if (n - q == 5 && _strnicmp(q, "style", 5) == 0) html = STYLE_TAG;
      }
      return n;
    }
    return q;
  }

  const char* InComment(const char* from, const char* p) {
    while (p < end) {
      if (At(p, "-->")) {
        Color(CLASS_COMMENT, from, p + 3);
        html = TEXT;
        return p + 3;
      }
      if (*p == '<' && (At(p, "<%") || At(p, "<?"))) {
        Color(CLASS_COMMENT, from, p);
        if (const char* r = TryServer(p, true)) {
          // The block either goes on or closed with the last bytes. html is still COMMENT, so the
          // comment continues on the next line.
          if (r >= end) return end;
          from = p = r;
          continue;
        }
      }
      p += Step(p);
    }
    Color(CLASS_COMMENT, from, end);
    return end;
  }

  static bool IsNameByte(unsigned char c) {
    // Leaves out blanks, control bytes and the characters " ' < = >, which InTag deals with
    // itself. A "/" counts as a name byte.
    return c == 0x21 || (c >= 0x23 && c <= 0x3B && c != 0x27) || c >= 0x3F;
  }

  const char* InTag(const char* p) {
    // Start of the stretch not yet given the tag colour; it moves behind each attribute name and
    // quoted value.
    const char* item = p;
    // Local to the call, so an "=" is forgotten at the line end and after a server block.
    bool afterEqual = false;
    while (p < end) {
      unsigned char c = (unsigned char)*p;
      if (c == '>') {
        Color(CLASS_TAG, item, p + 1);
        html = html == TAG ? TEXT : html == SCRIPT_TAG ? JS_BODY : html == VBSCRIPT_TAG ? VB_BODY : STYLE_BODY;
        return p + 1;
      }
      if (c == '<') {
        if (At(p, "<%") || At(p, "<?")) {
          Color(CLASS_TAG, item, p);
          if (const char* r = TryServer(p, true)) return r;
        }
        p++;
        continue;
      }
      if (c == '"' || c == '\'') {
        Color(CLASS_TAG, item, p);
        // A closed VALUE state returns to TAG, which would lose the script or style body to come.
        // Values of those tags are therefore skipped within the line and html keeps the tag's
        // kind.
        if (html == TAG) {
          html = c == '"' ? VALUE_DQ : VALUE_SQ;
          return InValue(p, p + 1);
        }
        const char* q = SkipToChar(p, end, (char)c);
        Color(CLASS_STRING, p, q);
        if (html == SCRIPT_TAG) {
          // The attribute's name is not looked at. In "text/vbscript" v moves behind the slash and
          // the remainder begins with vbscript, so the body will be read as VB_BODY; a value
          // without a slash is compared from its start.
          const char* v = p + 1;
          const char* slash = (const char*)memchr(v, '/', (size_t)(q - v));
          if (slash) {
            v = slash + 1;
            while (v < q && (*v == ' ' || *v == '\t')) v++;
          }
          if (q - v >= 8 && _strnicmp(v, "vbscript", 8) == 0) html = VBSCRIPT_TAG;
        }
        item = p = q;
        afterEqual = false;
        continue;
      }
      if (c == '=') {
        afterEqual = true;
        p++;
        continue;
      }
      if (IsNameByte(c)) {
        const char* q = p;
        while (q < end && IsNameByte((unsigned char)*q)) q += ((unsigned char)*q == 0x1A) ? CharStepAt(t, q, end) : 1;
        // An unquoted value after "=" leaves item where it is and so gets the tag colour.
        if (!afterEqual) {
          Color(CLASS_TAG, item, p);
          Color(CLASS_TAG_ATTRIBUTE, p, q);
          item = q;
        } else if (html == SCRIPT_TAG && q - p == 8 && _strnicmp(p, "vbscript", 8) == 0) {
          html = VBSCRIPT_TAG;
        }
        afterEqual = false;
        p = q;
        continue;
      }
      p++;
    }
    Color(CLASS_TAG, item, end);
    return end;
  }

  const char* InValue(const char* from, const char* p) {
    char quote = html == VALUE_DQ ? '"' : '\'';
    while (p < end) {
      if (*p == quote) {
        Color(CLASS_STRING, from, p + 1);
        html = TAG;
        return p + 1;
      }
      if (*p == '<' && (At(p, "<%") || At(p, "<?"))) {
        Color(CLASS_STRING, from, p);
        const char* r = TryServer(p, true);
        if (r) {
          if (r >= end) return end;
          from = p = r;
          continue;
        }
      }
      p += Step(p);
    }
    Color(CLASS_STRING, from, end);
    return end;
  }

  // A JavaScript or VBScript body: coloured as script to "</script" or the line end.
  const char* InScript(const char* p) {
    // Taken once, because html moves between the JavaScript states below while a VBScript body
    // stays VB_BODY.
    bool js = html != VB_BODY;
    const char* start = p;
    while (p < end) {
      if (html == JS_COMMENT) {
        if (!(p = CommentGoesOn(p))) {
          p = end;
          break;
        }
        html = JS_BODY;
        continue;
      }
      if (html == JS_DQ || html == JS_SQ) {
        if (!(p = StringGoesOn(p, html == JS_DQ ? '"' : '\''))) {
          p = end;
          break;
        }
        html = JS_BODY;
        continue;
      }
      if (*p == '<' && AtNoCase(p, "</script")) {
        ColorScript(start, p);
        html = TEXT;
        // The closing tag is not consumed: with html at TEXT, InText colours it next.
        return p;
      }
      if (*p == '<' && (At(p, "<%") || AtNoCase(p, "<?php"))) {
        Color(CLASS_SCRIPT, start, p);
        const char* r = TryServer(p, false);
        if (r) {
          if (r >= end) return end;
          start = p = r;
          continue;
        }
      }
      if (*p == '"' || (*p == '\'' && js)) {
        int closed = 0;
        const char* e = SkipQuotedString(p, end, *p, t, &closed);
        Color(CLASS_STRING, p, e);
        // An open VBScript string is not carried over; the next line starts in VB_BODY.
        if (!closed && js) {
          html = *p == '"' ? JS_DQ : JS_SQ;
          p = end;
          break;
        }
        p = e;
        continue;
      }
      if ((js && At(p, "//")) || (!js && *p == '\'')) {
        const char* e = p;
        while (e < end && !AtNoCase(e, "</script")) e += Step(e);
        Color(CLASS_COMMENT, p, e);
        // The closing tag is coloured here in pieces: for "</script>" 0 to 2, 2 to 8 and 8 to 9.
        // The last piece is cut when the line ends right after the name.
        if (e < end) {
          Color(CLASS_SCRIPT, start, e);
          const char* n = e + 9 <= end ? e + 9 : end;
          Color(CLASS_TAG, e, e + 2);
          Color(CLASS_TAG_ELEMENT, e + 2, e + 8);
          Color(CLASS_TAG, e + 8, n);
          html = TEXT;
          return n;
        }
        p = end;
        break;
      }
      if (js && At(p, "/*")) {
        html = JS_COMMENT;
        Color(CLASS_COMMENT, p, p + 2);
        p += 2;
        continue;
      }
      p += Step(p);
    }
    ColorScript(start, end);
    return end;
  }

  const char* InStyle(const char* p) {
    while (p < end) {
      if (html == STYLE_COMMENT) {
        if (!(p = CommentGoesOn(p))) return end;
        html = STYLE_BODY;
        continue;
      }
      if (*p == '<' && AtNoCase(p, "</style")) {
        html = TEXT;
        return p;
      }
      if (*p == '<' && (At(p, "<%") || AtNoCase(p, "<?php"))) {
        // html still holds the style state, so Run comes back to InStyle behind the block.
        if (const char* r = TryServer(p, false)) return r;
      }
      if (*p == '"' || *p == '\'') {
        // No closed flag is asked for: a style string is not carried to the next line.
        const char* e = SkipQuotedString(p, end, *p, t, nullptr);
        Color(CLASS_STRING, p, e);
        p = e;
        continue;
      }
      if (At(p, "/*")) {
        html = STYLE_COMMENT;
        Color(CLASS_COMMENT, p, p + 2);
        p += 2;
        continue;
      }
      p += Step(p);
    }
    return end;
  }

  const char* InCdata(const char* p) {
    while (p < end) {
      // Nothing else is looked for, so tags and server blocks inside the section stay uncoloured.
      if (At(p, "]]>")) {
        Color(CLASS_TAG, p, p + 3);
        html = TEXT;
        return p + 3;
      }
      p += Step(p);
    }
    return end;
  }

  void Run(const char* p) {
    while (p < end) {
      // Tested before html, since an open block lies inside the HTML state. A block carried over
      // has no opener on this line, so its colour starts at p.
      if (server) {
        p = ServerBlock(p, p);
        continue;
      }
      switch (html) {
        case TEXT: p = InText(p); break;
        case COMMENT: p = InComment(p, p); break;
        case TAG: case SCRIPT_TAG: case VBSCRIPT_TAG: case STYLE_TAG: p = InTag(p); break;
        case VALUE_DQ: case VALUE_SQ: p = InValue(p, p); break;
        case JS_COMMENT:
          if (o.xml) p = InCdata(p);
          else p = InScript(p);
          break;
        case JS_DQ: case JS_SQ: case JS_BODY: case VB_BODY: p = InScript(p); break;
        case STYLE_BODY: case STYLE_COMMENT: p = InStyle(p); break;
        default: html = TEXT; break;
      }
    }
  }
};

}  // namespace

uint32_t HtmlLinePass(uint32_t state, const char* text, const char* end, COLOR_LINE* line, ColorView* view,
                      uint32_t row) {
  Pass s{text, end, line, view, view->text, row, ReadLanguageOptions(view)};
  const char* p = text;
  if (IsNestedState(state)) {
    // Inside a PHP here document: the region pass colours its body and finds its end.
    uint32_t st = state;
    const char* cont = end;
    int32_t r = RegionPass(&st, text, &p, end, line, view, row, &cont);
    // The here document still determines the state, so nothing is left for Run.
    if (r >= 0) return (uint32_t)r & 0xFF;
    s.server = BLOCK;
    s.kind = PHP;
    // The byte 0x8F had no room for the HTML state around the block, so text is assumed once the
    // block closes.
    s.html = TEXT;
    p = cont;
  } else {
    s.html = (int)(state & 0x0F);
    if (s.html > VALUE_SQ) s.html = TEXT;
    int server = (int)(state & 0x70);
    if (server == JSP_COMMENT) {
      if (s.o.asp && s.o.jsp) {
        s.server = JSP_COMMENT;
        s.kind = ASP;
      }
    } else if (server) {
      s.server = server;
      s.kind = s.o.php ? PHP : ASP;
      // ASP blocks have no string state of their own, so a quoted state is read as plain block
      // text.
      if (s.kind == ASP && (server == PHP_DQ || server == PHP_SQ)) s.server = BLOCK;
    }
  }
  s.Run(p);
  if (s.hereOpened) return 0x8F;
  // A line ending in a block comment inside a double-quoted attribute value gives 0x60 | 13 =
  // 0x6D.
  return (uint32_t)(s.server | s.html) & 0xFF;
}
