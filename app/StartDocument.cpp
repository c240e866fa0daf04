#include "app/StartDocument.h"

#include <string.h>

#include "app/EditorInstance.h"
#include "app/WindowView.h"
#include "files/FileMan.h"
#include "platform/CheckedAlloc.h"
#include "platform/TextUtil.h"
#include "text/TextLoad.h"

// What one load keeps while it runs: the text's reader, what the reader and the loader
// need of the window, and the path they read.
struct StartDocumentLoad {
  TextLoad load;
  FileMan reader;
  FileManOwner owner;
  TextIoSettings settings;
  TextIoHooks hooks;
  char path[sizeof(EditPart::docPath)];
};

namespace {

EditorInstance* Of(void* context) { return static_cast<EditorInstance*>(context); }

void Repaint(void* context) {
  EditorInstance* instance = Of(context);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void StepDisplay(void* context, int) { Repaint(context); }

void FillSettings(EditorInstance* instance, TextIoSettings* set, FileManOwner* owner) {
  const EnvFields& env = instance->config.live.fields.env;
  const ConfigFields& config = instance->config.live.fields.config;
  set->loadBack = env.LoadBack;
  set->autoCharCode = env.AutoCharCode;
  set->senseBom = env.SenseBom;
  set->nullCharConv = env.NullCharConv;
  set->senseXmlSave = env.SenseXmlSave;
  set->ignoreEof = config.more.IgnoreEOF;
  set->saveConv = config.more.SaveConv;
  set->stripTrail = config.more.StripTrail;
  set->saveWithEof = config.more.SaveWithEOF;
  set->codePage = GetACP();
  set->viewCharset = instance->fontSet.charset;
  set->screenRows = instance->view.geometry.visibleRows > 0 ? instance->view.geometry.visibleRows : 50;
  owner->window = instance->hwndFrame;
  owner->autoCharCode = env.AutoCharCode;
  owner->senseHtmlLoad = env.SenseHtmlLoad;
  owner->senseXmlLoad = env.SenseXmlLoad;
  owner->context = instance;
}

}  // namespace

int OpenStartDocument(EditorInstance* instance) {
  EditPart* edit = &instance->edit;
  if (!edit->docPath[0] || !instance->doc.text.rows || instance->pStartLoad) return 0;
  auto* s = static_cast<StartDocumentLoad*>(TW_ALLOC(LPTR, sizeof(StartDocumentLoad)));
  if (!s) return 0;
  lstrcpynA(s->path, edit->docPath, sizeof s->path);
  FillSettings(instance, &s->settings, &s->owner);
  s->hooks.context = instance;
  s->hooks.showTop = Repaint;
  s->hooks.stepDisplay = StepDisplay;
  s->hooks.loadFinished = Repaint;
  InitFileMan(&s->reader, &s->owner);
  int opened = OpenFileMan(&s->reader, s->path, FILEMAN_READ | FILEMAN_SHARE_DENY_NONE, 1, 0, nullptr);
  if (opened != 1 || !IsFileManOpen(&s->reader)) {
    bool missing = !FileExists(s->path);
    CloseFileMan(&s->reader);
    TW_FREE(s);
    // A new file keeps its name and is made by the first save; an unreadable one is dropped.
    if (!missing) edit->docPath[0] = 0;
    edit->docKind = 1;
    return 0;
  }
  TextLoad* load = &s->load;
  load->text = &instance->doc.text;
  load->reader = &s->reader;
  load->event = instance->hLoadEvent;
  load->settings = &s->settings;
  load->hooks = &s->hooks;
  load->path = s->path;
  instance->pStartLoad = s;
  if (!LoadFileIntoText(load, 0, 1)) {
    FreeStartDocument(instance);
    edit->docKind = 1;
    return 0;
  }
  edit->docKind = 0;
  instance->pLoad = load;
  if (!load->loading) {
    // Loaded whole at once: the main loop has no step to take.
    WindowViewFollowEncoding(instance, load->text, load->text->encoding);
    FinishStartDocumentStep(instance);
  }
  return 1;
}

void FinishStartDocumentStep(EditorInstance* instance) {
  StartDocumentLoad* s = instance->pStartLoad;
  if (!s || s->load.loading) return;
  instance->pLoad = nullptr;
  if (!s->load.keepReaderOpen) CloseFileMan(&s->reader);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void FreeStartDocument(EditorInstance* instance) {
  StartDocumentLoad* s = instance->pStartLoad;
  if (!s) return;
  if (s->load.loading) AbandonLoad(&s->load);
  CloseFileMan(&s->reader);
  if (instance->pLoad == &s->load) instance->pLoad = nullptr;
  instance->pStartLoad = nullptr;
  TW_FREE(s);
}
