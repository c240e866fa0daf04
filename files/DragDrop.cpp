// Drag and drop of an editor window: the format enumerator, the data object, the drop
// source and the drop target, the drags out of the window and the watch over a file that
// was dragged away.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include "config/CommandNumbers.h"
#include "files/DragDrop.h"
#include "platform/CommandSend.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "files/EncodingOptions.h"
#include "files/FileDialog.h"
#include "files/FileDialogInt.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

// Capacity of the fixed arrays in the enumerator and the data object; a seventh format is refused,
// not stored. The largest set built here, the Internet shortcut, uses four.
constexpr int MAX_FORMATS = 6;
constexpr DWORD KEYS_MODIFIER = MK_SHIFT | MK_CONTROL | MK_ALT;
// The ids must not be zero, because TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu is
// dismissed.
enum { MENU_COPY = 7000, MENU_MOVE = 7001, MENU_CANCEL = 7002 };

// Process-wide drag state: the drag began with the right button; the data offers a web address.
bool g_rightDrag = false;
bool g_addressDrag = false;

// The block is zeroed before the constructor runs, so counts, positions, pointers and the
// reference count all start at 0 and the classes need no constructors of their own. Null when the
// allocation fails.
template <class T>
T* Construct() {
  void* block = TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(T));
  return block ? new (block) T() : nullptr;
}

// Counterpart of Construct: the destructor is called by hand because the memory comes from the
// checked allocator, not from operator new.
template <class T>
void Destroy(T* object) {
  object->~T();
  TW_FREE(object);
}

// The IUnknown part every object here shares: one interface besides IUnknown, a reference
// count (the New... functions below start it at 1), and the checked allocator's free at
// the last release.
template <class T, class I>
struct ComObject : I {
  ULONG refs;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(I))) {
      *out = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(reinterpret_cast<LONG*>(&refs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because Destroy may free this object, after which refs can
    // no longer be read for the return value.
    ULONG n = InterlockedDecrement(reinterpret_cast<LONG*>(&refs));
    // The cast to the concrete class makes its own destructor run; there is no virtual destructor
    // to find it.
    if (!n) Destroy(static_cast<T*>(this));
    return n;
  }
};

// Windows returns the same id for the same name within a session, so repeated calls are harmless
// and other programs see the same format.
CLIPFORMAT Registered(const char* name) { return (CLIPFORMAT)RegisterClipboardFormatA(name); }

// A format entry copied with its own target device (the caller frees it with CoTaskMemFree).
bool CopyFormat(FORMATETC* to, const FORMATETC* from) {
  *to = *from;
  // The assignment above copied only the pointer. A target device has a variable length, given by
  // its tdSize, so it needs its own allocation; otherwise two entries would free the same block.
  if (!from->ptd) return true;
  to->ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(from->ptd->tdSize));
  if (!to->ptd) return false;
  memcpy(to->ptd, from->ptd, from->ptd->tdSize);
  return true;
}

// Clearing the pointer makes a second call on the same entry harmless.
void FreeFormat(FORMATETC* f) {
  if (f->ptd) CoTaskMemFree(f->ptd);
  f->ptd = nullptr;
}

// --- the format enumerator --------------------------------------------------------------------

struct CEnumFORMATETC : ComObject<CEnumFORMATETC, IEnumFORMATETC> {
  FORMATETC formats[MAX_FORMATS];
  int32_t position;
  int32_t count;

  ~CEnumFORMATETC() {
    for (int i = 0; i < count; i++) FreeFormat(&formats[i]);
  }
  // The count rises only after the copy succeeded, so the destructor never touches a half-made
  // entry.
  bool Add(const FORMATETC* f) {
    if (count >= MAX_FORMATS || !CopyFormat(&formats[count], f)) return false;
    count++;
    return true;
  }
  // Hands out copies whose target devices the caller must free. Without fetched only a request for
  // exactly one entry is accepted, since a short result could not be reported otherwise. Asking
  // for 3 with 2 left copies 2, sets fetched to 2 and returns S_FALSE.
  HRESULT STDMETHODCALLTYPE Next(ULONG n, FORMATETC* out, ULONG* fetched) override {
    if (!fetched && n != 1) return S_FALSE;
    if (!out && n) return E_INVALIDARG;
    ULONG copied = 0;
    while (copied < n && position < count) {
      if (!CopyFormat(&out[copied], &formats[position])) break;
      copied++;
      position++;
    }
    if (fetched) *fetched = copied;
    return copied == n ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG n) override {
    // Clamped to what is left: at position 1 of 4, Skip(5) moves by 3 to the end and returns
    // S_FALSE.
    ULONG left = (ULONG)(count - position), skipped = n < left ? n : left;
    position += (int32_t)skipped;
    return skipped == n ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    CEnumFORMATETC* copy = static_cast<CEnumFORMATETC*>(NewFormatEnumerator(formats, count));
    if (!copy) return E_OUTOFMEMORY;
    // A new enumerator starts at the first entry, while a clone has to continue from where this
    // one stands.
    copy->position = position;
    *out = copy;
    return S_OK;
  }
};

// --- the data object -------------------------------------------------------------------------------

// The medium copied for a caller: the handle duplicated and the release object shared.
HRESULT CopyMedium(STGMEDIUM* to, const STGMEDIUM* from, CLIPFORMAT format) {
  // The copy is built in a local and stored in the target only at the end, so a failure leaves the
  // caller's medium as it was.
  STGMEDIUM copy = {};
  copy.tymed = from->tymed;
  switch (from->tymed) {
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
      // The handle members of STGMEDIUM share one union, so hGlobal stands for the bitmap,
      // metafile and memory handles alike; OleDuplicateData uses the clipboard format to tell how
      // to copy it.
      copy.hGlobal = static_cast<HGLOBAL>(OleDuplicateData(from->hGlobal, format, GMEM_FIXED));
      if (!copy.hGlobal) return E_OUTOFMEMORY;
      break;
    case TYMED_FILE: {
      size_t bytes = (wcslen(from->lpszFileName) + 1) * sizeof(WCHAR);
      copy.lpszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
      if (!copy.lpszFileName) return E_OUTOFMEMORY;
      memcpy(copy.lpszFileName, from->lpszFileName, bytes);
      break;
    }
    default:
      return E_OUTOFMEMORY;
  }
  copy.pUnkForRelease = from->pUnkForRelease;
  if (copy.pUnkForRelease) copy.pUnkForRelease->AddRef();
  *to = copy;
  return S_OK;
}

// Two parallel arrays: formats[i] describes media[i], and only the first count pairs are valid.
// The object owns each stored medium and target device until its last release.
struct CDataObject : ComObject<CDataObject, IDataObject> {
  FORMATETC formats[MAX_FORMATS];
  STGMEDIUM media[MAX_FORMATS];
  int32_t count;

  ~CDataObject() {
    for (int i = 0; i < count; i++) {
      ReleaseStgMedium(&media[i]);
      FreeFormat(&formats[i]);
    }
  }
  // The stored entry for a format; the error when none.
  HRESULT Find(const FORMATETC* f, int* index) {
    if (!f) return E_INVALIDARG;
    if (!(f->dwAspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
    for (int i = 0; i < count; i++)
      if (formats[i].cfFormat == f->cfFormat && (formats[i].tymed & f->tymed)) {
        *index = i;
        return S_OK;
      }
    return DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* medium) override {
    if (!f || !medium) return E_INVALIDARG;
    int i = 0;
    HRESULT hr = Find(f, &i);
    if (FAILED(hr)) return hr;
    // The caller gets a duplicate to release itself, so the same format can be asked for again and
    // the stored medium stays untouched.
    return CopyMedium(medium, &media[i], formats[i].cfFormat);
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
    int i = 0;
    return Find(f, &i);
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  // Appends without looking for an earlier entry of the same format; because Find stops at the
  // first match, that earlier entry remains the one served. With release set the medium is taken
  // over as it is, but only on success: after an error the caller still owns it, which PutBlock
  // relies on.
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* f, STGMEDIUM* medium, BOOL release) override {
    if (!f || !medium) return E_INVALIDARG;
    if (count >= MAX_FORMATS) return E_OUTOFMEMORY;
    STGMEDIUM stored = {};
    if (release) stored = *medium;
    else if (FAILED(CopyMedium(&stored, medium, f->cfFormat))) return E_OUTOFMEMORY;
    if (!CopyFormat(&formats[count], f)) {
      // Only a duplicate made here is freed; a medium handed over with release still belongs to
      // the caller.
      if (!release) ReleaseStgMedium(&stored);
      return E_OUTOFMEMORY;
    }
    media[count++] = stored;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // Only the formats that can be read are listed; there is no list for the set direction.
    if (direction != DATADIR_GET) return E_NOTIMPL;
    *out = NewFormatEnumerator(formats, count);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// Stores a block in a data object, which takes it over; a refused block is freed.
bool PutBlock(IDataObject* data, CLIPFORMAT format, HGLOBAL block, LONG index = -1) {
  // A null block is accepted as a failure, so the result of BlockOf can be passed in without a
  // check.
  if (!block) return false;
  FORMATETC f = {format, nullptr, DVASPECT_CONTENT, index, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  m.tymed = TYMED_HGLOBAL;
  m.hGlobal = block;
  if (SUCCEEDED(data->SetData(&f, &m, TRUE))) return true;
  GlobalFree(block);
  return false;
}

HGLOBAL BlockOf(const void* bytes, size_t size) {
  // At least one byte is requested, because a movable block of size 0 is created in the discarded
  // state and cannot be locked.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!block) return nullptr;
  if (void* p = GlobalLock(block)) {
    memcpy(p, bytes, size);
    GlobalUnlock(block);
  }
  return block;
}

// --- the drop source ---------------------------------------------------------------------------------

struct CDropSource : ComObject<CDropSource, IDropSource> {
  // Called by OLE whenever the mouse buttons or keys change. Escape is tested first, so it cancels
  // even if the button is released at the same moment. The drop happens once both the left and the
  // right button are up, which serves drags started with either.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    if (!(keys & (MK_LBUTTON | MK_RBUTTON))) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// --- the drop target -----------------------------------------------------------------------------------

void HostDocument(DropHost* host, FileDialogDocument* doc) {
  memset(doc, 0, sizeof *doc);
  doc->name = "";
  doc->state = 1;
  doc->editable = 1;
  if (host->document) host->document(host, doc);
  if (!doc->name) doc->name = "";
}

// Asks only whether the format is there; no data is fetched, so it is cheap enough for DragEnter.
bool Offers(IDataObject* data, CLIPFORMAT format) {
  FORMATETC f = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  return data->QueryGetData(&f) == S_OK;
}

// The text of a format as internal text (UTF-16 converted); null when not there.
char* TextOf(IDataObject* data, CLIPFORMAT format, uint32_t* bytes) {
  FORMATETC f = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  if (data->GetData(&f, &m) != S_OK) return nullptr;
  char* text = nullptr;
  // The text ends at the first null or at the end of the block, whichever comes first, because the
  // source may not have terminated it.
  SIZE_T size = GlobalSize(m.hGlobal);
  if (const void* p = GlobalLock(m.hGlobal)) {
    if (format == CF_UNICODETEXT) {
      const WCHAR* w = static_cast<const WCHAR*>(p);
      size_t units = 0, limit = size / sizeof(WCHAR);
      while (units < limit && w[units]) units++;
      // Room for four bytes per UTF-16 unit plus the terminator: 10 units reserve 41 bytes. The
      // byte count returned is the real length, without the terminator.
      int capacity = (int)(units * 4 + 1);
      text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, capacity));
      if (text) {
        char* end = WideToInternal(text, w, (int)units);
        *end = 0;
        *bytes = (uint32_t)(end - text);
      }
    } else {
      const char* a = static_cast<const char*>(p);
      size_t n = 0;
      while (n < size && a[n]) n++;
      text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, n + 1));
      if (text) {
        memcpy(text, a, n);
        text[n] = 0;
        *bytes = (uint32_t)n;
      }
    }
    GlobalUnlock(m.hGlobal);
  }
  // The text has been copied by now, so the medium can go; the caller frees the returned text with
  // TW_FREE.
  ReleaseStgMedium(&m);
  return text;
}

DWORD RunDropMenu(DropHost* host, int copyDefault, int offerMove) {
  // A menu supplied by the window replaces the popup entirely, and its answer is returned as it
  // is.
  if (host->dropMenu) return host->dropMenu(host, copyDefault, offerMove);
  char copy[64], move[64], cancel[64];
  FileDialogString(IDS_DROP_COPY, copy, sizeof copy);
  FileDialogString(IDS_DROP_MOVE, move, sizeof move);
  FileDialogString(IDS_DROP_CANCEL, cancel, sizeof cancel);
  HMENU menu = CreatePopupMenu();
  AppendMenuText(menu, MF_STRING, MENU_COPY, copy);
  if (offerMove) AppendMenuText(menu, MF_STRING, MENU_MOVE, move);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuText(menu, MF_STRING, MENU_CANCEL, cancel);
  SetMenuDefaultItem(menu, copyDefault ? MENU_COPY : MENU_MOVE, FALSE);
  POINT p;
  GetCursorPos(&p);
  // TPM_RETURNCMD makes the call wait and return the chosen id instead of posting a command to the
  // frame. Cancel and a click outside the menu both end as DROPEFFECT_NONE.
  int command = (int)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, host->frame, nullptr);
  DestroyMenu(menu);
  if (command == MENU_COPY) return DROPEFFECT_COPY;
  if (command == MENU_MOVE) return DROPEFFECT_MOVE;
  return DROPEFFECT_NONE;
}

// The receiving side of one window. DragEnter decides whether the data is of use and whether the
// caret should follow the mouse, DragOver moves the caret and reports the effect, and Drop or
// DragLeave ends the tracking. The host is only borrowed and must outlive the registration.
struct CDropTarget : ComObject<CDropTarget, IDropTarget> {
  DropHost* host;
  HWND window;
  DragMarginState margins;
  bool address;                   // the data offers a web address (a copy of the process flag)

  void Track(int on) {
    if (host->dragTrackingMode) *host->dragTrackingMode = on ? 4 : 0;
  }
  // The mode lives in the window, not here, so a host without that field never tracks.
  bool Tracking() const { return host->dragTrackingMode && *host->dragTrackingMode == 4; }
  int Own() const { return host->ownDrag ? *host->ownDrag : 0; }
  // While the editor is in the foreground its caret stays visible; only a drag that ends with
  // another program in front needs the clean-up.
  void LeaveIfBackground() {
    if (GetForegroundWindow() != host->topWindow && host->dragLeft) host->dragLeft(host);
  }


  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
    if (!data || !effect) return E_INVALIDARG;
    if (!IsWindowEnabled(window) || (host->refuseDrops && *host->refuseDrops)) {
      *effect = DROPEFFECT_NONE;
      return E_UNEXPECTED;
    }
    // The margin state belongs to one drag, so each entry starts it afresh.
    margins = DragMarginState();
    // Remembered here because the button is already up when Drop runs, and its key state no longer
    // shows which one was used.
    g_rightDrag = (keys & MK_RBUTTON) != 0;
    g_addressDrag = address = false;
    Track(0);
    FileDialogDocument doc;
    HostDocument(host, &doc);
    // Files come first, then a web address, then text: a source often offers several formats at
    // once, and DropData tests them in the same order. For files the caret does not follow, and
    // the effect is left as the source proposed it.
    if (Offers(data, CF_HDROP)) return S_OK;
    if (Offers(data, Registered("UniformResourceLocator"))) {
      g_addressDrag = address = true;
      bool netEx = host->useNetEx && host->useNetEx(host);
      // The caret follows an address only if the document can be edited and the add-in option is
      // off. DragOver also wants a modifier key, since without one the address is not treated as
      // plain text.
      Track(!netEx && doc.editable);
      return S_OK;
    }
    if ((Offers(data, CF_UNICODETEXT) || Offers(data, CF_TEXT)) && doc.editable) {
      Track(1);
      return S_OK;
    }
    *effect = DROPEFFECT_NONE;
    return E_UNEXPECTED;
  }

  // Without tracking the effect stays as it came in, which is the set of effects the source
  // allows.
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    bool follow = Tracking() && (!address || (keys & KEYS_MODIFIER));
    if (!follow) return S_OK;
    POINT screen = {pt.x, pt.y}, client = screen;
    RECT r = {};
    if (host->textWindow) {
      ScreenToClient(host->textWindow, &client);
      GetClientRect(host->textWindow, &r);
    }
    // The height is that of the text area's client rectangle; the point is in the same
    // coordinates, so the two can be compared.
    int drag = DragMarginStep(&margins, client, r.bottom - r.top);
    // The margins are switched just for the caret move and put back at once, so normal scrolling
    // never sees the drag setting.
    if (host->setScrollMargins) host->setScrollMargins(host, drag);
    if (host->trackCaret) host->trackCaret(host, screen);
    if (host->setScrollMargins) host->setScrollMargins(host, 0);
    *effect = ChooseDropEffect(g_rightDrag, Own(), keys, *effect);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE DragLeave() override {
    Track(0);
    LeaveIfBackground();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    if (!data || !effect) return E_INVALIDARG;
    // On entry the effect holds what the source allows, on return what was done, so the value is
    // saved before it is overwritten.
    DWORD allowed = *effect;
    // Tracking ends before any handler runs, since a handler may open a menu or change the
    // document.
    Track(0);
    *effect = DropData(data, keys, pt, allowed);
    LeaveIfBackground();
    return S_OK;
  }

  // Tries files, then a web address, then text, and returns the effect reported to the source.
  // That value matters: a source that reads DROPEFFECT_MOVE may delete its original, as
  // DragOutText does.
  DWORD DropData(IDataObject* data, DWORD keys, POINTL pt, DWORD allowed) {
    FORMATETC files = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m = {};
    if (data->GetData(&files, &m) == S_OK) {
      // The medium owns the drop handle, so the handler must be finished with it when it returns;
      // the release below frees it.
      if (host->dropFiles) host->dropFiles(host, static_cast<HDROP>(m.hGlobal), 1);
      ReleaseStgMedium(&m);
      return DROPEFFECT_COPY;
    }
    uint32_t bytes = 0;
    CLIPFORMAT url = Registered("UniformResourceLocator");
    // With Shift, Control or Alt held, an address skips this branch and goes on to the text
    // formats, where it is inserted as ordinary text.
    if (Offers(data, url) && !(address && (keys & KEYS_MODIFIER))) {
      if (char* text = TextOf(data, url, &bytes)) {
        if (host->dropText) host->dropText(host, text, bytes, 1, 1);
        TW_FREE(text);
        return DROPEFFECT_COPY;
      }
    }
    int own = Own();
    // UTF-16 is preferred because CF_TEXT can hold only the characters of an ANSI code page.
    CLIPFORMAT format = Offers(data, CF_UNICODETEXT) ? CF_UNICODETEXT : Offers(data, CF_TEXT) ? CF_TEXT : 0;
    if (!format) return DROPEFFECT_NONE;
    DWORD chosen = ChooseDropEffect(g_rightDrag, own, keys, allowed);
    // For a right-button drag that allows both, ChooseDropEffect returns copy and move together;
    // the menu reduces them to the one the user picks.
    if (format == CF_UNICODETEXT && g_rightDrag && (chosen & DROPEFFECT_COPY)) {
      POINT screen = {pt.x, pt.y};
      // A selection dropped onto itself changes nothing, so no menu appears once the window has
      // handled the point.
      if (own && host->onOwnSelection && host->onOwnSelection(host, screen)) return DROPEFFECT_NONE;
      if (host->frame) SetForegroundWindow(host->frame);
      if (host->textWindow) SetFocus(host->textWindow);
      // The default follows the usual keys: the window's own selection is moved unless Control is
      // held, while text from elsewhere is copied unless Shift is held.
      int copyDefault = own ? (keys & MK_CONTROL) != 0 : !(keys & MK_SHIFT);
      chosen = RunDropMenu(host, copyDefault, (allowed & DROPEFFECT_MOVE) != 0);
      if (chosen == DROPEFFECT_NONE) return DROPEFFECT_NONE;
    }
    int copy = chosen == DROPEFFECT_COPY;
    // For its own selection the window gets null text and does the move or copy itself, so nothing
    // is read back from the data object.
    if (own) {
      if (host->dropText) host->dropText(host, nullptr, 0, copy, 0);
      return chosen;
    }
    char* text = TextOf(data, format, &bytes);
    if (!text) return DROPEFFECT_NONE;
    if (host->dropText) host->dropText(host, text, bytes, copy, 0);
    TW_FREE(text);
    return chosen;
  }
};

// DoDragDrop runs its own message loop until the drag ends, so this window's drop target may be
// called inside it. True only for a completed drop; effect then tells what the target did.
bool DoDrag(IDataObject* data, DWORD allowed, DWORD* effect) {
  IDropSource* source = NewDropSource();
  if (!source) return false;
  *effect = DROPEFFECT_NONE;
  HRESULT hr = DoDragDrop(data, source, allowed, effect);
  source->Release();
  return hr == DRAGDROP_S_DROP;
}

// The shell's data object of a file (its folder bound, or the desktop); null when none.
IDataObject* ShellFileData(HWND owner, const char* path) {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return nullptr;
  char folderPath[FD_PATH_BYTES];
  CopyTextBounded(folderPath, path, sizeof folderPath);
  // The separator is searched in the copy, which is then cut there; its offset locates the file
  // name in the untouched path.
  char* slash = const_cast<char*>(LastPathSeparator(folderPath));
  const char* name = path;
  if (slash) {
    name = path + (slash - folderPath) + 1;
    // A drive root keeps its separator: for C:\x.txt the folder becomes C:\, because C: alone
    // would mean the current directory of that drive. C:\a\x.txt is cut to C:\a.
    if (slash == folderPath + 2 && folderPath[1] == ':') slash[1] = 0;
    else *slash = 0;
  }
  WCHAR wide[FD_PATH_BYTES];
  IShellFolder* folder = nullptr;
  PIDLIST_RELATIVE folderList = nullptr, item = nullptr;
  InternalToWideN(wide, folderPath, FD_PATH_BYTES);
  if (slash && SUCCEEDED(desktop->ParseDisplayName(owner, nullptr, wide, nullptr, &folderList, nullptr)) && folderList)
    if (FAILED(desktop->BindToObject(folderList, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder))))
      folder = nullptr;
  if (!folder) {
    folder = desktop;
    // The extra reference lets the end of the function release folder and desktop separately in
    // both cases.
    folder->AddRef();
    name = path;
  }
  InternalToWideN(wide, name, FD_PATH_BYTES);
  IDataObject* data = nullptr;
  if (SUCCEEDED(folder->ParseDisplayName(owner, nullptr, wide, nullptr, &item, nullptr)) && item) {
    PCUITEMID_CHILD child = reinterpret_cast<PCUITEMID_CHILD>(item);
    if (FAILED(folder->GetUIObjectOf(owner, 1, &child, IID_IDataObject, nullptr, reinterpret_cast<void**>(&data))))
      data = nullptr;
  }
  // The shell allocates item lists for the caller, who frees them with CoTaskMemFree.
  if (item) CoTaskMemFree(item);
  if (folderList) CoTaskMemFree(folderList);
  folder->Release();
  desktop->Release();
  return data;
}

// Only paths that begin with a drive letter and a colon can qualify; null, empty and network paths
// give false.
bool RemovableDrive(const char* folder) {
  if (!folder || !folder[0] || folder[1] != ':') return false;
  char root[4] = {folder[0], ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_REMOVABLE;
}

}  // namespace

// --- constructors -------------------------------------------------------------------------------------

IEnumFORMATETC* NewFormatEnumerator(const FORMATETC* formats, int count) {
  CEnumFORMATETC* e = Construct<CEnumFORMATETC>();
  if (!e) return nullptr;
  e->refs = 1;
  for (int i = 0; i < count; i++)
    if (!e->Add(&formats[i])) break;
  return e;
}

IDataObject* NewDataObject() {
  CDataObject* d = Construct<CDataObject>();
  if (d) d->refs = 1;
  return d;
}

IDropSource* NewDropSource() {
  CDropSource* s = Construct<CDropSource>();
  if (s) s->refs = 1;
  return s;
}

// The reference count stays at 0 here, so the caller must AddRef before handing the object to
// anything that may release it.
IDropTarget* NewDropTarget(DropHost* host, HWND window) {
  CDropTarget* t = Construct<CDropTarget>();
  if (!t) return nullptr;
  t->host = host;
  t->window = window;
  return t;
}

// --- decisions --------------------------------------------------------------------------------------------

DWORD ChooseDropEffect(int rightButtonDrag, int ownDrag, DWORD keys, DWORD allowed) {
  // Tested before the keys, because in this case the drop menu makes the choice.
  if (rightButtonDrag && (allowed & DROPEFFECT_COPY) && (allowed & DROPEFFECT_MOVE))
    return DROPEFFECT_COPY | DROPEFFECT_MOVE;
  DWORD effect = allowed;
  // Defaults without keys: the own selection moves, other data is copied where copying is allowed.
  // The keys then override in the order Control, Shift, Alt, so Control with Shift gives a copy.
  if (ownDrag) effect = DROPEFFECT_MOVE;
  else if (allowed & DROPEFFECT_COPY) effect = DROPEFFECT_COPY;
  if (keys & MK_CONTROL) effect = DROPEFFECT_COPY;
  else if (keys & MK_SHIFT) effect = DROPEFFECT_MOVE;
  else if (keys & MK_ALT) effect = DROPEFFECT_LINK;
  return effect;
}

// Keeps the drag margins until the pointer turns back past its entry point towards the nearer
// edge, then gives normal ones for the rest of the drag. With a height of 400 and entry at y 10, y
// 15 still returns 1; y 5 returns 0, and so does every later point. In the lower half the
// comparison is mirrored.
int DragMarginStep(DragMarginState* s, POINT client, int windowHeight) {
  if (!s->firstSeen) {
    s->firstSeen = 1;
    s->first = client;
    return 1;
  }
  if (s->switched) return 0;
  bool upper = s->first.y < windowHeight / 2;
  if (upper ? client.y >= s->first.y : client.y <= s->first.y) return 1;
  s->switched = 1;
  return 0;
}

// --- entry points ----------------------------------------------------------------------------------------

int RegisterDropTarget(DropHost* host, HWND window, int on) {
  if (!on) return SUCCEEDED(RevokeDragDrop(window));
  IDropTarget* target = NewDropTarget(host, window);
  if (!target) return 0;
  // Holds the object during registration. On success the count goes 1, 2 with the system's
  // reference, then 1 after the Release, and revoking destroys the target. On failure that same
  // Release destroys it.
  target->AddRef();
  HRESULT hr = RegisterDragDrop(window, target);
  target->Release();
  return SUCCEEDED(hr);
}

void SetFileDropMode(DropHost* host, HWND window, int mode) {
  // Revoked first because a window can have only one OLE target and registering a second one
  // fails. The result is ignored, as there may be no target yet.
  RevokeDragDrop(window);
  DragAcceptFiles(window, mode == 1);
  if (mode == 2) RegisterDropTarget(host, window, 1);
}

int DragOutText(DropHost* host, HGLOBAL ansiText, HGLOBAL unicodeText, int copyOnly) {
  IDataObject* data = NewDataObject();
  if (!data) {
    if (ansiText) GlobalFree(ansiText);
    if (unicodeText) GlobalFree(unicodeText);
    return 0;
  }
  // Both blocks must be disposed of on every path: PutBlock takes or frees what it is given, and
  // an ANSI block that is never offered, because the UTF-16 one was refused, is freed here.
  bool ok = true;
  if (unicodeText) ok = PutBlock(data, CF_UNICODETEXT, unicodeText);
  else if (!ansiText) ok = false;
  if (ansiText) {
    if (ok) ok = PutBlock(data, CF_TEXT, ansiText);
    else GlobalFree(ansiText);
  }
  int result = 0;
  if (ok) {
    if (host->beginTextDrag) host->beginTextDrag(host);
    // Set during the drag so that this window's drop target can recognise its own selection.
    if (host->ownDrag) *host->ownDrag = 1;
    DWORD effect = DROPEFFECT_NONE;
    bool dropped = DoDrag(data, copyOnly ? DROPEFFECT_COPY : DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    // Read before the reset: 2 means the window's text drop already moved the selection, and
    // deleting it again below would remove other text.
    int own = host->ownDrag ? *host->ownDrag : 0;
    if (host->ownDrag) *host->ownDrag = 0;
    if (host->endTextDrag) host->endTextDrag(host);
    if (dropped) {
      if ((effect & DROPEFFECT_MOVE) && own != 2 && host->deleteSelection) host->deleteSelection(host);
      result = 1;
    }
  }
  data->Release();
  FileDialogDocument doc;
  HostDocument(host, &doc);
  // Runs whether or not the drop succeeded: in a document that cannot be edited the selection does
  // not outlast the drag.
  if (!doc.editable && host->cancelSelection) host->cancelSelection(host);
  return result;
}

void ShortcutFileName(const FileDialogDocument* doc, char* out, int size) {
  // The default name is written first, so each early return leaves a usable name.
  CopyTextBounded(out, "newshortcut.url", size);
  if (doc->mode != 4 || !doc->showsPage || !doc->pageTitle || !doc->pageTitle[0]) return;
  int length = (int)strlen(doc->pageTitle);
  // Reserves two output bytes per title byte, plus four for .url and one for the terminator. The
  // longest accepted title, 255 bytes, needs 515, which fits the 600 of DragOutFile.
  if (length >= 256 || 2 * length + 5 > size) return;
  TextToFileName(doc->codePage, out, doc->pageTitle, length, 0);
  // A title may leave nothing usable as a file name; the default is then restored, as it has been
  // overwritten.
  if (!out[0]) {
    CopyTextBounded(out, "newshortcut.url", size);
    return;
  }
  strcat(out, ".url");
}

IDataObject* NewShortcutDataObject(const char* address, const char* name) {
  IDataObject* data = NewDataObject();
  if (!data) return nullptr;
  size_t length = strlen(address);
  FILEGROUPDESCRIPTORA group = {};
  group.cItems = 1;
  group.fgd[0].dwFlags = FD_LINKUI | FD_FILESIZE;
  // The fixed text of the shortcut file is 47 bytes and the address appears in it twice. An
  // address of 20 bytes gives 87, and the buffer below adds one for the terminator. Changing the
  // format string means changing both numbers.
  group.fgd[0].nFileSizeLow = (DWORD)(2 * length + 47);
  CopyTextBounded(group.fgd[0].cFileName, name, sizeof group.fgd[0].cFileName);
  bool ok = PutBlock(data, Registered("FileGroupDescriptor"), BlockOf(&group, sizeof group));
  if (ok) {
    size_t bytes = 2 * length + 48;
    char* contents = static_cast<char*>(TW_ALLOC(LMEM_FIXED, bytes));
    ok = contents != nullptr;
    if (ok) {
      snprintf(contents, bytes, "[DEFAULT]\r\nBASEURL=%s\r\n[InternetShortcut]\r\nURL=%s\r\n", address, address);
      // Index 0 names the first and only file of the group descriptor, and the terminator is left
      // out so that the block has the announced size.
      ok = PutBlock(data, Registered("FileContents"), BlockOf(contents, strlen(contents)), 0);
      TW_FREE(contents);
    }
  }
  if (ok) PutBlock(data, CF_TEXT, BlockOf(address, length + 1));
  // Added even if the virtual file could not be stored, so targets that take only an address still
  // get it.
  PutBlock(data, Registered("UniformResourceLocator"), BlockOf(address, length + 1));
  return data;
}

int DragOutFile(DropHost* host) {
  FileDialogDocument doc;
  HostDocument(host, &doc);
  if (!doc.name[0]) return 0;
  DWORD effect = DROPEFFECT_NONE;
  const DWORD allowed = DROPEFFECT_LINK | DROPEFFECT_MOVE | DROPEFFECT_COPY;
  // A web document has no file to hand over, so a shortcut file is offered in its place and no
  // watch is started.
  if (IsHttpUrl(doc.name) || IsFtpUrl(doc.name)) {
    char name[600];
    ShortcutFileName(&doc, name, sizeof name);
    IDataObject* data = NewShortcutDataObject(doc.name, name);
    if (!data) return 0;
    bool dropped = DoDrag(data, allowed, &effect);
    data->Release();
    return dropped;
  }
  if (!FileDialogFileExists(doc.name)) return 0;
  IDataObject* data = ShellFileData(host->frame, doc.name);
  if (!data) return 0;
  bool dropped = DoDrag(data, allowed, &effect);
  data->Release();
  if (!dropped) return 0;
  // Set after any completed drop whatever its effect; whether the file is really gone is left to
  // WatchFileRemoved.
  if (host->draggedAway) *host->draggedAway = 1;
  if (!RemovableDrive(host->currentDirectory)) {
    // The countdown is set before the watch starts, so its first tick already finds the full
    // value.
    if (host->watchCountdown) *host->watchCountdown = 30;
    if (host->startWatch) host->startWatch(host);
  }
  return 1;
}

void WatchFileRemoved(DropHost* host) {
  FileDialogDocument doc;
  HostDocument(host, &doc);
  if (!doc.name[0] || IsUrl(doc.name)) return;
  char saved[FD_PATH_BYTES] = "";
  // The current directory belongs to the whole process, while the document name may be relative to
  // this window's directory. It is switched for the check and restored at the end.
  GetCurrentDirectoryText(sizeof saved, saved);
  if (host->currentDirectory && host->currentDirectory[0]) SetCurrentDirectoryText(host->currentDirectory);
  if (!FileDialogFileExists(doc.name)) {
    if (host->draggedAway) *host->draggedAway = 0;
    // The watch stops before the message box opens: the box pumps messages, and a running timer
    // could bring up the same question again.
    if (host->stopWatch) host->stopWatch(host);
    if (host->activate) host->activate(host);
    char text[200], caption[100];
    FileDialogString(IDS_FILE_REMOVED_ASK, text, sizeof text);
    FileDialogString(IDS_PROGRAM_TITLE, caption, sizeof caption);
    // No is the default button, so a stray Enter keeps the document open.
    if (MessageBoxText(host->frame, text, caption, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2 | MB_TOPMOST) == IDYES)
      RunCommandIn(host->frame, CMD_QUIT_WITHOUT_SAVING, COMMAND_QUEUED);
  }
  if (saved[0]) SetCurrentDirectoryText(saved);
}
