#include <gtest/gtest.h>
#include <random>
#include <string>
#include "config/twregini/IniTree.h"

namespace {

IniPath PathOf(const char* text) {
  IniPath p;
  IniAppendSubkey(&p, text);
  return p;
}

TEST(IniTree, NamesSplitAndCompareLikeTheRegistry) {
  // 0x95 0x5C is one kanji whose trail byte is a backslash: not a separator.
  IniPath p = PathOf("HKEY_CURRENT_USER\\\x95\x5C\\\\Env\\");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1], "\x95\x5C");
  EXPECT_EQ(p[2], "Env");

  EXPECT_EQ(IniCompareNames("Env", "ENV"), 0);
  // 0x82 0x61 and 0x82 0x41 are different characters although 0x61/0x41 look like a/A.
  EXPECT_NE(IniCompareNames("\x82\x61", "\x82\x41"), 0);
  EXPECT_EQ(IniCompareNames("a\x82\x61", "A\x82\x61"), 0);
  IniPath tooLong;
  EXPECT_FALSE(IniAppendSubkey(&tooLong, std::string(256, 'k').c_str()));
}

TEST(IniTree, TextFormKeepsEveryByte) {
  IniKey root;
  int created = 0;
  IniKey* env = IniCreateKey(&root, PathOf("HKEY_CURRENT_USER\\Soft%ware\\[odd]\\\x95\x5C"), &created);
  EXPECT_EQ(created, 1);
  IniCreateKey(&root, PathOf("HKEY_CURRENT_USER\\Empty"), nullptr);
  std::string allBytes;
  for (int b = 1; b < 256; b++) allBytes.push_back((char)b);
  struct V {
    std::string name;
    uint32_t type;
    std::string data;
  } values[] = {
      {"", 1, std::string("default\0", 8)},
      {"=eq=", 1, std::string("a=b\r\n%41\0", 10)},
      {"[sect]", 3, allBytes},
      {";semi", 4, std::string("\x01\x02\x03\x04", 4)},
      {" lead and trail ", 1, std::string(" x \0", 4)},
      {"NoTerminator", 1, "abc"},
      {"InnerNul", 1, std::string("a\0b\0", 4)},
      {"ShortDword", 4, "\x01\x02"},
      {"Multi", 7, std::string("a\0b\0\0", 5)},
      {"Empty", 3, ""},
  };
  for (const V& v : values) IniSetValue(env, v.name, v.type, v.data);
  std::string text = IniSerialize(&root);
  IniKey back;
  IniParse(&back, text.data(), text.size());
  ASSERT_TRUE(IniCheckTree(&back));
  EXPECT_EQ(IniSerialize(&back), text);
  IniKey* env2 = IniFindKey(&back, PathOf("hkey_current_user\\soft%WARE\\[ODD]\\\x95\x5C"));
  ASSERT_NE(env2, nullptr);
  ASSERT_EQ(env2->values.size(), sizeof(values) / sizeof(values[0]));
  for (const V& v : values) {
    IniValue* got = IniFindValue(env2, v.name);
    ASSERT_NE(got, nullptr) << v.name;
    EXPECT_EQ(got->type, v.type) << v.name;
    EXPECT_EQ(got->data, v.data) << v.name;
  }
  EXPECT_NE(IniFindKey(&back, PathOf("HKEY_CURRENT_USER\\Empty")), nullptr);
}

TEST(IniTree, ReaderSkipsWhatItCannotUse) {
  const char text[] =
      "Orphan=sz:before any key\n"
      "[HKEY_CURRENT_USER\\A]\r\n"
      "Good=dword:0000000A\n"
      "BadDword=dword:12\n"
      "BadHex=hex:0G\n"
      "BadType=hex(x):00\n"
      "NoEquals\n"
      "; comment=sz:no\n"
      "Dup=sz:first\n"
      "dup=sz:second\n"
      "[]\n"
      "Lost=sz:after an empty key\n"
      "[HKEY_CURRENT_USER\\A\\B\n"
      "Unclosed=sz:x\n";
  IniKey root;
  std::vector<IniSkippedPart> skipped;
  IniParse(&root, text, sizeof(text) - 1, &skipped);
  ASSERT_TRUE(IniCheckTree(&root));
  IniKey* a = IniFindKey(&root, PathOf("HKEY_CURRENT_USER\\A"));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->values.size(), 2u);
  EXPECT_EQ(a->values[0].name, "Good");
  EXPECT_EQ(a->values[1].data, std::string("second\0", 7));
  EXPECT_EQ(IniFindKey(&root, PathOf("HKEY_CURRENT_USER\\A\\B")), nullptr);
  // Each run of unusable lines once, with its first line; the comment is no damage.
  struct Run {
    size_t first, last;
    const char* text;
  } runs[] = {{1, 1, "Orphan=sz:before any key"}, {4, 7, "BadDword=dword:12"}, {11, 14, "[]"}};
  ASSERT_EQ(skipped.size(), sizeof runs / sizeof runs[0]);
  for (size_t i = 0; i < skipped.size(); i++) {
    EXPECT_EQ(skipped[i].firstLine, runs[i].first) << i;
    EXPECT_EQ(skipped[i].lastLine, runs[i].last) << i;
    EXPECT_EQ(skipped[i].text, runs[i].text) << i;
  }
  // Nothing is lost on the way back: the unusable lines stay as comments where they stood.
  ASSERT_EQ(root.comments.size(), 1u);
  EXPECT_EQ(root.comments[0], ";Orphan=sz:before any key");
  std::vector<std::string> kept = {";BadDword=dword:12", ";BadHex=hex:0G", ";BadType=hex(x):00", ";NoEquals",
                                   "; comment=sz:no", ";[]", ";Lost=sz:after an empty key",
                                   ";[HKEY_CURRENT_USER\\A\\B", ";Unclosed=sz:x"};
  EXPECT_EQ(a->comments, kept);
  std::string once = IniSerialize(&root);
  IniKey back;
  std::vector<IniSkippedPart> none;
  IniParse(&back, once.data(), once.size(), &none);
  EXPECT_TRUE(none.empty()) << "the kept lines were named again";
  EXPECT_EQ(IniSerialize(&back), once);
}

TEST(IniTree, RemovingAKeyTakesItsSubtree) {
  IniKey root;
  IniCreateKey(&root, PathOf("H\\a\\b\\c"), nullptr);
  IniCreateKey(&root, PathOf("H\\a2"), nullptr);
  EXPECT_TRUE(IniRemoveKey(&root, PathOf("H\\A")));
  EXPECT_EQ(IniFindKey(&root, PathOf("H\\a\\b")), nullptr);
  EXPECT_NE(IniFindKey(&root, PathOf("H\\a2")), nullptr);
  EXPECT_FALSE(IniRemoveKey(&root, PathOf("H\\a")));
}

// Random-input driver over the reader: garbage, huge lines, fragments of the syntax.
// The tree must stay well-formed and its text form must be a fixed point.
TEST(IniTree, RandomInputNeverBreaksTheReader) {
  std::mt19937 random(20261216);
  const char* fragments[] = {"[", "]", "=", "\r\n", "\n", "\\", "%", "%4", "%41", "sz:", "dword:", "hex:",
                             "hex(", "hex(4):", "):", "HKEY_CURRENT_USER", "\x95\x5C", "\x81", ";", " ", "\0",
                             "0123456789ABCDEF", "dword:0000000A", "\x1A\x80\x80\x04"};
  const int fragmentCount = sizeof(fragments) / sizeof(fragments[0]);
  for (int round = 0; round < 400; round++) {
    std::string text;
    int pieces = random() % 200;
    for (int i = 0; i < pieces; i++) {
      switch (random() % 4) {
        case 0:
          text.push_back((char)(random() & 0xFF));
          break;
        case 1: {
          const char* f = fragments[random() % fragmentCount];
          text.append(f, f[0] ? strlen(f) : 1);
          break;
        }
        case 2:
          text.append("\n[HKEY_CURRENT_USER\\K" + std::to_string(random() % 5) + "]\n");
          break;
        default:
          text.append("V" + std::to_string(random() % 7) + "=");
          break;
      }
    }
    if (round % 50 == 0) text.append(std::string(1 << 20, 'x'));   // one huge line
    if (round % 50 == 1) text.append("[HKEY_CURRENT_USER\\" + std::string(300, 'k') + "]\nv=sz:x\n");
    IniKey root;
    IniParse(&root, text.data(), text.size());
    ASSERT_TRUE(IniCheckTree(&root)) << "round " << round;
    std::string once = IniSerialize(&root);
    IniKey again;
    IniParse(&again, once.data(), once.size());
    ASSERT_EQ(IniSerialize(&again), once) << "round " << round;
  }
}

}  // namespace
