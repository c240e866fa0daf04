// The tree's object for accessibility clients: the tree itself is child 0, answered
// mostly by the system's standard object for the window; the items are simple
// children 1 to count (child n is the item at display index n - 1). Once the tree
// window is gone the object stays alive for clients that hold it and answers
// RPC_E_DISCONNECTED to everything but the reference counting.
#include "lists/TreeInfo.h"

#include <new>
#include <oleacc.h>
#include "platform/LateBound.h"

// Turns accessibility calls into questions to the live tree control, translating between child
// numbers and display indexes on the way. TreeInfoGetObject makes the object on a window's first
// client-area request, connects it and keeps it in the control, so later requests share it and its
// enumeration position. The methods that answer for the tree check the connected flag and the
// child number, then fetch the control afresh through State. Answers about the tree as a whole are
// mostly passed to the standard object, while item answers come from the control's own data.
// Selecting goes back to the tree as a list box message.
struct TreeInfoAcc : public IAccessible, public IEnumVARIANT {
  // Starts at 1 for the creator's own reference, the one that TreeInfoGetObject keeps in
  // s->accessible.
  LONG refs = 1;
  // An owned reference, given back when the count reaches zero. It stays null when the system's
  // object could not be made, so it is tested before each use.
  IAccessible* standard = nullptr;
  TreeInfoWindow* record = nullptr;
  HWND tree = nullptr;
  // Zero until SetAccObjectFlag sets it, so a newly created object counts as disconnected.
  int32_t connected = 0;
  // The child number the enumeration handed out last; 0 stands before child 1.
  int32_t position = 0;

  // The control is looked up from the window each time and never kept, so a disconnected object
  // cannot reach a control that is gone. A null result makes Count 0, and then child 0 is the only
  // valid child.
  TreeInfoCtrl* State() { return connected ? TreeInfoFromHwnd(tree) : nullptr; }
  LONG Count() {
    TreeInfoCtrl* s = State();
    return s ? s->count : 0;
  }
  // lVal has a meaning only under VT_I4, so this test must come before any reading of lVal.
  static bool IsI4(const VARIANT& v) { return v.vt == VT_I4; }
  // A valid child: VT_I4 from 0 (self) to count.
  bool Valid(const VARIANT& v) { return IsI4(v) && v.lVal >= 0 && v.lVal <= Count(); }
  // Gives an item's rectangle in screen coordinates. Self and numbers above the count fail, and so
  // does an item that is not visible, because TreeInfoItemRect returns 0 for it.
  bool ItemRect(LONG child, RECT* out) {
    TreeInfoCtrl* s = State();
    if (!s || child < 1 || child > s->count) return false;
    if (!TreeInfoItemRect(s, tree, TreeInfoSlotAt(s, child - 1), out, TREE_MEASURE)) return false;
    // The turn works in client coordinates, so it has to come before the mapping to the screen.
    if (s->vertical && s->converter) *out = TateToDeviceRect(s->converter, *out);
    // The RECT is passed as two points, its upper left and lower right corners.
    MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(out), 2);
    return true;
  }
  // Child 3 becomes list index 2. The caller makes sure that child is at least 1, since 0 would
  // send index -1.
  void SelectItem(LONG child) { SendMessageW(tree, LB_SETCURSEL, static_cast<WPARAM>(child - 1), 0); }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is always answered with the IAccessible base, because COM compares IUnknown
    // pointers to tell whether two interfaces belong to one object. The casts matter: the two
    // bases have separate method tables.
    if (iid == IID_IUnknown || iid == IID_IAccessible || iid == IID_IDispatch) *out = static_cast<IAccessible*>(this);
    else if (iid == IID_IEnumVARIANT) *out = static_cast<IEnumVARIANT*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&refs);
    // The standard object goes first, since no member may be touched after the delete. The return
    // value comes from the local n for the same reason.
    if (n == 0) {
      if (standard) standard->Release();
      delete this;
    }
    return static_cast<ULONG>(n);
  }
  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
    if (ids) *ids = 0;
    return E_NOTIMPL;
  }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    if (!connected) return RPC_E_DISCONNECTED;
    if (result) VariantInit(result);
    return E_NOTIMPL;
  }
  // IAccessible
  STDMETHODIMP get_accParent(IDispatch** out) override {
    if (out) *out = nullptr;
    if (!connected) return RPC_E_DISCONNECTED;
    // Without a standard object the parent stays null and S_FALSE says that there is none.
    return standard ? standard->get_accParent(out) : S_FALSE;
  }
  STDMETHODIMP get_accChildCount(LONG* out) override {
    if (out) *out = 0;
    if (!connected) return RPC_E_DISCONNECTED;
    if (out) *out = Count();
    return S_OK;
  }
  STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override {
    if (out) *out = nullptr;
    if (!connected) return RPC_E_DISCONNECTED;
    // Items have no object of their own. S_FALSE with a null pointer tells the client to go on
    // asking this object with the child number.
    return Valid(child) ? S_FALSE : E_INVALIDARG;
  }
  STDMETHODIMP get_accName(VARIANT child, BSTR* out) override {
    if (out) *out = nullptr;
    if (!connected) return RPC_E_DISCONNECTED;
    if (!Valid(child)) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return standard ? standard->get_accName(child, out) : S_FALSE;
    // The control is present here: with no control Count is 0, so Valid lets only child 0 through,
    // and that has returned already.
    TreeInfoCtrl* s = State();
    char buffer[4100];
    int size = sizeof buffer, units = 0;
    const char* text;
    WCHAR wide[4100];
    const WCHAR* w;
    TreeInfoGetDisplayText(s, TreeInfoSlotAt(s, child.lVal - 1), buffer, &size, &text, wide, &units, &w, nullptr);
    // A name is cut at 299 units, so a text of 1000 units is read out as its first 299.
    if (units > 299) units = 299;
    // The string is copied before the local buffers go out of scope, and the client frees the
    // copy.
    if (out) *out = SysAllocStringLen(w, static_cast<UINT>(units));
    return S_OK;
  }
  STDMETHODIMP get_accValue(VARIANT, BSTR* out) override {
    if (out) *out = nullptr;
    if (!connected) return RPC_E_DISCONNECTED;
    return DISP_E_MEMBERNOTFOUND;
  }
  STDMETHODIMP get_accDescription(VARIANT child, BSTR* out) override {
    if (out) *out = nullptr;
    if (!connected) return RPC_E_DISCONNECTED;
    return Valid(child) ? E_NOTIMPL : E_INVALIDARG;
  }
  // Items are outline entries: the role of a tree's item; the tree itself answers as
  // the system's object does.
  STDMETHODIMP get_accRole(VARIANT child, VARIANT* out) override {
    if (out) VariantInit(out);
    if (!connected) return RPC_E_DISCONNECTED;
    if (!Valid(child)) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return standard ? standard->get_accRole(child, out) : E_INVALIDARG;
    out->vt = VT_I4;
    out->lVal = ROLE_SYSTEM_OUTLINEITEM;
    return S_OK;
  }
  STDMETHODIMP get_accState(VARIANT child, VARIANT* out) override {
    if (out) VariantInit(out);
    if (!connected) return RPC_E_DISCONNECTED;
    if (!Valid(child)) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return standard ? standard->get_accState(child, out) : S_FALSE;
    TreeInfoCtrl* s = State();
    LONG state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    // Child numbers are one above display indexes: child 3 is selected when the selection is 2.
    // The selected item counts as focused only while the tree holds the keyboard focus.
    if (s->selection == child.lVal - 1) {
      state |= STATE_SYSTEM_SELECTED;
      if (GetFocus() == tree) state |= STATE_SYSTEM_FOCUSED;
    }
    out->vt = VT_I4;
    out->lVal = state;
    return S_OK;
  }
  STDMETHODIMP get_accHelp(VARIANT child, BSTR* out) override { return get_accDescription(child, out); }
  STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT, LONG*) override {
    if (file) *file = nullptr;
    if (!connected) return RPC_E_DISCONNECTED;
    return S_FALSE;
  }
  STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    if (out) *out = nullptr;
    if (!connected) return RPC_E_DISCONNECTED;
    return standard ? standard->get_accKeyboardShortcut(child, out) : S_FALSE;
  }
  STDMETHODIMP get_accFocus(VARIANT* out) override {
    if (out) VariantInit(out);
    if (!connected) return RPC_E_DISCONNECTED;
    HRESULT hr = standard ? standard->get_accFocus(out) : S_FALSE;
    // A VT_I4 answer from the standard object is narrowed to the selected item: selection 4 gives
    // child 5, and no selection gives 0, the tree itself. Other kinds of answer pass through
    // unchanged.
    if (SUCCEEDED(hr) && out && out->vt == VT_I4) {
      TreeInfoCtrl* s = State();
      out->lVal = s && s->selection >= 0 ? s->selection + 1 : 0;
    }
    return hr;
  }
  STDMETHODIMP get_accSelection(VARIANT* out) override {
    if (out) VariantInit(out);
    if (!connected) return RPC_E_DISCONNECTED;
    TreeInfoCtrl* s = State();
    // With nothing selected the variant stays empty and the call still succeeds.
    if (out && s && s->selection >= 0) {
      out->vt = VT_I4;
      out->lVal = s->selection + 1;
    }
    return S_OK;
  }
  STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* out) override {
    if (out) *out = nullptr;
    if (!connected) return RPC_E_DISCONNECTED;
    return Valid(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
  }
  STDMETHODIMP accSelect(long flags, VARIANT child) override {
    // Only taking the selection and taking the focus are supported; adding to or extending a
    // selection is refused. The upper limit of the child is tested further down, because it needs
    // the connected tree's count.
    if ((flags & ~(SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS)) || !IsI4(child) || child.lVal < 0) return E_INVALIDARG;
    if (!connected) return RPC_E_DISCONNECTED;
    if (child.lVal > Count()) return E_INVALIDARG;
    SetFocus(tree);
    // Either flag moves the selection, since the focused item of this tree is its selected one.
    // Child 0 or no flags moves the keyboard focus alone.
    if (flags && child.lVal > 0) SelectItem(child.lVal);
    return S_OK;
  }
  STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (left) *left = 0;
    if (top) *top = 0;
    if (width) *width = 0;
    if (height) *height = 0;
    if (!IsI4(child) || child.lVal < 0) return E_INVALIDARG;
    if (!connected) return RPC_E_DISCONNECTED;
    if (child.lVal > Count()) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return standard ? standard->accLocation(left, top, width, height, child) : S_FALSE;
    RECT r;
    // An item hidden in a collapsed branch ends here, with the four values still at the zeros set
    // above.
    if (!ItemRect(child.lVal, &r)) return E_INVALIDARG;
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT* out) override {
    if (out) VariantInit(out);
    if (!IsI4(start) || start.lVal < 0) return E_INVALIDARG;
    if (!connected) return RPC_E_DISCONNECTED;
    // Read once, so that the range test and the moves below use the same count.
    const LONG count = Count();
    if (start.lVal > count) return E_INVALIDARG;
    auto give = [out](LONG v) {
      out->vt = VT_I4;
      out->lVal = v;
      return S_OK;
    };
    if (start.lVal == CHILDID_SELF) {
      // An empty tree has neither a first nor a last child, so S_FALSE leaves the variant empty.
      if (direction == NAVDIR_FIRSTCHILD) return count ? give(1) : S_FALSE;
      if (direction == NAVDIR_LASTCHILD) return count ? give(count) : S_FALSE;
      return standard ? standard->accNavigate(direction, start, out) : S_FALSE;
    }
    const LONG n = start.lVal;
    // The items form one flat list in display order. With 5 items, child 5 has no next and child 1
    // no previous; sideways and child moves find nothing from an item.
    switch (direction) {
      case NAVDIR_UP:
      case NAVDIR_PREVIOUS: return n - 1 < 1 ? S_FALSE : give(n - 1);
      case NAVDIR_DOWN:
      case NAVDIR_NEXT: return n + 1 > count ? S_FALSE : give(n + 1);
      case NAVDIR_LEFT:
      case NAVDIR_RIGHT:
      case NAVDIR_FIRSTCHILD:
      case NAVDIR_LASTCHILD: return S_FALSE;
      default: return S_OK;
    }
  }
  // The item under the point by its whole row: testing the text rectangles at x = 0
  // would answer self for every point of an unscrolled tree.
  STDMETHODIMP accHitTest(long x, long y, VARIANT* out) override {
    if (out) VariantInit(out);
    if (!connected) return RPC_E_DISCONNECTED;
    RECT w;
    GetWindowRect(tree, &w);
    // The point is still in screen coordinates here, as is the window rectangle. A point outside
    // gives S_FALSE and an empty variant.
    if (x < w.left || x > w.right || y < w.top || y > w.bottom) return S_FALSE;
    POINT p = {x, y};
    ScreenToClient(tree, &p);
    TreeInfoCtrl* s = State();
    LONG found = 0;
    if (s) {
      // Item positions are logical, so in vertical writing the point is turned before it is
      // compared.
      if (s->vertical && s->converter) p = TateFromDevicePoint(s->converter, p);
      for (int64_t k = TreeInfoSlotAt(s, s->topIndex); k >= 0; k = s->items[k].next) {
        // The y and height of an item are read only after its positions have been computed.
        TreeInfoComputePositions(s, k);
        const int top = s->items[k].y - s->scrollY;
        if (top > s->clientHeight) break;
        // The lower edge belongs to the next row: a row with top 20 and height 16 takes 20 to 35.
        // Rows of height 0 never match.
        if (s->items[k].height > 0 && p.y >= top && p.y < top + s->items[k].height) {
          found = TreeInfoIndexOf(s, k) + 1;
          break;
        }
      }
    }
    out->vt = VT_I4;
    // Still 0, the tree itself, when no row holds the point.
    out->lVal = found;
    return S_OK;
  }
  STDMETHODIMP accDoDefaultAction(VARIANT child) override {
    if (!IsI4(child) || child.lVal < 0) return E_INVALIDARG;
    if (!connected) return RPC_E_DISCONNECTED;
    if (child.lVal > Count()) return E_INVALIDARG;
    // The default action selects the item as accSelect does; on the tree itself it succeeds and
    // does nothing.
    if (child.lVal > 0) {
      SetFocus(tree);
      SelectItem(child.lVal);
    }
    return S_OK;
  }
  STDMETHODIMP put_accName(VARIANT, BSTR) override { return connected ? E_NOTIMPL : RPC_E_DISCONNECTED; }
  STDMETHODIMP put_accValue(VARIANT, BSTR) override { return connected ? E_NOTIMPL : RPC_E_DISCONNECTED; }
  // IEnumVARIANT (its IUnknown is the object's; the compiler's thunks forward it)
  STDMETHODIMP Next(ULONG celt, VARIANT* array, ULONG* fetched) override {
    if (!connected) return RPC_E_DISCONNECTED;
    if (fetched) *fetched = 0;
    if (!array) return E_INVALIDARG;
    ULONG filled = 0;
    const LONG count = Count();
    // With 5 items, position 3 and celt 4, children 4 and 5 are filled in, fetched becomes 2 and
    // the result is S_FALSE.
    for (ULONG i = 0; i < celt; ++i) {
      ++position;
      if (position > count) break;
      VariantInit(&array[filled]);
      array[filled].vt = VT_I4;
      array[filled].lVal = position;
      ++filled;
    }
    if (fetched) *fetched = filled;
    return filled < celt ? S_FALSE : S_OK;
  }
  STDMETHODIMP Skip(ULONG celt) override {
    if (!connected) return RPC_E_DISCONNECTED;
    const LONG count = Count();
    position += static_cast<int32_t>(celt);
    // Position is held at the count, so a following Next finds nothing: 3 plus 4 in a tree of 5
    // ends at 5.
    if (position > count) {
      position = count;
      return S_FALSE;
    }
    return position == count ? S_FALSE : S_OK;
  }
  STDMETHODIMP Reset() override {
    if (!connected) return RPC_E_DISCONNECTED;
    position = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumVARIANT** out) override {
    if (out) *out = nullptr;
    TreeInfoAcc* copy = CreateTreeInfoAcc(tree, record);
    if (!copy) return E_OUTOFMEMORY;
    copy->position = position;
    *out = static_cast<IEnumVARIANT*>(copy);
    return S_OK;
  }
  virtual ~TreeInfoAcc() = default;
};

// The caller receives the first reference, or null when memory runs out. The object is not
// connected yet.
TreeInfoAcc* CreateTreeInfoAcc(HWND tree, TreeInfoWindow* record) {
  TreeInfoAcc* a = new (std::nothrow) TreeInfoAcc;
  if (!a) return nullptr;
  a->tree = tree;
  a->record = record;
  void* standard = nullptr;
  // A failure here is tolerated: the object still answers for the items and has fallback answers
  // for the tree itself.
  if (SUCCEEDED(LateCreateStdAccessibleObject(tree, OBJID_CLIENT, IID_IAccessible, &standard)))
    a->standard = static_cast<IAccessible*>(standard);
  return a;
}

// Zero cuts the object off from the window without freeing it; the memory lasts until the last
// client releases it. A null object is ignored.
void SetAccObjectFlag(TreeInfoAcc* object, int value) {
  if (object) object->connected = value;
}

// The object has two IUnknown bases, so the conversion must name one; this is the one
// QueryInterface gives out.
IUnknown* TreeInfoAccUnknown(TreeInfoAcc* object) { return static_cast<IAccessible*>(object); }

LRESULT TreeInfoGetObject(TreeInfoCtrl* s, HWND window, WPARAM wParam, LPARAM lParam) {
  // Object ids are negative 32-bit numbers, and lParam may arrive without its sign extended in a
  // 64-bit process, so only the low 32 bits are compared. Requests for other parts of the window
  // go to the system.
  if (static_cast<LONG>(lParam) != OBJID_CLIENT) return DefWindowProcA(window, WM_GETOBJECT, wParam, lParam);
  if (!s->accessible) {
    s->accessible = CreateTreeInfoAcc(window, TreeInfoWindowFromHwnd(window));
    if (!s->accessible) return 0;
    // Connected before the object is handed out, or the client's first call would be refused.
    SetAccObjectFlag(s->accessible, 1);
  }
  return LateLresultFromObject(IID_IAccessible, wParam, TreeInfoAccUnknown(s->accessible));
}
