/*
 * Decides what a click on a link does, makes a document's link absolute, and builds the command
 * line that opens a link. The three public functions do not call each other and keep no state;
 * texts go into the caller's buffer. They treat overflow differently: ResolveDocumentLink drops a
 * part that does not fit, while BuildLinkCommandLine gives up and leaves an empty line. Both step
 * over double-byte characters as a unit, because a trail byte can have the value of a backslash.
 */
#include "config/Links.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "platform/TextUtil.h"

namespace {

constexpr int kCommandLineLimit = 4199;

bool StartsNoCase(const char* text, const char* prefix) {
  size_t n = strlen(prefix);
  return _strnicmp(text, prefix, n) == 0;
}

// Appends the first n bytes of part when they fit whole (a part that does not fit is
// left out, so a long link never ends in the middle of a folder name).
void Append(char* out, int outBytes, const char* part, size_t n) {
  size_t have = strlen(out);
  if (have + n + 1 > (size_t)outBytes) return;
  memcpy(out + have, part, n);
  out[have + n] = 0;
}
void Append(char* out, int outBytes, const char* part) { Append(out, outBytes, part, strlen(part)); }

bool IsDrivePath(const char* text) {
  return ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z') && text[1] == ':';
}

bool IsMailAddress(const char* link) {
  const char* at = strchr(link, '@');
  return at && at != link && !strpbrk(link, "/\\:");
}

// The end of "scheme://host" in a URL (or of "C:" in a local path).
const char* HostEnd(const char* base, bool url) {
  if (!url) return IsDrivePath(base) ? base + 2 : base;
  const char* p = strstr(base, "://");
  p = p ? p + 3 : strchr(base, ':') + 1;
  const char* slash = strpbrk(p, "/?#");
  return slash ? slash : p + strlen(p);
}

}  // namespace

int LinkGestureAction(int mode, int gesture) {
  // rows: modes 1-5; columns: single, double, triple click
  static const int kActions[5][3] = {
      {LINK_ACTION_OPEN, LINK_ACTION_NONE, LINK_ACTION_NONE},
      {LINK_ACTION_SELECT, LINK_ACTION_OPEN, LINK_ACTION_OPEN},
      {LINK_ACTION_NONE, LINK_ACTION_OPEN, LINK_ACTION_OPEN},
      {LINK_ACTION_NONE, LINK_ACTION_SELECT, LINK_ACTION_OPEN},
      {LINK_ACTION_NONE, LINK_ACTION_NONE, LINK_ACTION_SELECT},
  };
  if (mode < 1 || mode > 5 || gesture < LINK_GESTURE_CLICK || gesture > LINK_GESTURE_TRIPLE_CLICK) return LINK_ACTION_NONE;
  return kActions[mode - 1][gesture - 1];
}

char* ResolveDocumentLink(const char* baseIn, int baseIsDeclared, const char* link, char* out, int outBytes) {
  if (outBytes <= 0) return out;
  out[0] = 0;
  if (IsUrl(link) || link[0] == '#' || link[0] == '<' || IsMailtoUrl(link) || StartsNoCase(link, "javascript:") ||
      IsMailAddress(link)) {
    Append(out, outBytes, link);
    return out;
  }
  char base[1100] = "";
  if (baseIsDeclared) {
    const char* b = baseIn;
    for (const char* prefix : {"file:///", "file://", "file:/", "file:"}) {
      if (StartsNoCase(b, prefix)) {
        b += strlen(prefix);
        break;
      }
    }
    if (!IsHttpUrl(b) && !IsDrivePath(b)) Append(base, sizeof base, "http://");
    Append(base, sizeof base, b);
  } else {
    Append(base, sizeof base, baseIn);
  }
  const bool url = IsUrl(base) != 0;
  // a local base may be written with either separator
  auto isSeparator = [url](char c) { return c == '/' || (!url && c == '\\'); };
  const char* host = HostEnd(base, url);

  char joined[1100] = "";
  if (link[0] == '/') {
    Append(joined, sizeof joined, base, host - base);
    Append(joined, sizeof joined, link);
  } else if (link[0] == '?') {
    const char* query = strchr(host, '?');
    Append(joined, sizeof joined, base, query ? (size_t)(query - base) : strlen(base));
    Append(joined, sizeof joined, link);
  } else {
    // the ends of the base's folders (just behind each separator), walked forward so
    // that the trail byte of a double-byte character is never taken for a backslash
    const size_t hostAt = (size_t)(host - base);
    // A slash inside a URL's query is no folder, so the walk stops ahead of the query.
    const size_t end = hostAt + strcspn(host, url ? "?#" : "#");
    size_t folders[256];
    int depth = 0;
    for (size_t i = hostAt; i < end; i++) {
      if (!url && IsDBCSLeadByte((BYTE)base[i]) && i + 1 < end) {
        i++;
        continue;
      }
      if (isSeparator(base[i]) && depth < 256) folders[depth++] = i + 1;
    }
    const char* rest = link;
    for (;;) {
      if (rest[0] == '.' && (rest[1] == '/' || rest[1] == '\\')) {
        rest += 2;
      } else if (rest[0] == '.' && rest[1] == '.' && (rest[2] == '/' || rest[2] == '\\')) {
        rest += 3;
        if (depth > 1) depth--;  // one folder up, never above the host or the drive
      } else {
        break;
      }
    }
    const size_t folder = depth > 0 ? folders[depth - 1] : hostAt;
    Append(joined, sizeof joined, base, folder);
    if (depth == 0) Append(joined, sizeof joined, url ? "/" : "\\");
    Append(joined, sizeof joined, rest);
  }
  if (!url) {
    for (char* p = joined; *p; p++) {
      if (IsDBCSLeadByte((BYTE)*p) && p[1]) {
        p++;
        continue;
      }
      if (*p == '/') *p = '\\';
      if (*p == '#') {
        *p = 0;
        break;
      }
    }
  }
  // The joined text goes in as a single part, so a result too long for out leaves it empty.
  Append(out, outBytes, joined);
  return out;
}

int BuildLinkCommandLine(const char* templateLine, const char* link, char* out, int outBytes) {
  if (outBytes <= 0) return 0;
  out[0] = 0;
  if (link[0] == '-' || link[0] == '/') return 0;
  // the link as the inside of one quoted argument
  char inside[kCommandLineLimit + 1];
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(link); *p; p++) {
    const bool lead = IsDBCSLeadByte(*p) && p[1];
    // A quote would end the argument and a backslash before the closing quote would escape that
    // quote, so they become %22 and %5C.
    if (!lead && (*p == '"' || *p == '\\' || *p < 0x20)) {
      // snprintf writes three characters and a terminator; the array has one byte beyond the limit
      // for the latter.
      if (n + 3 > kCommandLineLimit) return 0;
      n += snprintf(inside + n, 4, "%%%02X", *p);
      continue;
    }
    if (n + (lead ? 2 : 1) > kCommandLineLimit) return 0;
    inside[n++] = (char)*p;
    if (lead) inside[n++] = (char)*++p;
  }
  inside[n] = 0;

  const int limit = outBytes - 1 < kCommandLineLimit ? outBytes - 1 : kCommandLineLimit;
  int length = 0;
  auto put = [&](const char* text, int count) {
    if (length + count > limit) return false;
    memcpy(out + length, text, count);
    length += count;
    out[length] = 0;
    return true;
  };
  // Short-circuiting keeps the order of opening quote, link and closing quote, and stops at the
  // first piece that does not fit.
  auto putLink = [&](bool quoted) { return (quoted || put("\"", 1)) && put(inside, n) && (quoted || put("\"", 1)); };
  bool placed = false;
  for (const char* p = templateLine; *p; p++) {
    bool ok;
    if (p[0] == '%' && p[1] == '1') {
      // Both neighbours must be quotes: app "%1" and app %1 each give app "link", while a quote on
      // one side only still gets the added pair.
      const bool quoted = p > templateLine && p[-1] == '"' && p[2] == '"';
      // The link goes straight into out and is not scanned again, so a %1 inside it stays plain
      // text.
      ok = putLink(quoted);
      placed = true;
      p++;
    } else if (p[0] == '%' && p[1] == '%') {
      ok = put("%", 1);
      p++;
    } else {
      ok = put(p, 1);
    }
    if (!ok) {
      out[0] = 0;
      return 0;
    }
  }
  if (!placed && !(put(" ", 1) && putLink(false))) {
    out[0] = 0;
    return 0;
  }
  return 1;
}
