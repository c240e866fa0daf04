#include "config/twregini/IniTree.h"
#include <string.h>
#include <algorithm>

static const uint32_t REG_SZ_TYPE_ID = 1;   // REG_SZ, kept free of windows.h here
// The first line of every file written; the reader does not keep it as a comment.
static const char kFileHeader[] = "; settings tree of TwRegIni";

static bool g_leadBytes[256];
static bool g_leadBytesSet = false;

static void DefaultLeadBytes() {
  // Code page 932: the editor's own code page when the system gives no table.
  for (int b = 0; b < 256; b++) g_leadBytes[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  g_leadBytesSet = true;
}

void IniSetLeadBytes(const bool table[256]) {
  memcpy(g_leadBytes, table, sizeof(g_leadBytes));
  g_leadBytesSet = true;
}

bool IniIsLeadByte(unsigned char b) {
  if (!g_leadBytesSet) DefaultLeadBytes();
  return g_leadBytes[b];
}

int IniCompareNames(const std::string& a, const std::string& b) {
  size_t i = 0, n = std::min(a.size(), b.size());
  bool trail = false;
  for (; i < n; i++) {
    unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[i];
    if (!trail) {
      // A trail byte in the letter range is part of a double-byte character, not a letter.
      if (ca >= 'a' && ca <= 'z') ca -= 32;
      if (cb >= 'a' && cb <= 'z') cb -= 32;
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    trail = !trail && IniIsLeadByte((unsigned char)a[i]);
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool IniAppendSubkey(IniPath* path, const char* subkey) {
  if (!subkey) return true;
  std::string name;
  for (const unsigned char* p = (const unsigned char*)subkey; *p; p++) {
    if (*p == '\\') {
      if (!name.empty()) path->push_back(name);
      name.clear();
      continue;
    }
    name.push_back((char)*p);
    if (IniIsLeadByte(*p) && p[1]) name.push_back((char)*++p);
    if (name.size() > 255) return false;
  }
  if (!name.empty()) path->push_back(name);
  return true;
}

static IniKey* FindChild(IniKey* key, const std::string& name, size_t* insertAt) {
  auto& c = key->children;
  size_t lo = 0, hi = c.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int r = IniCompareNames(c[mid]->name, name);
    if (r == 0) return c[mid].get();
    if (r < 0) lo = mid + 1;
    else hi = mid;
  }
  if (insertAt) *insertAt = lo;
  return nullptr;
}

IniKey* IniFindKey(IniKey* root, const IniPath& path) {
  IniKey* key = root;
  for (const std::string& name : path) {
    key = FindChild(key, name, nullptr);
    if (!key) return nullptr;
  }
  return key;
}

IniKey* IniCreateKey(IniKey* root, const IniPath& path, int* created) {
  IniKey* key = root;
  if (created) *created = 0;
  for (const std::string& name : path) {
    size_t at = 0;
    IniKey* child = FindChild(key, name, &at);
    if (!child) {
      std::unique_ptr<IniKey> made(new IniKey);
      made->name = name;
      child = made.get();
      key->children.insert(key->children.begin() + at, std::move(made));
      if (created) *created = 1;
    } else if (created) {
      *created = 0;
    }
    key = child;
  }
  return key;
}

bool IniRemoveKey(IniKey* root, const IniPath& path) {
  if (path.empty()) return false;
  IniPath parentPath(path.begin(), path.end() - 1);
  IniKey* parent = IniFindKey(root, parentPath);
  if (!parent) return false;
  auto& c = parent->children;
  for (size_t i = 0; i < c.size(); i++) {
    if (IniCompareNames(c[i]->name, path.back()) == 0) {
      c.erase(c.begin() + i);
      return true;
    }
  }
  return false;
}

IniValue* IniFindValue(IniKey* key, const std::string& name) {
  for (IniValue& v : key->values)
    if (IniCompareNames(v.name, name) == 0) return &v;
  return nullptr;
}

void IniSetValue(IniKey* key, const std::string& name, uint32_t type, const std::string& data) {
  IniValue* v = IniFindValue(key, name);
  if (v) {
    v->type = type;
    v->data = data;
    return;
  }
  key->values.push_back(IniValue{name, type, data});
}

bool IniDeleteValue(IniKey* key, const std::string& name) {
  for (size_t i = 0; i < key->values.size(); i++) {
    if (IniCompareNames(key->values[i].name, name) == 0) {
      key->values.erase(key->values.begin() + i);
      return true;
    }
  }
  return false;
}

// --- text form -----------------------------------------------------------------------

static const char kHex[] = "0123456789ABCDEF";

static int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

enum EscapeKind { kEscapeText, kEscapeName, kEscapeKey };

static void AppendEscaped(std::string* out, const std::string& s, EscapeKind kind) {
  for (size_t i = 0; i < s.size(); i++) {
    unsigned char c = (unsigned char)s[i];
    bool escape = c < 0x20 || c == 0x7F || c == '%';
    if (kind == kEscapeName && (c == '=' || (i == 0 && (c == '[' || c == ';' || c == ' ')))) escape = true;
    if (kind != kEscapeKey && (i == s.size() - 1) && c == ' ') escape = true;   // keep trailing blanks
    if (escape) {
      out->push_back('%');
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    } else {
      out->push_back((char)c);
    }
  }
}

static std::string Unescape(const char* p, const char* end) {
  std::string out;
  out.reserve(end - p);
  while (p < end) {
    if (*p == '%' && end - p >= 3) {
      int h = HexDigit((unsigned char)p[1]), l = HexDigit((unsigned char)p[2]);
      if (h >= 0 && l >= 0) {
        out.push_back((char)(h * 16 + l));
        p += 3;
        continue;
      }
    }
    out.push_back(*p++);
  }
  return out;
}

static void AppendHex(std::string* out, const std::string& data) {
  for (unsigned char c : data) {
    out->push_back(kHex[c >> 4]);
    out->push_back(kHex[c & 15]);
  }
}

static void AppendComments(std::string* out, const IniKey* key) {
  for (const std::string& c : key->comments) {
    out->append(c);
    out->append("\r\n");
  }
}

static void SerializeKey(const IniKey* key, std::string* prefix, std::string* out) {
  size_t prefixLength = prefix->size();
  if (!prefix->empty()) prefix->push_back('\\');
  AppendEscaped(prefix, key->name, kEscapeKey);
  out->push_back('[');
  out->append(*prefix);
  out->append("]\r\n");
  for (const IniValue& v : key->values) {
    AppendEscaped(out, v.name, kEscapeName);
    out->push_back('=');
    const std::string& d = v.data;
    bool plainText = v.type == REG_SZ_TYPE_ID && !d.empty() && d.back() == 0 &&
                     memchr(d.data(), 0, d.size() - 1) == nullptr;
    if (plainText) {
      out->append("sz:");
      AppendEscaped(out, d.substr(0, d.size() - 1), kEscapeText);
    } else if (v.type == 4 && d.size() == 4) {
      uint32_t n = (uint8_t)d[0] | ((uint8_t)d[1] << 8) | ((uint8_t)d[2] << 16) | ((uint32_t)(uint8_t)d[3] << 24);
      char buffer[16];
      for (int i = 0; i < 8; i++) buffer[i] = kHex[(n >> (28 - 4 * i)) & 15];
      buffer[8] = 0;
      out->append("dword:");
      out->append(buffer);
    } else if (v.type == 3) {
      out->append("hex:");
      AppendHex(out, d);
    } else {
      out->append("hex(");
      out->append(std::to_string(v.type));
      out->append("):");
      AppendHex(out, d);
    }
    out->append("\r\n");
  }
  AppendComments(out, key);
  for (const auto& child : key->children) SerializeKey(child.get(), prefix, out);
  prefix->resize(prefixLength);
}

std::string IniSerialize(const IniKey* root) {
  std::string out = std::string(kFileHeader) + "\r\n";
  AppendComments(&out, root);
  std::string prefix;
  for (const auto& child : root->children) SerializeKey(child.get(), &prefix, &out);
  return out;
}

static bool ParseHexData(const char* p, const char* end, std::string* data) {
  data->clear();
  while (p < end) {
    if (*p == ' ' || *p == ',' || *p == '\t') {
      p++;
      continue;
    }
    if (end - p < 2) return false;
    int h = HexDigit((unsigned char)p[0]), l = HexDigit((unsigned char)p[1]);
    if (h < 0 || l < 0) return false;
    data->push_back((char)(h * 16 + l));
    p += 2;
  }
  return true;
}

static bool ParseValueLine(IniKey* key, const char* p, const char* end) {
  const char* eq = (const char*)memchr(p, '=', end - p);
  if (!eq) return false;
  std::string name = Unescape(p, eq);
  const char* v = eq + 1;
  size_t n = end - v;
  std::string data;
  uint32_t type;
  if (n >= 3 && memcmp(v, "sz:", 3) == 0) {
    type = REG_SZ_TYPE_ID;
    data = Unescape(v + 3, end);
    data.push_back(0);
  } else if (n >= 6 && memcmp(v, "dword:", 6) == 0) {
    const char* d = v + 6;
    if (end - d != 8) return false;
    uint32_t x = 0;
    for (int i = 0; i < 8; i++) {
      int h = HexDigit((unsigned char)d[i]);
      if (h < 0) return false;
      x = (x << 4) | (uint32_t)h;
    }
    type = 4;
    for (int i = 0; i < 4; i++) data.push_back((char)((x >> (8 * i)) & 0xFF));
  } else if (n >= 4 && memcmp(v, "hex:", 4) == 0) {
    type = 3;
    if (!ParseHexData(v + 4, end, &data)) return false;
  } else if (n >= 5 && memcmp(v, "hex(", 4) == 0) {
    const char* close = (const char*)memchr(v, ')', n);
    if (!close || close + 1 >= end || close[1] != ':' || close == v + 4 || close - (v + 4) > 10) return false;
    uint64_t t = 0;
    for (const char* d = v + 4; d < close; d++) {
      if (*d < '0' || *d > '9') return false;
      t = t * 10 + (uint64_t)(*d - '0');
    }
    if (t > 0xFFFFFFFFull) return false;
    type = (uint32_t)t;
    if (!ParseHexData(close + 2, end, &data)) return false;
  } else {
    return false;
  }
  IniSetValue(key, name, type, data);
  return true;
}

void IniParse(IniKey* root, const char* text, size_t length, std::vector<IniSkippedPart>* skipped) {
  root->values.clear();
  root->children.clear();
  root->comments.clear();
  IniKey* current = nullptr;
  // Where comments and unusable lines go: the last key read, or the root before any.
  IniKey* keeper = root;
  const char* p = text;
  const char* end = text + length;
  size_t line = 0;
  while (p < end) {
    line++;
    const char* lineEnd = (const char*)memchr(p, '\n', end - p);
    const char* next = lineEnd ? lineEnd + 1 : end;
    if (!lineEnd) lineEnd = end;
    const char* e = lineEnd;
    if (e > p && e[-1] == '\r') e--;
    bool used = true;
    if (e > p && *p == '[') {
      const char* close = e - 1;
      while (close > p && *close != ']') close--;
      current = nullptr;
      if (close > p + 1) {
        std::string keyText = Unescape(p + 1, close);
        IniPath path;
        // A key text with a nul or an over-long name is not a key this tree can hold.
        if (keyText.find('\0') == std::string::npos && IniAppendSubkey(&path, keyText.c_str()) && !path.empty())
          current = IniCreateKey(root, path, nullptr);
      }
      if (current) keeper = current;
      else used = false;
    } else if (e > p && *p == ';') {
      if (line > 1 || (size_t)(e - p) != sizeof kFileHeader - 1 || memcmp(p, kFileHeader, e - p) != 0)
        keeper->comments.push_back(std::string(p, e));
    } else if (e > p) {
      used = current && ParseValueLine(current, p, e);
    }
    if (!used) {
      keeper->comments.push_back(";" + std::string(p, e));
      if (skipped) {
        if (!skipped->empty() && skipped->back().lastLine + 1 == line) skipped->back().lastLine = line;
        else skipped->push_back(IniSkippedPart{line, line, std::string(p, std::min<size_t>(e - p, 80))});
      }
    }
    p = next;
  }
}

static bool CheckKey(const IniKey* key) {
  for (size_t i = 0; i < key->children.size(); i++) {
    const IniKey* c = key->children[i].get();
    if (c->name.empty() || c->name.size() > 255) return false;
    if (i > 0 && IniCompareNames(key->children[i - 1]->name, c->name) >= 0) return false;
    if (!CheckKey(c)) return false;
  }
  for (size_t i = 0; i < key->values.size(); i++)
    for (size_t j = i + 1; j < key->values.size(); j++)
      if (IniCompareNames(key->values[i].name, key->values[j].name) == 0) return false;
  return true;
}

bool IniCheckTree(const IniKey* root) { return CheckKey(root); }
