#include <gtest/gtest.h>

#include <string.h>

#include <memory>

#include "shell/AppShell.h"
#include "config/ConfigChoice.h"
#include "config/SettingsAccessors.h"
#include "draw/FontList.h"
#include "files/EncodingKinds.h"
#include "app/InstanceLife.h"

namespace {

struct FreeStorage {
  void operator()(EditorInstance* p) const { ::operator delete(p); }
};
using Storage = std::unique_ptr<EditorInstance, FreeStorage>;

// Storage that is not zero, as reused heap memory would be.
Storage DirtyInstance() {
  Storage instance(static_cast<EditorInstance*>(::operator new(sizeof(EditorInstance))));
  memset(static_cast<void*>(instance.get()), 0xA5, sizeof(EditorInstance));
  return instance;
}

// Every part reaches its instance; two instances share nothing that InitAppObject makes.
TEST(EditorInstance, PartsReachTheirOwnInstance) {
  auto a = DirtyInstance();
  auto b = DirtyInstance();
  for (EditorInstance* i : {a.get(), b.get()}) {
    ConstructEditorInstance(i);
    EXPECT_EQ(i->owner, i);
    EXPECT_EQ(i->edit.owner, i);
    EXPECT_EQ(i->fileDialog.instance, i);
    EXPECT_EQ(i->fileDialog.host, &i->fileDialogHost);
    EXPECT_EQ(i->config.instance, i);
    EXPECT_EQ(i->macroRun.owner, i);
    EXPECT_EQ(i->shared.owner, i);
    EXPECT_EQ(i->nTabGroup, -1);
    EXPECT_EQ(i->shared.link.view, nullptr);
    EXPECT_EQ(i->hStartMutex, nullptr);
    EXPECT_EQ(i->fResident, 0);
    EXPECT_EQ(i->pszStartupMacro, nullptr);
    EXPECT_EQ(i->macroRun.argCount, 0);
    ASSERT_EQ(InitAppObject(i), 1);
    EXPECT_EQ(i->nShowCmd, 5);
    EXPECT_EQ(i->edit.docKind, 1) << "a new untitled document";
  }
  EXPECT_NE(a->hLoadEvent, b->hLoadEvent);
  // A start that failed before linking anything: ExitInstance frees what InitAppObject
  // made, and a second call finds nothing left to free.
  HANDLE event = a->hLoadEvent;
  ExitInstance(a.get());
  EXPECT_EQ(a->hLoadEvent, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED) << "the load event was not closed";
  ExitInstance(a.get());
  EXPECT_EQ(WaitForSingleObject(b->hLoadEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the other's event suffered";
  ExitInstance(b.get());
}

// The window's settings reach the file and drawing layers through its host: the face of
// the per-charset table follows the encoding of the document.
TEST(EditorInstance, TheSettingsFaceFollowsTheEncodingThroughTheWindowsHost) {
  auto instance = DirtyInstance();
  ConstructEditorInstance(instance.get());
  SettingsPart* part = &instance->config;
  EXPECT_EQ(part->host.context, instance.get());
  ConfigFields& c = part->live.fields.config;
  struct Case {
    int encoding;       // the kind in use (0: the file type's, then Shift-JIS)
    int charset;        // the face table's charset for it
    int changed;
  } cases[] = {
      {9, GB2312_CHARSET, 1},   // Simplified Chinese
      {ENC_UTF8, -1, 1},        // a Unicode kind has no charset: the table's first slot
      {ENC_SJIS, SHIFTJIS_CHARSET, 1},
      {ENC_SJIS, SHIFTJIS_CHARSET, 0},   // the same again: nothing to do
      {0, SHIFTJIS_CHARSET, 0},
  };
  strcpy(c.FontFace, "Start");
  c.FontFaceCharset = -2;
  for (int slot = 0; slot < FONT_CHARSET_TABLE_COUNT; ++slot) snprintf(c.FontInternational[slot], 32, "Face %d", slot);
  for (const Case& k : cases) {
    EXPECT_EQ(k.changed, UpdateFontFaceForEncoding(part, k.encoding)) << k.encoding;
    EXPECT_EQ(k.charset, c.FontFaceCharset) << k.encoding;
    char face[32];
    snprintf(face, sizeof face, "Face %d", CharsetTableIndex(k.charset));
    EXPECT_STREQ(face, c.FontFace) << k.encoding;
  }
}

// The settings choose a document's configuration by what the window's host tells of the
// document: its extension, or the code of a special kind.
TEST(EditorInstance, TheSettingsLearnTheDocumentsTypeThroughTheWindowsHost) {
  auto instance = DirtyInstance();
  ConstructEditorInstance(instance.get());
  struct Case {
    uint8_t docKind;
    const char* path;
    int code;
    const char* extension;
  } cases[] = {
      {1, "", 0, ""},                            // untitled: the default configuration
      {0, "C:\\work\\main.c", 0, ".c"},
      {0, "C:\\work.d\\README", 0, "."},         // no extension of its own
      {0, "C:\\work\\Page.HTML", 0, ".HTML"},
      {2, "C:\\work\\main.c", -1, ""},           // grep results
      {3, "", -2, ""},                           // an execution's output
  };
  for (const Case& k : cases) {
    instance->edit.docKind = k.docKind;
    strcpy(instance->edit.docPath, k.path);
    const char* extension = nullptr;
    EXPECT_EQ(DocumentConfigCode(&instance->config, &extension), k.code) << k.path;
    EXPECT_STREQ(extension, k.extension) << k.path;
  }
}

}  // namespace
