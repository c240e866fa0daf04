// Random sequences of registry calls, run once against the system registry of the test
// prefix and once against TwRegIni.dll: every answer and the final tree must agree.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>
#include "config/tests/ConfigTestSupport.h"

namespace {

// One randomly drawn call. The fields are filled whatever the kind, and RunOps uses those that the
// kind needs: 0 creates a key, 1 and 2 set a value, 3 queries, 4 deletes a value, 5 lists subkeys,
// 6 deletes a key, 7 lists values.
struct Op {
  int kind;
  std::string path;   // below the scratch root
  std::string name;
  DWORD type;
  std::string data;
  DWORD size;          // buffer size or index
};

// The seed fixes the sequence, so a failing seed can be run again. Both backends must be given the
// same returned vector.
std::vector<Op> MakeOps(unsigned seed, int count) {
  std::mt19937 random(seed);
  // The keys mix upper and lower case of the same name, characters that mean something in an ini
  // file, and a double-byte character whose trail byte 0x5C equals the backslash.
  const char* keys[] = {"a", "A\\bb", "a\\c%41]", "\x95\x5C", "\x95\x5C\\xx", "d\\ee\\[f", "D"};
  const char* names[] = {"", "v", "V", "w\x95\x5C", "=a%41[", ";c "};
  std::vector<Op> ops;
  for (int i = 0; i < count; i++) {
    Op op;
    op.kind = (int)(random() % 8);
    op.path = keys[random() % 7];
    op.name = names[random() % 6];
    // Sizes 0 to 5 lie around the four bytes of a DWORD: 0 to 3 are too small for it, 4 and 5 are
    // enough.
    op.size = random() % 6;
    switch (random() % 3) {
      case 0:
        op.type = REG_SZ;
        // The terminator is part of the data, so an empty text is still stored with one byte.
        op.data = std::string(random() % 12, (char)('a' + random() % 26)) + '\0';
        break;
      case 1: {
        op.type = REG_DWORD;
        DWORD v = random();
        op.data.assign(reinterpret_cast<char*>(&v), 4);
        break;
      }
      default:
        op.type = REG_BINARY;
        // At most 39 bytes, which keeps the block below the 64-byte buffer of the full query in
        // RunOps; an empty block is possible too.
        for (int b = (int)(random() % 40); b > 0; b--) op.data.push_back((char)(random() & 0xFF));
    }
    ops.push_back(op);
  }
  return ops;
}

// The two backends may enumerate in different orders; sorting takes the order out of the
// comparison.
std::string Sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  std::string out;
  for (auto& s : items) out += s + "|";
  return out;
}

// Runs the operations and writes down every answer.
std::string RunOps(const std::vector<Op>& ops) {
  std::string log;
  std::string root = TestRootKeyPath();
  for (const Op& op : ops) {
    std::string full = root + "\\" + op.path;
    HKEY key = nullptr;
    LONG r;
    if (op.kind == 0) {
      DWORD disposition = 0;
      r = RegistryApi.CreateKeyEx(HKEY_CURRENT_USER, full.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  &disposition);
      log += "create " + std::to_string(r) + " " + std::to_string(disposition) + "\n";
      if (key) RegistryApi.CloseKey(key);
      continue;
    }
    if (op.kind == 6) {
      // Deletion by parent and name, as the settings code does it.
      std::string parent = full.substr(0, full.find_last_of('\\'));
      std::string leaf = full.substr(full.find_last_of('\\') + 1);
      HKEY p = nullptr;
      r = RegistryApi.OpenKeyEx(HKEY_CURRENT_USER, parent.c_str(), 0, KEY_ALL_ACCESS, &p);
      // -1 stands for a parent that could not be opened. A key that still has subkeys answers 5,
      // access denied.
      LONG d = p ? RegistryApi.DeleteKey(p, leaf.c_str()) : -1;
      log += "deletekey " + std::to_string(r) + " " + std::to_string(d) + "\n";
      if (p) RegistryApi.CloseKey(p);
      continue;
    }
    // Opening does not create the key, so an operation on a missing path leaves just the error of
    // the open in the log.
    r = RegistryApi.OpenKeyEx(HKEY_CURRENT_USER, full.c_str(), 0, KEY_ALL_ACCESS, &key);
    log += "open " + std::to_string(r) + "\n";
    if (r != ERROR_SUCCESS) continue;
    const char* name = op.name.c_str();
    switch (op.kind) {
      case 1:
      case 2:
        r = RegistryApi.SetValueEx(key, name, 0, op.type, reinterpret_cast<const BYTE*>(op.data.data()),
                                   (DWORD)op.data.size());
        log += "set " + std::to_string(r) + "\n";
        break;
      case 3: {
        BYTE buffer[64];
        DWORD type = 0, size = sizeof(buffer);
        r = RegistryApi.QueryValueEx(key, name, nullptr, &type, buffer, &size);
        // The data is added with its explicit size because blocks may contain zero bytes. After a
        // failure the buffer has no defined content and is left out.
        log += "query " + std::to_string(r) + " " + std::to_string(type) + " " + std::to_string(size) + " " +
               (r == ERROR_SUCCESS ? std::string(reinterpret_cast<char*>(buffer), size) : "") + "\n";
        // A buffer too small for a block: the answer and the size it asks for.
        type = 0;
        // A stored DWORD queried with size 2 logs "small 234 4": more data, four bytes needed. The
        // type was reset to 0 so that a missing value is not taken for a block.
        size = op.size;
        r = RegistryApi.QueryValueEx(key, name, nullptr, &type, buffer, &size);
        if (type == REG_BINARY || type == REG_DWORD)
          log += "small " + std::to_string(r) + " " + std::to_string(size) + "\n";
        break;
      }
      case 4:
        r = RegistryApi.DeleteValue(key, name);
        log += "deletevalue " + std::to_string(r) + "\n";
        break;
      case 5: {
        std::vector<std::string> subkeys;
        char n[300];
        DWORD i = 0;
        while ((r = RegistryApi.EnumKey(key, i, n, sizeof(n))) == ERROR_SUCCESS) {
          subkeys.push_back(n);
          i++;
        }
        log += "keys " + std::to_string(r) + " " + Sorted(subkeys) + "\n";
        // Room for one character and the terminator. The subkeys that can turn up here (bb, c%41],
        // xx, ee) are longer, so the answer does not depend on which comes first.
        char tiny[2];
        r = RegistryApi.EnumKey(key, 0, tiny, sizeof(tiny));
        if (!subkeys.empty()) log += "tinykey " + std::to_string(r) + "\n";
        break;
      }
      default: {
        std::vector<std::string> values;
        char n[300];
        for (DWORD i = 0;; i++) {
          // The call overwrites nameSize with the length it found, so the full buffer size has to
          // be set again for the next value.
          DWORD nameSize = sizeof(n), type = 0, dataSize = 0;
          r = RegistryApi.EnumValue(key, i, n, &nameSize, nullptr, &type, nullptr, &dataSize);
          if (r != ERROR_SUCCESS) break;
          values.push_back(std::string(n) + "/" + std::to_string(nameSize) + "/" + std::to_string(type));
        }
        log += "values " + std::to_string(r) + " " + Sorted(values) + "\n";
        break;
      }
    }
    RegistryApi.CloseKey(key);
  }
  // The tree must stay at the end of the log: the test below cuts it off there by length.
  return log + DumpTree(root);
}

TEST(RegistryDifferential, IniAnswersLikeTheRegistry) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::vector<Op> ops = MakeOps(seed, 400);
    ASSERT_TRUE(BindTestBackend(Backend::Registry, "diff"));
    std::string fromRegistry = RunOps(ops);
    UnbindTestBackend();
    ASSERT_TRUE(BindTestBackend(Backend::Ini, "diff"));
    std::string fromIni = RunOps(ops);
    // Make the library read its file again: what it wrote must be the same tree.
    std::string ini = TestIniFolder() + "TwRegIni.ini";
    HANDLE f = CreateFileA(ini.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FILETIME t;
    GetFileTime(f, nullptr, nullptr, &t);
    // One step of the high word is 2^32 units of 100 ns, about seven minutes, so the changed write
    // time shows even with coarse file times.
    t.dwHighDateTime += 1;
    SetFileTime(f, nullptr, nullptr, &t);
    CloseHandle(f);
    std::string reread = DumpTree(TestRootKeyPath());
    UnbindTestBackend();
    ASSERT_GT(reread.size(), 40u);
    // Keeps the unsigned subtraction in the next check from wrapping around.
    ASSERT_GE(fromRegistry.size(), reread.size());
    EXPECT_EQ(reread, fromRegistry.substr(fromRegistry.size() - reread.size())) << "seed " << seed;
    ASSERT_EQ(fromIni, fromRegistry) << "seed " << seed;
    // The sequence must reach the interesting answers, not only "not found".
    for (const char* answer : {"set 0", "query 0 1", "query 0 3", "small 234", "deletekey 0 0", "deletekey 0 5",
                               "deletevalue 2", "tinykey 234"})
      EXPECT_NE(fromRegistry.find(answer), std::string::npos) << answer << " seed " << seed;
  }
}

}  // namespace
