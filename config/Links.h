// Links under the cursor: what a mouse gesture on a link does, how a link of a web-browse
// document is made absolute against the document's address, and the command line that
// hands a link to the configured browser or mail program.
#pragma once

// Mouse gestures on a link and what the link-click mode ("UrlClick", 0 off, 1-5) makes
// of them.
enum : int {
  LINK_GESTURE_CLICK = 1,
  LINK_GESTURE_DOUBLE_CLICK = 2,
  LINK_GESTURE_TRIPLE_CLICK = 3,
};
enum : int {
  LINK_ACTION_NONE = 0,     // the gesture keeps its usual meaning
  LINK_ACTION_OPEN = 1,
  LINK_ACTION_SELECT = 2,   // the link is selected instead of opened
};
int LinkGestureAction(int urlClickMode, int gesture);

// The address a relative link of a document stands for: a URL, a "#" fragment, a mail
// address, a "mailto:" or "javascript:" link and a "<form" link stay as they are; "/"
// takes the base's scheme and host, "?" replaces the base's query, and anything else is
// joined to the base's folder ("./" dropped, one folder up for each "../") with "/" for
// URLs and "\" for local paths, whose fragment is then cut. baseIsDeclared: base is the
// address the document declares for itself, whose "file:" forms are cut and which gets
// "http://" when it is neither http nor a drive path. A part that does not fit into
// outBytes is left out. Returns out.
char* ResolveDocumentLink(const char* base, int baseIsDeclared, const char* link, char* out, int outBytes);

// The command line that starts the configured program for a link: "%1" of the template
// becomes the link as one quoted argument (quotes the template already has around "%1"
// are used as they are), "%%" becomes "%", and without "%1" a blank and the quoted link
// follow the template. Inside the quotes '"', '\' and control bytes of the link are
// written as %XX, so the link cannot end its argument. A link that begins with '-' or
// '/' (read as an option by the program) is refused, and so is a line longer than
// outBytes - 1 or than the 4199 bytes the system takes. 1, or 0 when refused.
int BuildLinkCommandLine(const char* templateLine, const char* link, char* out, int outBytes);
