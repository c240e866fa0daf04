// "Default encoding": the encoding, line ending and byte-order mark of new files, of files
// of ASCII alone and of files whose encoding is not recognised (Env "DefaultEncode").
#pragma once
#include <windows.h>
#include <stdint.h>

struct SettingsContext;

// The dialog over owner on the live record; OK writes the two fields (the caller stores).
// The ending command.
INT_PTR OpenDefaultEncodingDialog(SettingsContext* context, HWND owner);

// The encoding numbers in the order the dialog lists them, and whether one has a
// byte-order mark the dialog may choose.
constexpr int DEFAULT_ENCODING_CHOICES = 26;
extern const uint8_t kDefaultEncodingNumbers[DEFAULT_ENCODING_CHOICES];
bool EncodingHasBomChoice(int number);
