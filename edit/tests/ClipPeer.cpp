// The other process of the clipboard tests.
//   ClipPeer read OUT       writes one line per format the editor writes: NAME HEX
//   ClipPeer rewrite        takes CF_UNICODETEXT and puts it back as its own (the paste then
//                           reads this process's data)
//   ClipPeer put FMT HEX .. empties the clipboard and sets each named format (TEXT, UNICODE,
//                           DSP) to the bytes
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>

// Another process (the system's clipboard keeper among them) may hold the clipboard open a
// while on a loaded machine: up to 10 s.
static int Open() {
  for (int i = 0; i < 500; i++) {
    if (OpenClipboard(nullptr)) return 1;
    Sleep(20);
  }
  return 0;
}

static std::string Hex(const unsigned char* p, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; i++) {
    snprintf(b, sizeof b, "%02X", p[i]);
    s += b;
  }
  return s;
}

static std::string Unhex(const char* h) {
  std::string s;
  for (; h[0] && h[1]; h += 2) {
    unsigned v;
    sscanf(h, "%2x", &v);
    s += (char)v;
  }
  return s;
}

static void Line(FILE* f, const char* name, UINT format) {
  HANDLE h = GetClipboardData(format);
  if (!h) return;
  const unsigned char* p = static_cast<const unsigned char*>(GlobalLock(h));
  if (!p) return;
  fprintf(f, "%s %s\n", name, Hex(p, GlobalSize(h)).c_str());
  GlobalUnlock(h);
}

static HGLOBAL Block(const std::string& bytes) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  memcpy(GlobalLock(g), bytes.data(), bytes.size());
  GlobalUnlock(g);
  return g;
}

int main(int argc, char** argv) {
  if (argc < 2 || !Open()) return 2;
  std::string verb = argv[1];
  if (verb == "read" && argc >= 3) {
    FILE* f = fopen(argv[2], "w");
    if (!f) return 3;
    // Only formats the owner put there: the ones the system makes up are not listed.
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
      char name[128] = "";
      if (format == CF_TEXT) Line(f, "TEXT", format);
      else if (format == CF_UNICODETEXT) Line(f, "UNICODE", format);
      else if (format == CF_DSPTEXT) Line(f, "DSP", format);
      else if (GetClipboardFormatNameA(format, name, sizeof name) > 0) {
        if (!strcmp(name, "Rich Text Format")) Line(f, "RTF", format);
        else if (!strcmp(name, "Tarnwick folding info")) Line(f, "FOLD", format);
      }
    }
    fclose(f);
  } else if (verb == "rewrite") {
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    const char* p = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
    std::string bytes = p ? std::string(p, GlobalSize(h)) : std::string();
    if (p) GlobalUnlock(h);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, Block(bytes));
  } else if (verb == "put") {
    EmptyClipboard();
    for (int i = 2; i + 1 < argc; i += 2) {
      std::string name = argv[i];
      UINT format = name == "TEXT" ? CF_TEXT : name == "UNICODE" ? CF_UNICODETEXT : CF_DSPTEXT;
      SetClipboardData(format, Block(Unhex(argv[i + 1])));
    }
  }
  CloseClipboard();
  return 0;
}
