/*
 * Looks up a document's icon on a background thread and shows it on the window's frame and tab.
 * RequestDocumentIcon returns an icon for immediate use and may start IconWorkerThread, which
 * posts its result to the text window. TakeExtractedIcon accepts or rejects that result, and a
 * timer leads to CloseEndedIconWorker once the thread is done. The client part holds one thread
 * handle and one request between these steps, and a new worker starts only after the old one has
 * ended. Icon handles change owner along the way, so whoever declines one must destroy it.
 */
#include "window/IconWorker.h"

#include <ole2.h>
#include <shellapi.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/ShellPaths.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "platform/CheckedAlloc.h"
#include "shell/TabGroups.h"
#include "bars/TabBar.h"
#include "bars/Toolbar.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/TimerIds.h"

namespace {

constexpr UINT kIconThreadTimerMs = 500;

bool ClassDefault(const WCHAR* key, WCHAR* out, DWORD units) {
  DWORD bytes = units * sizeof(WCHAR);
  out[0] = 0;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key, nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, out, &bytes) !=
      ERROR_SUCCESS)
    return false;
  // A class key with an empty default value counts as naming no class.
  return out[0] != 0;
}

bool KeyExists(const WCHAR* key) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// Whether the file type of the extension has an icon of its own: its class names an
// icon handler or a default icon.
bool FileTypeHasIcon(const WCHAR* extension) {
  WCHAR progId[260];
  // For ".txt" the default value might be "txtfile"; the two keys tested below are then
  // "txtfile\ShellEx\IconHandler" and "txtfile\DefaultIcon".
  if (!extension[0] || !ClassDefault(extension, progId, 260)) return false;
  WCHAR key[400];
  // At most 259 characters are copied, and the longer suffix adds 20, so the 400 units of key are
  // enough for both.
  lstrcpynW(key, progId, 260);
  lstrcatW(key, L"\\ShellEx\\IconHandler");
  if (KeyExists(key)) return true;
  lstrcpynW(key, progId, 260);
  lstrcatW(key, L"\\DefaultIcon");
  return KeyExists(key);
}

HICON ProgramDocumentIcon(HMODULE module) {
  // Loaded without LR_SHARED, so each call gives a handle of its own that the caller must destroy.
  return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(DEFAULT_DOCUMENT_ICON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

// The program's own icon, or the one the toolbar's design file gives in its place (a copy:
// the caller owns what it gets).
HICON ProgramIconOf(const ICONREQUEST* r) {
  if (r->customIcon) {
    if (HICON copy = CopyIcon(r->customIcon)) return copy;
  }
  return ProgramDocumentIcon(r->module);
}

// Every WMX_ICON_EXTRACTED still queued for the window belongs to an older request.
void DropQueuedResults(HWND textWindow) {
  // Runs on the window's own thread, since PeekMessageW sees only the calling thread's queue. The
  // icon travels in the message and would leak if it were just removed; the request in lParam is
  // left alone because the client part owns it.
  MSG msg;
  while (PeekMessageW(&msg, textWindow, WMX_ICON_EXTRACTED, WMX_ICON_EXTRACTED, PM_REMOVE)) {
    if (msg.wParam) DestroyIcon(reinterpret_cast<HICON>(msg.wParam));
  }
}

bool WorkerRunning(const ClientPart* client) {
  // A wait of zero milliseconds only tests the thread: a timeout means it has not ended yet.
  return client->iconThread && WaitForSingleObject(client->iconThread, 0) == WAIT_TIMEOUT;
}

// Closing the handle does not stop the thread; one that still runs goes on to its end.
void CloseWorkerHandle(ClientPart* client) {
  if (client->iconThread) CloseHandle(client->iconThread);
  client->iconThread = nullptr;
  client->iconThreadId = 0;
}

// Builds a fresh request and compares path and type without regard to case, so a rename or a
// change of type during the lookup makes the result outdated.
bool SameDocument(EditorInstance* instance, const ICONREQUEST* request) {
  ICONREQUEST now = {};
  FillIconRequest(instance, &now);
  return lstrcmpiA(now.fullPath, request->fullPath) == 0 && lstrcmpiA(now.typeKey, request->typeKey) == 0;
}

}  // namespace

void FillIconRequest(EditorInstance* instance, ICONREQUEST* r) {
  memset(r, 0, sizeof *r);
  r->textWindow = instance->hwndClient;
  r->docKind = instance->edit.docKind;
  lstrcpynA(r->fileName, instance->edit.docPath, sizeof r->fileName);
  lstrcpynA(r->typeKey, instance->edit.fileTypeExt, sizeof r->typeKey);
  char full[1040];
  if (instance->edit.docPath[0] && GetFullPathNameText(instance->edit.docPath, sizeof full, full, nullptr))
    lstrcpynA(r->fullPath, full, sizeof r->fullPath);
  else
    lstrcpynA(r->fullPath, instance->edit.docPath, sizeof r->fullPath);
  GetProgramFolder(r->programFolder);
  r->module = GetModuleHandleW(nullptr);
  r->customIcon = instance->toolbar ? instance->toolbar->customIcon : nullptr;
}

HICON DefaultDocumentIcon(const ICONREQUEST* r) {
  if (r->docKind == 4 && r->docFlag) {
    char tags[600];
    lstrcpynA(tags, r->programFolder, sizeof tags);
    lstrcatA(tags, "tarntags.exe");
    WIDETEXT w;
    HICON large = nullptr;
    // ExtractIconExW can return a large nonzero value on failure, so the handle is tested as well
    // as the count.
    if (ExtractIconExW(WideTextOf(&w, tags), 0, &large, nullptr, 1) > 0 && large) return large;
    return ProgramIconOf(r);
  }
  // Without a path the type key stands in for it, so the lookup below goes by extension.
  const char* path = r->fullPath[0] ? r->fullPath : r->typeKey;
  char copy[1040], extension[260];
  lstrcpynA(copy, path, sizeof copy);
  GetFileExtension(copy, extension, sizeof extension);
  // A page from the browser's cache is an HTML page whatever its name says.
  char cache[MAX_PATH * 2] = "";
  // The test of cache[0] matters: a prefix of length zero would match every file name.
  if (GetInternetCacheFolder(cache, sizeof cache) && cache[0] && _strnicmp(r->fileName, cache, strlen(cache)) == 0)
    lstrcpynA(extension, ".HTML", sizeof extension);
  else if (r->typeKey[0] && (!extension[0] || strcmp(extension, ".") == 0))
    lstrcpynA(extension, r->typeKey, sizeof extension);
  WCHAR wideExtension[260];
  WIDETEXT we;
  lstrcpynW(wideExtension, WideTextOf(&we, extension), 260);
  // Stops here for types that register no icon, where the shell would otherwise supply its generic
  // page.
  if (!FileTypeHasIcon(wideExtension)) return ProgramIconOf(r);
  SHFILEINFOW info = {};
  WIDETEXT wp;
  const WCHAR* widePath = WideTextOf(&wp, path);
  DWORD attributes = GetFileAttributesW(widePath);
  UINT flags = SHGFI_ICON | SHGFI_LARGEICON;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Not on disk (yet): the type's icon by its extension alone.
    widePath = wideExtension;
    attributes = FILE_ATTRIBUTE_NORMAL;
    // With this flag the shell does not look for the file: an unsaved "C:\new\a.txt" is asked
    // about as plain ".txt".
    flags |= SHGFI_USEFILEATTRIBUTES;
  }
  if (SHGetFileInfoW(widePath, attributes, &info, sizeof info, flags) && info.hIcon) return info.hIcon;
  return ProgramIconOf(r);
}

DWORD WINAPI IconWorkerThread(void* parameter) {
  auto* request = static_cast<ICONREQUEST*>(parameter);
  // Shell icon handlers are COM objects, so this thread needs COM of its own.
  HRESULT com = CoInitialize(nullptr);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
  HICON icon = DefaultDocumentIcon(request);
  // A successful post hands the icon to the window; if it fails, the icon is still ours to
  // destroy. The request is not touched after this call, which lets the receiver free it before
  // the thread has ended.
  if (!PostMessageW(request->textWindow, WMX_ICON_EXTRACTED, reinterpret_cast<WPARAM>(icon),
                    reinterpret_cast<LPARAM>(request)) &&
      icon)
    DestroyIcon(icon);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

HICON RequestDocumentIcon(EditorInstance* instance) {
  ClientPart* client = &instance->client;
  auto* request = static_cast<ICONREQUEST*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ICONREQUEST)));
  if (!request) return ProgramDocumentIcon(GetModuleHandleW(nullptr));
  FillIconRequest(instance, request);
  if (!instance->edit.docPath[0] || !instance->hwndClient) {
    HICON icon = DefaultDocumentIcon(request);
    TW_FREE(request);
    return icon;
  }
  HICON shown = ProgramIconOf(request);
  if (WorkerRunning(client)) {
    // The running worker's answer arrives later and is checked against the document.
    TW_FREE(request);
    return shown;
  }
  CloseWorkerHandle(client);
  // Must come before the old request is freed. Results are matched by the request's address, and a
  // later allocation could reuse it and make an old message look current.
  DropQueuedResults(instance->hwndClient);
  if (client->iconRequest) TW_FREE(client->iconRequest);
  client->iconRequest = request;
  DWORD id = 0;
  client->iconThread = CreateThread(nullptr, 0, IconWorkerThread, request, 0, &id);
  client->iconThreadId = id;
  // With no thread there will be no answer to release the request, so it goes now and the
  // program's icon stays.
  if (!client->iconThread) {
    client->iconRequest = nullptr;
    TW_FREE(request);
  }
  return shown;
}

// Takes over the icon even when there is no frame to show it, so callers must not destroy it
// afterwards.
void SetWindowDocumentIcon(EditorInstance* instance, HICON icon) {
  ClientPart* client = &instance->client;
  HWND frame = instance->hwndFrame;
  if (!frame || !icon) {
    if (icon) DestroyIcon(icon);
    return;
  }
  SendMessageW(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(frame, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  // The frame shows one icon in both sizes; the older one goes once it is replaced.
  if (client->icons[0] && client->icons[0] != icon) DestroyIcon(client->icons[0]);
  client->icons[0] = icon;
  // Both sizes share one handle; recording it here too would make FreeIconWorker destroy it twice.
  client->icons[1] = nullptr;
  // The tabs of other processes show the window's icon from the shared table.
  if (TarnwickShareMem2ex* view = instance->shared.link.view; view && !instance->fResident && LockSharedSmall()) {
    ShareSetWindowIcon(view, TabHandle(frame), TabHandle(reinterpret_cast<HWND>(icon)));
    UnlockSharedSmall();
  }
  if (TabModeOn(instance)) {
    UpdateTabWindowIcon(instance, 0);
    if (HWND front = OwnFrontWindow(instance)) PostMessageW(front, WMX_TABS_UPDATE, TABSUPD_REFRESHTEXTS, 0);
  }
}

void TakeExtractedIcon(EditorInstance* instance, HICON icon, ICONREQUEST* request) {
  ClientPart* client = &instance->client;
  bool keep = false;
  // The address is compared before anything is read through it, so a request that is no longer
  // current is never dereferenced.
  if (request && request == client->iconRequest) keep = icon && SameDocument(instance, request);
  if (!keep && icon) DestroyIcon(icon);
  if (!keep) {
    // The frame answers with the default icon of the document as it stands now.
    HICON fallback = nullptr;
    if (instance->hwndFrame)
      fallback = reinterpret_cast<HICON>(SendMessageW(instance->hwndFrame, WMX_DEFAULT_ICON, 0, 0));
    icon = fallback;
  }
  if (icon) SetWindowDocumentIcon(instance, icon);
  if (request && request == client->iconRequest) {
    TW_FREE(client->iconRequest);
    client->iconRequest = nullptr;
  }
  // The thread may still be finishing after its post, so its handle is closed from a later timer
  // tick.
  if (client->iconThread && instance->hwndClient) SetTimer(instance->hwndClient, TIMER_ICON_THREAD, kIconThreadTimerMs, nullptr);
}

// Also returns 1 when no worker was ever started; the timer repeats until this call finds nothing
// running.
int CloseEndedIconWorker(EditorInstance* instance) {
  ClientPart* client = &instance->client;
  if (WorkerRunning(client)) return 0;
  CloseWorkerHandle(client);
  if (instance->hwndClient) KillTimer(instance->hwndClient, TIMER_ICON_THREAD);
  return 1;
}

void FreeIconWorker(EditorInstance* instance) {
  ClientPart* client = &instance->client;
  if (client->iconThread) {
    // The worker touches only its request; it is freed only once the worker has ended.
    if (WaitForSingleObject(client->iconThread, 2000) == WAIT_OBJECT_0) {
      CloseWorkerHandle(client);
      if (client->iconRequest) TW_FREE(client->iconRequest);
    } else {
      CloseWorkerHandle(client);  // leaves the request to the worker that still runs
    }
  } else if (client->iconRequest) {
    TW_FREE(client->iconRequest);
  }
  client->iconRequest = nullptr;
  for (HICON& icon : client->icons) {
    if (icon) DestroyIcon(icon);
    icon = nullptr;
  }
}

int NewTabGroupWanted(const EditorInstance* instance, int startKind) {
  const EnvFields& env = instance->config.live.fields.env;
  if (!(env.TabEdit & 1) || instance->fResident || instance->fCommonFrame) return 0;
  // With TabEditEx2 at 6, start kind 4 gives 6 & 4 = 4 and so 1, while kind 8 gives 0 unless the
  // window forces a new group.
  return (env.TabEditEx2 & static_cast<uint32_t>(startKind) & 0x0F) || instance->client.forceNewTabGroup ? 1 : 0;
}

int AppendNewTabGroupOption(EditorInstance* instance, char* commandLine, int size, int startKind) {
  if (!NewTabGroupWanted(instance, startKind)) return 0;
  int length = lstrlenA(commandLine);
  // Three characters and the terminating zero are needed: with size 10 a length of 6 just fits and
  // 7 is refused, leaving the line unchanged. No space is put in front, so the line must already
  // end with one.
  if (length + 4 > size) return 0;
  lstrcatA(commandLine, "/i ");
  return 1;
}
