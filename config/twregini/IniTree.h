// The key tree that TwRegIni.dll keeps, with registry-like operations on key paths and
// the INI text it is stored as. Pure code: no file or system calls, so the reader can
// be driven with any bytes.
//
// A path is a list of key names below the tree's root; the first name is the hive
// ("HKEY_CURRENT_USER"). Names compare without ASCII case, double-byte characters
// byte for byte (lead bytes as set by IniSetLeadBytes; code page 932 by default).
//
// INI text, one line each:
//   [HKEY_CURRENT_USER\Software\Orvande\Vessa\Env]   a key (also when it has no values)
//   Name=sz:text          REG_SZ whose data is text plus one terminating zero
//   Name=dword:0000012C   REG_DWORD of 4 bytes
//   Name=hex:0A0B0C       REG_BINARY
//   Name=hex(N):...       any other type N, or REG_SZ data of another shape
// An empty name is the key's default value. Bytes below 0x20, 0x7F and '%' are
// written as %XX in names, texts and key names; '=' too in names, and '[' and ';' at
// the start of a name. Comment lines (';' first) stay with the key they stand under,
// and so does a line the reader cannot make sense of, kept as a comment: a file is
// never written back without what it held.
#pragma once
#include <stdint.h>
#include <memory>
#include <string>
#include <vector>

struct IniValue {
  std::string name;
  uint32_t type;
  std::string data;
};

struct IniKey {
  std::string name;
  std::vector<IniValue> values;                    // in creation order
  std::vector<std::unique_ptr<IniKey>> children;   // sorted without case
  std::vector<std::string> comments;               // lines as read, each beginning with ';'
};

// A run of lines the reader could not use: line numbers from 1, and the first line's
// text (at most 80 bytes of it).
struct IniSkippedPart {
  size_t firstLine;
  size_t lastLine;
  std::string text;
};

typedef std::vector<std::string> IniPath;

void IniSetLeadBytes(const bool table[256]);
bool IniIsLeadByte(unsigned char b);
int IniCompareNames(const std::string& a, const std::string& b);   // <0, 0, >0 without case

// Appends the names of a registry subkey text to path: split at backslashes (not at a
// trail byte), empty names skipped. Returns false for a name longer than 255 bytes.
bool IniAppendSubkey(IniPath* path, const char* subkey);

IniKey* IniFindKey(IniKey* root, const IniPath& path);
// Creates the missing keys of path; created = 1 when the last one is new.
IniKey* IniCreateKey(IniKey* root, const IniPath& path, int* created);
// Removes the key at path with everything below it; false when there is none.
bool IniRemoveKey(IniKey* root, const IniPath& path);
IniValue* IniFindValue(IniKey* key, const std::string& name);
void IniSetValue(IniKey* key, const std::string& name, uint32_t type, const std::string& data);
bool IniDeleteValue(IniKey* key, const std::string& name);

// Replaces root's contents with what text holds (root keeps no old keys). The lines
// it could not use are kept as comments and, when skipped is given, listed there.
void IniParse(IniKey* root, const char* text, size_t length, std::vector<IniSkippedPart>* skipped = nullptr);
std::string IniSerialize(const IniKey* root);

// A structural check for tests: names non-empty, children sorted and unique,
// value names unique within a key. Returns true when it holds.
bool IniCheckTree(const IniKey* root);
