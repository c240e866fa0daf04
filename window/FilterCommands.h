// The conversions of the selected text: each runs a filter function of a filter library
// (the default library by name, or an add-in library's filter by its command number) over
// the selection, or over every range of a multiple selection, and puts the result in its
// place as one undo step.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// command: 6000-6999 for an add-in's filter, 0 to call functionName of libraryName (null
// or empty: the default library). parameter may be null. 1 when the text was given to the
// filter (also when it gave nothing back), 0 when nothing ran.
int RunFilter(EditorInstance* instance, uint16_t command, const char* libraryName, const char* functionName,
              const char* parameter);
// The value function's form: text (internal text) given to functionName of libraryName
// (null or empty: the default library) with the parameter; what the filter gave back as a
// new string the caller frees with TW_FREE, or null when the filter is not there or gave
// nothing.
char* FilterText(EditorInstance* instance, const char* libraryName, const char* functionName, const char* parameter,
                 const char* text);
// The menus' and keys' form: a number, or a conversion of the default library by name with
// the parameter that conversion takes from the window's settings.
int RunFilterCommand(EditorInstance* instance, uint16_t command, const char* name);
// The dispatcher's entry for the conversion commands; 1 when the number is one of them.
int RunConversionCommand(EditorInstance* instance, uint16_t command);
// The parameter of the tab-width conversions: the width, then "s" when indents are spaces.
void TabFilterParameter(int tabWidth, int spaces, char* out, int size);
// The filter menu: every filter of every configured library (libraries apart by a
// separator) as its command 6000 + 32 x library + position, with its accelerator unless
// one before took that letter; greyed while nothing is selected.
void FillFilterMenu(EditorInstance* instance, HMENU menu);
// A filter's menu text: "(&K)" after the name, or in place of a final "...".
void FilterMenuText(const char* name, char accelerator, bool mnemonicFree, char* out, int size);
