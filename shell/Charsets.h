// Font character sets, code pages and the editor's encoding kinds (1-28, kept in the
// low 6 bits of encoding values whose upper bits carry flags).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// The codecs need these too, so they live with the encoding kinds: CharsetToCodePage,
// EncodingKindToCharset, IsUnicodeEncodingKind, SwapBytes16, SwapBytes32.
#include "files/EncodingKinds.h"

int CharsetToEncodingKind(int charset);
// First byte equal to b in internal text; escapes and pairs are stepped over whole.
// The Lead form also compares lead bytes at a character start.
const char* FindByteInText(UINT codePage, const char* text, size_t length, unsigned char b);
const char* FindByteInTextLead(UINT codePage, const char* text, unsigned char b, size_t length);
bool IsDocLeadByte(const EditorInstance* instance, unsigned char b);
// A file name made of the text's word characters; runs of other bytes become one "_"
// (nothing with drop), none at either end. Returns the length written.
int MakeSafeFileName(UINT codePage, char* out, const char* text, size_t length, int drop);
