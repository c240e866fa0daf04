// The one reporter of internal inconsistencies: shows the text with the caller's
// source file and line and the last system error (and, with the crash report
// machinery, records it).
#pragma once

// text null or (const char*)-1 means "Internal error".
void ReportInternalError(const char* text, const char* file, unsigned line);
#define TW_INTERNAL_ERROR(text) ReportInternalError((text), __FILE__, __LINE__)
