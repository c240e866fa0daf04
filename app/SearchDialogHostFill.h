// The editor window's side of the find and replace dialogs beyond the search itself: the
// key names on their search buttons, their Help button and the remembered states of
// "Limit selected area".
#pragma once
#include "app/EditorInstance.h"

struct SearchHost;

// Fills those callbacks and puts the remembered states into the host's settings; called
// by FillSearchHost after the settings were read.
void FillSearchDialogCallbacks(EditorInstance* instance, SearchHost* host);
