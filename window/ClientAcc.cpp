#include "window/ClientAcc.h"

#include <windows.h>
#include <ole2.h>
#include <new>
#include <string.h>

#include "shell/EditorInstance.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/LateBound.h"
#include "text/Folds.h"
#include "window/FocusCaret.h"
#include "shell/WindowDoc.h"

namespace {

constexpr HRESULT kDisconnected = RPC_E_DISCONNECTED;
constexpr LONG kFocusable = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;

void Clear(VARIANT* v) {
  if (v) VariantInit(v);
}

void SetChild(VARIANT* v, LONG id) {
  v->vt = VT_I4;
  v->lVal = id;
}

}  // namespace

struct ClientAcc final : IAccessible, IEnumVARIANT {
  ULONG refs = 1;
  IAccessible* standard = nullptr;
  ClientAccOwner* owner = nullptr;
  HWND window = nullptr;
  uint32_t position = 0;

  ~ClientAcc() {
    if (standard) standard->Release();
    if (owner && --owner->holders == 0) TW_FREE(owner);
  }

  bool Connected() const { return owner && owner->connected; }
  AccHost* Host() { return &owner->host; }
  uint32_t Rows() { return Host()->rowCount ? Host()->rowCount(Host()) : 0; }
  int64_t CaretRow() { return Host()->caretRow ? Host()->caretRow(Host()) : -1; }

  // S_OK with the child (0 the window, n row n - 1), E_INVALIDARG for anything else.
  HRESULT Child(const VARIANT& v, uint32_t* child) {
    if (v.vt != VT_I4 || v.lVal < 0 || static_cast<uint32_t>(v.lVal) > Rows()) return E_INVALIDARG;
    *child = static_cast<uint32_t>(v.lVal);
    return S_OK;
  }

  // --- IUnknown -------------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAccessible || iid == IID_IDispatch)
      *out = static_cast<IAccessible*>(this);
    else if (iid == IID_IEnumVARIANT)
      *out = static_cast<IEnumVARIANT*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs;
    if (left == 0) {
      this->~ClientAcc();
      TW_FREE(this);
    }
    return left;
  }

  // --- IDispatch ------------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    Clear(result);
    return Connected() ? E_NOTIMPL : kDisconnected;
  }

  // --- IAccessible ----------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent) *parent = nullptr;
    if (!Connected()) return kDisconnected;
    return standard->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (count) *count = 0;
    if (!Connected()) return kDisconnected;
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(Rows());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** child) override {
    if (child) *child = nullptr;
    if (!Connected()) return kDisconnected;
    uint32_t c;
    if (FAILED(Child(id, &c))) return E_INVALIDARG;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* name) override {
    if (name) *name = nullptr;
    if (!Connected()) return kDisconnected;
    uint32_t c;
    if (FAILED(Child(id, &c))) return E_INVALIDARG;
    if (!name) return E_POINTER;
    if (c == 0) return standard->get_accName(id, name);
    WCHAR* buffer = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (kAccNameMax + 1) * sizeof(WCHAR)));
    if (!buffer) return E_OUTOFMEMORY;
    int units = Host()->rowText ? Host()->rowText(Host(), c - 1, buffer, kAccNameMax) : 0;
    if (units < 0) units = 0;
    if (units > kAccNameMax) units = kAccNameMax;
    *name = SysAllocStringLen(buffer, static_cast<UINT>(units));
    TW_FREE(buffer);
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* value) override {
    if (value) *value = nullptr;
    if (!Connected()) return kDisconnected;
    uint32_t c;
    if (FAILED(Child(id, &c))) return E_INVALIDARG;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* text) override {
    if (text) *text = nullptr;
    if (!Connected()) return kDisconnected;
    uint32_t c;
    if (FAILED(Child(id, &c))) return E_INVALIDARG;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT, VARIANT* role) override {
    Clear(role);
    if (!Connected()) return kDisconnected;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override {
    Clear(state);
    if (!Connected()) return kDisconnected;
    uint32_t c;
    if (FAILED(Child(id, &c))) return E_INVALIDARG;
    if (!state) return E_POINTER;
    if (c == 0) return standard->get_accState(id, state);
    LONG value = kFocusable;
    if (static_cast<int64_t>(c) - 1 == CaretRow()) {
      value |= STATE_SYSTEM_SELECTED;
      if (GetFocus() == window) value |= STATE_SYSTEM_FOCUSED;
    }
    SetChild(state, value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT id, BSTR* text) override {
    if (text) *text = nullptr;
    if (!Connected()) return kDisconnected;
    uint32_t c;
    if (FAILED(Child(id, &c))) return E_INVALIDARG;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    if (!Connected()) return kDisconnected;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT id, BSTR* text) override {
    if (text) *text = nullptr;
    if (!Connected()) return kDisconnected;
    return standard->get_accKeyboardShortcut(id, text);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    Clear(focus);
    if (!Connected()) return kDisconnected;
    if (!focus) return E_POINTER;
    HRESULT hr = standard->get_accFocus(focus);
    if (SUCCEEDED(hr) && focus->vt == VT_I4) {
      int64_t row = CaretRow();
      focus->lVal = row < 0 ? 0 : static_cast<LONG>(row + 1);
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    Clear(selection);
    if (!Connected()) return kDisconnected;
    if (!selection) return E_POINTER;
    int64_t row = CaretRow();
    if (row >= 0) SetChild(selection, static_cast<LONG>(row + 1));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* text) override {
    if (text) *text = nullptr;
    if (!Connected()) return kDisconnected;
    uint32_t c;
    if (FAILED(Child(id, &c))) return E_INVALIDARG;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT id) override {
    uint32_t c;
    if (flags < 0 || flags >= 4 || FAILED(Child(id, &c))) return E_INVALIDARG;
    if (!Connected()) return kDisconnected;
    SetFocus(window);
    if ((flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) && c > 0 && Host()->moveCaretTo)
      Host()->moveCaretTo(Host(), c - 1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT id) override {
    if (left) *left = 0;
    if (top) *top = 0;
    if (width) *width = 0;
    if (height) *height = 0;
    uint32_t c;
    if (!left || !top || !width || !height || FAILED(Child(id, &c))) return E_INVALIDARG;
    if (!Connected()) return kDisconnected;
    if (c == 0) return standard->accLocation(left, top, width, height, id);
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    int rowTop = 0, rowHeight = 0;
    if (Host()->rowPlace) Host()->rowPlace(Host(), c - 1, &rowTop, &rowHeight);
    *left = origin.x;
    *width = client.right - client.left;
    *top = origin.y + rowTop;
    *height = rowHeight;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    Clear(end);
    uint32_t c;
    if (!end || FAILED(Child(start, &c))) return E_INVALIDARG;
    if (!Connected()) return kDisconnected;
    uint32_t rows = Rows();
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
      case NAVDIR_LASTCHILD:
        if (c != 0 || rows == 0) return S_FALSE;
        SetChild(end, direction == NAVDIR_FIRSTCHILD ? 1 : static_cast<LONG>(rows));
        return S_OK;
      case NAVDIR_UP: case NAVDIR_DOWN: case NAVDIR_LEFT: case NAVDIR_RIGHT:
      case NAVDIR_NEXT: case NAVDIR_PREVIOUS:
        if (c == 0) return standard->accNavigate(direction, start, end);
        if (direction == NAVDIR_UP || direction == NAVDIR_PREVIOUS) {
          if (c == 1) return S_FALSE;
          SetChild(end, static_cast<LONG>(c - 1));
          return S_OK;
        }
        if (direction == NAVDIR_DOWN || direction == NAVDIR_NEXT) {
          if (c >= rows) return S_FALSE;
          SetChild(end, static_cast<LONG>(c + 1));
          return S_OK;
        }
        return S_FALSE;
      default:
        return S_OK;
    }
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    Clear(child);
    if (!Connected()) return kDisconnected;
    if (!child) return E_POINTER;
    RECT r;
    GetWindowRect(window, &r);
    POINT p = {x, y};
    if (!PtInRect(&r, p)) return S_FALSE;
    ScreenToClient(window, &p);
    int64_t row = Host()->rowAtY ? Host()->rowAtY(Host(), p.y) : -1;
    SetChild(child, row < 0 ? 0 : static_cast<LONG>(row + 1));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override {
    uint32_t c;
    if (FAILED(Child(id, &c))) return E_INVALIDARG;
    if (!Connected()) return kDisconnected;
    if (c > 0) accSelect(SELFLAG_TAKESELECTION, id);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override {
    return Connected() ? E_NOTIMPL : kDisconnected;
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override {
    return Connected() ? E_NOTIMPL : kDisconnected;
  }

  // --- IEnumVARIANT -----------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!Connected()) return kDisconnected;
    if (!out) return E_INVALIDARG;
    uint32_t rows = Rows();
    ULONG got = 0;
    for (ULONG i = 0; i < count; ++i) {
      VariantInit(&out[i]);
      ++position;
      if (position <= rows) {
        SetChild(&out[i], static_cast<LONG>(position));
        ++got;
      }
    }
    if (position > rows) position = rows;
    if (fetched) *fetched = got;
    return got == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    if (!Connected()) return kDisconnected;
    uint32_t rows = Rows();
    uint64_t to = static_cast<uint64_t>(position) + count;
    if (to >= rows) {
      position = rows;
      return S_FALSE;
    }
    position = static_cast<uint32_t>(to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    if (!Connected()) return kDisconnected;
    position = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    ++owner->holders;
    ClientAcc* copy = CreateClientAcc(window, owner);
    if (!copy) {
      --owner->holders;
      return E_OUTOFMEMORY;
    }
    copy->position = position;
    *out = static_cast<IEnumVARIANT*>(copy);
    return S_OK;
  }
};

ClientAcc* CreateClientAcc(HWND textWindow, ClientAccOwner* owner) {
  IAccessible* standard = nullptr;
  if (FAILED(LateCreateStdAccessibleObject(textWindow, OBJID_CLIENT, IID_IAccessible,
                                           reinterpret_cast<void**>(&standard))) ||
      !standard)
    return nullptr;
  void* memory = TW_ALLOC(LMEM_FIXED, sizeof(ClientAcc));
  if (!memory) {
    standard->Release();
    return nullptr;
  }
  ClientAcc* acc = new (memory) ClientAcc;
  acc->standard = standard;
  acc->owner = owner;
  acc->window = textWindow;
  return acc;
}

IAccessible* ClientAccInterface(ClientAcc* acc) { return acc; }

void SetClientAccConnected(ClientAcc* acc, int connected) {
  if (acc && acc->owner) acc->owner->connected = connected ? 1 : 0;
}

void ReleaseClientAcc(ClientAcc* acc) {
  if (acc) acc->Release();
}

// --- the text window's host -------------------------------------------------------------------

namespace {

EditorInstance* Of(AccHost* host) { return static_cast<EditorInstance*>(host->context); }

uint32_t WindowRowCount(AccHost* host) {
  int64_t rows = DocumentRowCount(Of(host));
  return rows > 0 ? static_cast<uint32_t>(rows) : 0;
}

int WindowRowText(AccHost* host, uint32_t row, WCHAR* out, int capacity) {
  EditorInstance* instance = Of(host);
  CText* text = &instance->doc.text;
  TextPageStore* store = &instance->doc.store;
  if (!text->rows || static_cast<int64_t>(row) >= store->rowCount) return 0;
  if (!(store->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(store, row)) return 0;
  int length = static_cast<int>(RowLength(&store->rows[row]));
  if (static_cast<int64_t>(row) == store->rowCount - 1) length = length >= 5 ? length - 5 : 0;
  if (length <= 0) return 0;
  // Every byte gives at most one unit.
  WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (length + 1) * sizeof(WCHAR)));
  if (!wide) return 0;
  // The decoder answers in bytes.
  int units = DecodeInternalCp(text->layout.codePage, wide, RowBytes(store, row), length, nullptr) / 2;
  if (units > capacity) units = capacity;
  if (units > 0) memcpy(out, wide, units * sizeof(WCHAR));
  TW_FREE(wide);
  return units < 0 ? 0 : units;
}

int64_t WindowCaretRowOf(AccHost* host) { return WindowCaretRow(Of(host)); }

void WindowRowPlace(AccHost* host, uint32_t row, int* top, int* height) {
  EditorInstance* instance = Of(host);
  const ViewDrawState& view = instance->view;
  int32_t between = static_cast<int32_t>(row) - static_cast<int32_t>(view.topRow);
  if (instance->doc.text.folds) between = VisibleRowDistance(instance->doc.text.folds, view.topRow, row);
  *top = instance->config.live.fields.env.TopMarginDot + instance->client.rulerHeight +
         between * instance->fontSet.rowPitch;
  *height = instance->fontSet.rowHeight;
}

int64_t WindowRowAtY(AccHost* host, int y) {
  EditorInstance* instance = Of(host);
  int pitch = instance->fontSet.rowPitch;
  int top = instance->config.live.fields.env.TopMarginDot + instance->client.rulerHeight;
  if (pitch <= 0 || y < top) return -1;
  uint32_t row = instance->view.topRow;
  int32_t screenRows = (y - top) / pitch;
  if (instance->doc.text.folds) row = VisibleRowForward(instance->doc.text.folds, row, screenRows);
  else row += static_cast<uint32_t>(screenRows);
  return static_cast<int64_t>(row) < DocumentRowCount(instance) ? static_cast<int64_t>(row) : -1;
}

void WindowMoveCaretTo(AccHost* host, uint32_t row) { MoveWindowCaretTo(Of(host), row, 0); }

}  // namespace

void FillWindowAccHost(EditorInstance* instance, AccHost* host) {
  host->context = instance;
  host->rowCount = WindowRowCount;
  host->rowText = WindowRowText;
  host->caretRow = WindowCaretRowOf;
  host->rowPlace = WindowRowPlace;
  host->rowAtY = WindowRowAtY;
  host->moveCaretTo = WindowMoveCaretTo;
}

LRESULT AnswerGetObject(EditorInstance* instance, HWND textWindow, WPARAM wParam, LPARAM lParam) {
  if (static_cast<LONG>(lParam) != OBJID_CLIENT) return 0;
  ClientPart* client = &instance->client;
  if (!client->acc) {
    auto* owner = static_cast<ClientAccOwner*>(TW_ALLOC(LPTR, sizeof(ClientAccOwner)));
    if (!owner) return 0;
    memset(owner, 0, sizeof *owner);
    FillWindowAccHost(instance, &owner->host);
    owner->holders = 1;
    client->acc = CreateClientAcc(textWindow, owner);
    if (!client->acc) {
      TW_FREE(owner);
      return 0;
    }
    SetClientAccConnected(client->acc, 1);
  }
  return LateLresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(client->acc));
}

void DisconnectClientAcc(EditorInstance* instance) {
  ClientPart* client = &instance->client;
  if (!client->acc) return;
  SetClientAccConnected(client->acc, 0);
  ReleaseClientAcc(client->acc);
  client->acc = nullptr;
}
