// Questions about a row that the colouring of its line answers: what kind of line it
// is for smart indentation, and whether a position of a text lies in a link. Both
// reach the colouring engine through the colour view attached to the document
// (highlight/ColorView.h); without one they answer from the bytes alone (no link).
#pragma once
#include <stdint.h>
#include "text/TextStore.h"

enum LineIndentKindValue {
  INDENT_PLAIN = 0,
  INDENT_TRAILING_COMMENT = 1,   // a comment follows the row's text
  INDENT_IN_DISABLED = 2,        // the row starts inside a disabled #ifdef part
  INDENT_LABEL = 3,              // "name:" (not "::", not "default:"), possibly with ";" and a comment
  INDENT_CLOSE_BRACE = 4,        // the first non-blank is "}"
  INDENT_NESTED = 5,             // the row's line starts inside an open nested region
};
int LineIndentKind(CText* text, uint32_t row);

struct LinkSpan {
  int32_t start, end;            // byte offsets in the text given
  uint32_t attribute;            // the link's run attribute (class and link flags)
};
// 1 when link colouring is on and position, or position + length, lies in a link of
// [bytes, end); *out (may be null) gets that link.
int IsLinkPosition(CText* text, const char* bytes, const char* end, int position, int length, LinkSpan* out);
