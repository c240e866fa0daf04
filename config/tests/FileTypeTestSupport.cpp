/*
 * Gives each file-type configuration test a zeroed part over a registry-backed scratch store, plus
 * helpers that read lists back and fill a configuration. The part asks for its document extension
 * through a callback that answers from two globals, so a test switches the document's language by
 * assigning them before it calls a loader.
 */
#include "config/tests/FileTypeTestSupport.h"
#include <stdio.h>
#include <string.h>
#include "config/FileTypeConfig.h"
#include "config/tests/ConfigTestSupport.h"
#include "platform/CheckedAlloc.h"

const char* g_testExtension = ".c";
int g_testCode = 0;

void FileTypeFixture::SetUp() {
  ASSERT_TRUE(BindTestBackend(Backend::Registry, "filetypes"));
  part = new SettingsPart();
  // Zeroing the whole part leaves null pointers and zero sizes in both records, which TearDown
  // frees even when the test filled neither.
  memset(part, 0, sizeof(*part));
  // The globals outlive a case, so without this reset a ".pl" set by one test would reach the
  // next.
  g_testExtension = ".c";
  g_testCode = 0;
  boxes = std::make_unique<BoxAnswers>(IDOK);
  part->host.documentExtension = [](const SettingsHost*, int* code) -> const char* {
    *code = g_testCode;
    return g_testExtension;
  };
}

void FileTypeFixture::TearDown() {
  boxes.reset();
  // The records are members of the part, so what they own has to go before the part is deleted.
  FreeSettingsRecord(&part->live);
  FreeSettingsRecord(&part->snapshot);
  delete part;
  UnbindTestBackend();
}

std::vector<std::string> WordsOf(const SettingsRecord* record) {
  std::vector<std::string> out;
  // Null starts the walk, each entry then serves as the cursor for the next, and null ends it.
  for (const char* e = NextHilightWord(record, nullptr); e; e = NextHilightWord(record, e)) {
    int a;
    const char* t;
    int n = HilightWordInfo(e, &a, &t);
    out.push_back(std::to_string(a) + ":" + std::string(t, n));
  }
  return out;
}

// TestWord(3, 8) starts from "w0003" and appends (5+3)%26 = 'i', then 'j' and 'k'. An n below 5
// cuts into the seed digits, so such words can coincide.
std::string TestWord(int seed, int n) {
  char head[16];
  snprintf(head, sizeof(head), "w%04d", seed);
  std::string s = head;
  while ((int)s.size() < n) s.push_back((char)('a' + (s.size() + seed) % 26));
  s.resize(n);
  return s;
}

int ValueSizeOrMissing(HKEY key, const char* name) {
  DWORD type = 0, size = 0;
  // A null data pointer asks for the byte count alone, so an empty stored value gives 0 and stays
  // distinct from -1.
  if (RegistryApi.QueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return -1;
  return (int)size;
}

void FillRichConfiguration(SettingsPart* part) {
  ConfigFields& c = part->live.fields.config;
  FileTypeFields& m = c.more;
  // Loading comes first because the assignments below are laid over the loaded configuration.
  LoadFileTypeConfig(part, 0, "", 0, 1);
  c.TabWidth = 6;
  m.TabInsertsSpaces = 1;
  c.TabMode = 2;
  m.TabStops[0] = 4;
  m.TabStops[1] = 12;
  c.WrapColumn = m.ConfiguredWrapColumn = 120;
  c.FormLine = 100;
  c.FormLine2 = 20;
  m.ShowTab = m.ShowBox = 1;
  m.ShowLineNo = 0;
  m.Indent = 7;
  c.CurLineColorEx = 0x123456;
  c.Colors[5].text = 0xABCDEF;
  strcpy(c.FontFace, "Gothic");
  m.FontHeight = 17;
  m.FontCharset = 128;
  strcpy(c.FontInternational[3], "Mincho");
  c.HilightMode = 1;
  c.HilightType = 9;
  m.HilightAuto = 0;
  m.ColorUrl = 0;
  m.ColorEmail = 1;
  m.CustomEUF = 0x1123;
  m.GuideLine = 0x141;
  m.GuideLineInterval = 7;
  m.StripeOn = 1;
  m.Stripe = 3;
  m.ClistFontTenths = 95;
  strcpy(m.ClistFontFace, "Sans");
  strcpy(m.HilightTitle, "My words");
  c.Kinsoku = 2;
  strcpy(c.TKin, "!?");
  c.BurasageWidth = 3;
  m.Backup = 3;
  c.FiletypeCharcode = 0x10005;
  c.Outline = 1;
  c.OutlineBar = 1;
  m.OutlineBarInv = 0;
  m.Dangumi = 2;
  m.DangumiFlags[1] = 1;
  c.Folding = 0x01000010;
  m.ExConfig2[0] = 5;
  m.ExConfig2[15] = 9;
  m.Ruler = 0;
  m.TabRuler = 3;
  c.RulerColorEx = 0x00FF00;
  strcpy(c.BquoteInclude, "> #");
  AddHilightWord(part, 1, "alpha");
  AddHilightWord(part, 0x09, "beta");
  AddHilightWord(part, 3, "#define");
  // One buffer serves both entries, so the first must be added before the second is built over it.
  uint8_t entry[200];
  BuildMultiEntry(entry, 1, 2, "/*", 0, "*/", 0);
  AddHilightMulti(part, entry);
  BuildTreeEntry(entry, 1, 0, 0, 0, "sub ", "");
  AddTreeWord(part, entry);
  m.DefaultTreeFlag = 0;
  static const char defines[] = "DEBUG\0WIN32\0";
  // The literal's implicit terminator closes the list, making 6 + 6 + 1 = 13 bytes.
  part->live.defines.data = static_cast<char*>(TW_ALLOC(LMEM_FIXED, sizeof(defines)));
  memcpy(part->live.defines.data, defines, sizeof(defines));
  part->live.defines.size = sizeof(defines);
}
