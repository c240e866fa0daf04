// The window's side of its drawing state and of its document's text store: the points
// where the window's life reaches the fonts and the view (creation, size, configuration
// changes, a finished load, destruction). The host records of the view (ViewDrawHost) and
// of the text store (TextHost) are filled here too, by the binder (window/WindowParts.h).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/ViewFontKey.h"

struct EditorInstance;
struct CText;

// The text window stands: renderer, view fonts and view resources are made for it.
void OpenWindowView(EditorInstance* instance, HWND textWindow);
// The text store's values take the live settings: the line limit a new document is read
// with (a raised limit reaches the next open or reload), the page budget, the swap folder.
void TextHostFollowSettings(EditorInstance* instance);
// The text window goes: the view's resources and renderer are released.
void CloseWindowView(EditorInstance* instance);
// The text window's client area is width x height px.
void SizeWindowView(EditorInstance* instance, int width, int height);
// The document's encoding is known (a load ended, or it was changed): the view fonts
// follow its charset; the document's layout takes the font facts. 1 when the fonts changed.
int WindowViewFollowEncoding(EditorInstance* instance, CText* text, int encodingKind);
// Another window saved a configuration (WMX_CONFIG_CHANGED): the document's configuration
// is read again and the view fonts are made again when their values changed. 1 when they were.
int WindowViewConfigChanged(EditorInstance* instance);
// The view takes the configuration now in the live record: its renderer, fonts and drawing
// resources are made again and the document takes the font facts.
void ApplyDocumentViewConfig(EditorInstance* instance);
// The view font in a new size (tenths of a point): the configuration takes it and the
// fonts are made again.
void ApplyViewFontSize(EditorInstance* instance, int tenths);
// The text store's width callbacks measure with the view font through the width caches.
// Exposed for the tests of the program.
int WindowTextWidth(EditorInstance* instance, const char* bytes, int length);
