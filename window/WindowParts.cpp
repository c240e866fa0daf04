#include "window/WindowParts.h"
#include "window/WindowParts_int.h"

#include "draw/DrawSession.h"
#include "bars/StatusBar.h"

void BindWindowParts(EditorInstance* instance) {
  FillSettingsHost(instance, &instance->config.host);
  // The view first: the caret and the edit engine draw through it.
  FillViewDrawHost(instance, &instance->viewHost);
  InitViewDrawState(&instance->view, instance, &instance->viewHost, &instance->fontSet, &instance->config.live);
  BindWindowCaret(instance);
  BindWindowEditing(instance);
  FillTextHost(instance, &instance->textHost);
  FillFileDialogHost(instance, &instance->fileDialogHost);
  FillDropHost(instance, &instance->drop.host);
}

void FreeWindowParts(EditorInstance* instance) {
  FreeWindowSearch(instance);
  FreeWindowRunState(instance);
  FreeWindowListHost(instance);
  FreeWindowMarkHost(instance);
  SetPaneStatusText(instance, nullptr, 0);
}
