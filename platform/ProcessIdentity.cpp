/*
 * Answers whether another process runs a given program file or belongs to this process's user.
 * Failure to open or query a process gives 0, the same answer as a mismatch, so callers cannot
 * tell the two apart.
 */
#include "platform/ProcessIdentity.h"

namespace {

bool ProgramPathOf(DWORD processId, WCHAR* out, DWORD units) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return false;
  // In: the buffer's size in characters. Out: the length without the terminator.
  DWORD n = units;
  BOOL ok = QueryFullProcessImageNameW(process, 0, out, &n);
  CloseHandle(process);
  return ok && n > 0 && n < units;
}

// Short and long spellings of one file compare equal.
void LongForm(WCHAR* path, DWORD units) {
  WCHAR longPath[MAX_PATH * 2];
  DWORD n = GetLongPathNameW(path, longPath, MAX_PATH * 2);
  // When no long form is available or it does not fit, the path keeps its spelling and is compared
  // as it stands.
  if (n > 0 && n < MAX_PATH * 2 && n < units) lstrcpynW(path, longPath, static_cast<int>(units));
}

bool TokenUserOf(HANDLE process, BYTE* buffer, DWORD bytes) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
  DWORD needed = 0;
  BOOL ok = GetTokenInformation(token, TokenUser, buffer, bytes, &needed);
  CloseHandle(token);
  return ok != FALSE;
}

}  // namespace

int ProcessRunsProgram(DWORD processId, const WCHAR* program) {
  WCHAR own[MAX_PATH * 2], other[MAX_PATH * 2];
  if (!program || !ProgramPathOf(processId, other, MAX_PATH * 2)) return 0;
  lstrcpynW(own, program, MAX_PATH * 2);
  LongForm(own, MAX_PATH * 2);
  LongForm(other, MAX_PATH * 2);
  return lstrcmpiW(own, other) == 0 ? 1 : 0;
}

int ProcessOfSameUser(DWORD processId) {
  // Each buffer receives a TOKEN_USER and, behind it, the SID its pointer refers to. In a 64-bit
  // build that is 16 bytes plus at most 68, well within 256.
  BYTE own[256], other[256];
  if (!TokenUserOf(GetCurrentProcess(), own, sizeof own)) return 0;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return 0;
  bool ok = TokenUserOf(process, other, sizeof other);
  CloseHandle(process);
  if (!ok) return 0;
  return EqualSid(reinterpret_cast<TOKEN_USER*>(own)->User.Sid, reinterpret_cast<TOKEN_USER*>(other)->User.Sid) ? 1 : 0;
}
