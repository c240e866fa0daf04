// Drag and drop: the enumerator, data object and drop source answering as COM requires,
// the drop target taking files, text and web addresses from fake data, real drags between
// two windows of the test (text and the document file dragged out), the Internet shortcut
// of a web document and the watch over a file dragged away.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "files/DragDrop.h"
#include "files/FileDialog.h"
#include "files/tests/FileDialogTestSupport.h"
#include "platform/InternalText.h"
#include "platform/tests/Boxes.h"

namespace {

// Builds global memory blocks, puts them into data objects and gives these to the drag-and-drop
// code, either by calling the COM methods directly or through a real drag between two windows.
// FakeDropHost stands for the editor window: its callbacks record what they are handed, and its
// flags are shared with the drop code through pointers in DropHost. A drop target test follows the
// order OLE uses, DragEnter, then DragOver, then Drop or DragLeave. Blocks stored with Put belong
// to the data object, so such tests release the object and not the blocks.
CLIPFORMAT Format(const char* name) { return (CLIPFORMAT)RegisterClipboardFormatA(name); }

// Movable memory must be locked to get at its bytes. The system may round the size up, so
// GlobalSize can report more than was asked for. The caller owns the block until it is handed on.
HGLOBAL Block(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// The terminator is part of the block, since readers of CF_TEXT find the end of the text by it.
HGLOBAL AnsiBlock(const char* text) { return Block(text, strlen(text) + 1); }
HGLOBAL WideBlock(const wchar_t* text) { return Block(text, (wcslen(text) + 1) * sizeof(wchar_t)); }

// A CF_HDROP block naming one file.
HGLOBAL FileDropBlock(const wchar_t* path) {
  // Two more units than the name: one ends the name and one is the empty string that ends the
  // list. A name of 4 units gives 6 units, or 12 bytes, after the header.
  size_t units = wcslen(path) + 2;
  // The zero fill supplies both terminators, so the name is copied below without one.
  std::vector<char> bytes(sizeof(DROPFILES) + units * sizeof(wchar_t), 0);
  DROPFILES* d = reinterpret_cast<DROPFILES*>(bytes.data());
  // pFiles is the distance in bytes from the start of the block to the first name, and fWide says
  // that the names are UTF-16.
  d->pFiles = sizeof(DROPFILES);
  d->fWide = TRUE;
  memcpy(bytes.data() + sizeof(DROPFILES), path, wcslen(path) * sizeof(wchar_t));
  return Block(bytes.data(), bytes.size());
}

// The last argument of SetData is TRUE, so on success the data object owns the block and frees it.
// An index of -1 means the whole data; file contents are asked for by number.
void Put(IDataObject* data, CLIPFORMAT format, HGLOBAL block, LONG index = -1) {
  FORMATETC f = {format, nullptr, DVASPECT_CONTENT, index, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  m.tymed = TYMED_HGLOBAL;
  m.hGlobal = block;
  ASSERT_EQ(S_OK, data->SetData(&f, &m, TRUE));
}

// Copies the whole block, including terminators and any bytes added by rounding, so callers often
// compare up to the first NUL.
std::string BytesOf(HGLOBAL block) {
  const char* p = static_cast<const char*>(GlobalLock(block));
  std::string s(p, GlobalSize(block));
  GlobalUnlock(block);
  return s;
}

std::string Got(IDataObject* data, CLIPFORMAT format, LONG index = -1) {
  FORMATETC f = {format, nullptr, DVASPECT_CONTENT, index, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  if (data->GetData(&f, &m) != S_OK) return "<none>";
  std::string s = BytesOf(m.hGlobal);
  ReleaseStgMedium(&m);
  return s;
}

// --- the enumerator ---------------------------------------------------------------------------

TEST(FormatEnumerator, TwoFormatsOneAtATimeThenTheEnd) {
  FORMATETC formats[2] = {{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                          {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}};
  IEnumFORMATETC* e = NewFormatEnumerator(formats, 2);
  ASSERT_NE(nullptr, e);
  struct Step {
    HRESULT hr;
    ULONG fetched;
    CLIPFORMAT format;
  } steps[] = {{S_OK, 1, CF_UNICODETEXT}, {S_OK, 1, CF_TEXT}, {S_FALSE, 0, 0}};
  for (const Step& s : steps) {
    FORMATETC out = {};
    // Starts at a value the enumerator would not give, so the last step shows that a fetched count
    // of 0 is written at the end too.
    ULONG fetched = 99;
    EXPECT_EQ(s.hr, e->Next(1, &out, &fetched));
    EXPECT_EQ(s.fetched, fetched);
    if (s.fetched) {
      EXPECT_EQ(s.format, out.cfFormat);
    }
  }
  e->Release();
}

TEST(FormatEnumerator, SkipResetCloneAndTheCountRule) {
  FORMATETC formats[7];
  for (int i = 0; i < 7; i++) formats[i] = {(CLIPFORMAT)(CF_TEXT + i), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  IEnumFORMATETC* e = NewFormatEnumerator(formats, 7);
  ASSERT_NE(nullptr, e);
  FORMATETC out[8] = {};
  ULONG fetched = 0;
  EXPECT_EQ(S_FALSE, e->Next(8, out, &fetched));
  EXPECT_EQ(6u, fetched);                                  // a seventh entry was refused
  EXPECT_EQ(S_FALSE, e->Next(2, out, nullptr));            // no count: only one at a time
  EXPECT_EQ(S_OK, e->Reset());
  // After Reset this leaves the position at the third entry, CF_TEXT + 2, which is where the clone
  // has to start.
  EXPECT_EQ(S_OK, e->Skip(2));
  IEnumFORMATETC* clone = nullptr;
  EXPECT_EQ(E_POINTER, e->Clone(nullptr));
  ASSERT_EQ(S_OK, e->Clone(&clone));
  EXPECT_EQ(S_OK, clone->Next(1, out, nullptr));
  EXPECT_EQ(CF_TEXT + 2, out[0].cfFormat);                 // the clone starts where the original stood
  // Skipping past the end reports S_FALSE and leaves the position at the end, so the next call
  // fetches nothing.
  EXPECT_EQ(S_FALSE, e->Skip(10));
  EXPECT_EQ(S_FALSE, e->Next(1, out, &fetched));
  EXPECT_EQ(0u, fetched);
  // The clone goes on from its own position, although the original was moved to the end meanwhile.
  EXPECT_EQ(S_OK, clone->Next(1, out, nullptr));
  EXPECT_EQ(CF_TEXT + 3, out[0].cfFormat);

  IUnknown* unknown = nullptr;
  EXPECT_EQ(S_OK, e->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
  unknown->Release();
  // Starts non-null to show that a refused QueryInterface clears the out pointer.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, e->QueryInterface(IID_IDataObject, &other));
  EXPECT_EQ(nullptr, other);
  clone->Release();
  // The clone and the IUnknown reference are already released, so a result other than 0 would mean
  // a reference was lost on the way.
  EXPECT_EQ(0u, e->Release());
}

// --- the data object ------------------------------------------------------------------------------

// A release object that counts its references.
struct Counted : IUnknown {
  // Starts at 1 for the test's own reference, so the data object's share is what lies above that.
  LONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Never deletes, because the object lives on the test's stack.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(DataObject, AnswersAsComRequires) {
  IDataObject* data = NewDataObject();
  ASSERT_NE(nullptr, data);
  FORMATETC text = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  EXPECT_EQ(DV_E_FORMATETC, data->QueryGetData(&text));   // nothing stored yet
  Put(data, CF_TEXT, AnsiBlock("dragged"));

  struct Case {
    const char* what;
    FORMATETC f;
    HRESULT hr;
  } cases[] = {
      {"stored format", {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, S_OK},
      {"one storage kind in common", {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM}, S_OK},
      {"no storage kind in common", {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, DV_E_FORMATETC},
      {"another format", {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
      {"no content aspect", {CF_TEXT, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL}, DV_E_DVASPECT},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.hr, data->QueryGetData(&c.f)) << c.what;
    // GetData has to give the same answer as QueryGetData for each request.
    STGMEDIUM got = {};
    EXPECT_EQ(c.hr, data->GetData(&c.f, &got)) << c.what;
    if (c.hr == S_OK) {
      // Seven letters and the terminator make 8 bytes; the cut to 8 ignores whatever rounding
      // added to the block.
      EXPECT_EQ(std::string("dragged", 8), BytesOf(got.hGlobal).substr(0, 8)) << c.what;
      ReleaseStgMedium(&got);
    }
  }
  EXPECT_EQ(E_INVALIDARG, data->GetData(nullptr, &m));
  EXPECT_EQ(E_INVALIDARG, data->GetData(&text, nullptr));
  EXPECT_EQ(E_INVALIDARG, data->QueryGetData(nullptr));
  EXPECT_EQ(E_INVALIDARG, data->SetData(nullptr, &m, TRUE));
  EXPECT_EQ(E_NOTIMPL, data->GetDataHere(&text, &m));
  FORMATETC canonical = {};
  EXPECT_EQ(E_NOTIMPL, data->GetCanonicalFormatEtc(&text, &canonical));
  DWORD connection = 0;
  EXPECT_EQ(OLE_E_ADVISENOTSUPPORTED, data->DAdvise(&text, 0, nullptr, &connection));
  EXPECT_EQ(OLE_E_ADVISENOTSUPPORTED, data->DUnadvise(0));
  IEnumSTATDATA* advises = nullptr;
  EXPECT_EQ(OLE_E_ADVISENOTSUPPORTED, data->EnumDAdvise(&advises));

  IEnumFORMATETC* e = nullptr;
  EXPECT_EQ(E_INVALIDARG, data->EnumFormatEtc(DATADIR_GET, nullptr));
  EXPECT_EQ(E_NOTIMPL, data->EnumFormatEtc(DATADIR_SET, &e));
  ASSERT_EQ(S_OK, data->EnumFormatEtc(DATADIR_GET, &e));
  FORMATETC listed = {};
  EXPECT_EQ(S_OK, e->Next(1, &listed, nullptr));
  EXPECT_EQ(CF_TEXT, listed.cfFormat);
  e->Release();

  // Six entries at most.
  for (int i = 0; i < 5; i++) Put(data, (CLIPFORMAT)(CF_OEMTEXT + i), AnsiBlock("x"));
  HGLOBAL seventh = AnsiBlock("seventh");
  // CF_TEXT and the five formats above fill the six places. CF_DIB has the value 8, the same as
  // CF_OEMTEXT + 1, so a format already stored needs a place of its own as well.
  FORMATETC f7 = {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m7 = {};
  m7.tymed = TYMED_HGLOBAL;
  m7.hGlobal = seventh;
  EXPECT_EQ(E_OUTOFMEMORY, data->SetData(&f7, &m7, TRUE));
  // A refused SetData doesn't take the block, although release was asked for, so it is still the
  // test's to free.
  GlobalFree(seventh);
  EXPECT_EQ(0u, data->Release());
}

TEST(DataObject, ACopiedMediumSharesItsReleaseObject) {
  IDataObject* data = NewDataObject();
  Counted owner;
  HGLOBAL block = AnsiBlock("kept by the caller");
  FORMATETC f = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  m.tymed = TYMED_HGLOBAL;
  m.hGlobal = block;
  m.pUnkForRelease = &owner;
  // With FALSE the caller keeps its block, so the object stores a duplicate and adds a reference
  // to the release object: 1 becomes 2.
  ASSERT_EQ(S_OK, data->SetData(&f, &m, FALSE));   // a copy is stored
  EXPECT_EQ(2, owner.refs);
  STGMEDIUM got = {};
  ASSERT_EQ(S_OK, data->GetData(&f, &got));
  // The medium handed out is a further copy with its own reference, so the count goes to 3.
  EXPECT_EQ(3, owner.refs);
  EXPECT_NE(block, got.hGlobal);
  EXPECT_EQ(&owner, got.pUnkForRelease);
  EXPECT_EQ(0, strcmp("kept by the caller", BytesOf(got.hGlobal).c_str()));
  // For a medium with a release object this calls that object's Release, which takes the count
  // from 3 back to 2.
  ReleaseStgMedium(&got);
  EXPECT_EQ(2, owner.refs);
  data->Release();
  EXPECT_EQ(1, owner.refs);
  EXPECT_EQ(0, strcmp("kept by the caller", BytesOf(block).c_str()));   // the caller's block untouched
  GlobalFree(block);

  // A stream cannot be copied.
  IDataObject* other = NewDataObject();
  FORMATETC fs = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
  STGMEDIUM ms = {};
  ms.tymed = TYMED_ISTREAM;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &ms.pstm));
  // Only a copy is refused here: FALSE would need a second stream. The stream stays with the test,
  // which releases it below.
  EXPECT_EQ(E_OUTOFMEMORY, other->SetData(&fs, &ms, FALSE));
  ms.pstm->Release();
  other->Release();
}

TEST(DropSource, ContinuesDropsOrCancels) {
  IDropSource* s = NewDropSource();
  ASSERT_NE(nullptr, s);
  struct Case {
    BOOL escape;
    // Escape cancels even while a button is held. Without it the drag lasts as long as the left or
    // right button is down; Shift alone doesn't keep it going.
    DWORD keys;
    HRESULT hr;
  } cases[] = {
      {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL}, {FALSE, 0, DRAGDROP_S_DROP},    {FALSE, MK_SHIFT, DRAGDROP_S_DROP},
      {FALSE, MK_LBUTTON, S_OK},             {FALSE, MK_RBUTTON, S_OK},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hr, s->QueryContinueDrag(c.escape, c.keys)) << c.keys;
  EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, s->GiveFeedback(DROPEFFECT_COPY));
  EXPECT_EQ(0u, s->Release());
}

TEST(DropDecisions, TheEffectOfAKeyState) {
  const DWORD CM = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  struct Case {
    // For a right drag the allowed effects come back unchanged, since the menu decides later. For
    // a left drag the keys choose first, then whether the text is the window's own.
    int right, own;
    DWORD keys, allowed, effect;
  } cases[] = {
      {1, 0, 0, CM, CM},                                   // a right drag gets its menu
      {1, 0, MK_CONTROL, CM, CM},
      {1, 0, 0, DROPEFFECT_COPY, DROPEFFECT_COPY},
      {0, 0, 0, CM, DROPEFFECT_COPY},
      {0, 1, 0, CM, DROPEFFECT_MOVE},                      // the own selection moves
      {0, 1, MK_CONTROL, CM, DROPEFFECT_COPY},
      {0, 0, MK_SHIFT, CM, DROPEFFECT_MOVE},
      {0, 0, MK_ALT, CM, DROPEFFECT_LINK},
      {0, 0, MK_CONTROL | MK_SHIFT, CM, DROPEFFECT_COPY},
      {0, 0, 0, DROPEFFECT_MOVE, DROPEFFECT_MOVE},         // no copy allowed: as offered
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.effect, ChooseDropEffect(c.right, c.own, c.keys, c.allowed)) << c.right << c.own << " " << c.keys;
}

TEST(DropDecisions, TheDragMarginsSwitchOnceThePointerPassesTheFirstPoint) {
  struct Case {
    const char* what;
    std::vector<int> ys;
    std::vector<int> margins;
  } cases[] = {
      {"upper half", {50, 80, 50, 49, 80}, {1, 1, 1, 0, 0}},
      {"lower half", {300, 250, 300, 301, 250}, {1, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    // The state remembers the first point, so each case needs a fresh one. In the upper half, with
    // 50 first, 80 and 50 keep the result at 1, 49 passes the first point and gives 0, and 80
    // afterwards no longer brings it back.
    DragMarginState s = {};
    std::vector<int> got;
    for (int y : c.ys) got.push_back(DragMarginStep(&s, POINT{10, y}, 400));
    EXPECT_EQ(c.margins, got) << c.what;
  }
}

// --- the drop target over fake data -----------------------------------------------------------

struct FakeDropHost {
  // Its pointers lead to the fields below, so the fake must stay in place and outlive any drop
  // target made with it.
  DropHost host = {};
  HWND window = nullptr;
  uint8_t refuse = 0;
  // The drop code reads and writes these directly, so tests set them before a drag and check them
  // after it.
  int32_t tracking = 0, own = 0, away = 0, countdown = 0;
  char currentDirectory[MAX_PATH] = "";
  FileDialogDocument doc = {};
  std::string docName;
  int netEx = 0;
  // What the window was handed.
  std::vector<std::wstring> files;
  std::vector<int> filesFromOle;
  struct Text {
    // True when the drop passed a null text, which stands for the window's own selection.
    bool own;
    std::string text;
    int copy, address;
  };
  std::vector<Text> texts;
  std::vector<POINT> caret;
  std::vector<int> margins;
  int left = 0, deleted = 0, cancelled = 0, begun = 0, ended = 0, watchStarted = 0, watchStopped = 0, activated = 0;
  // When not zero, ownAfterDrop is written to the own-drag flag during a drop of the own
  // selection, as a window that moves the text itself would do.
  int onSelection = 0, ownAfterDrop = 0;
  std::vector<std::pair<int, int>> menus;
  DWORD menuAnswer = DROPEFFECT_COPY;

  // The callbacks have no captures, so each finds its fake again through the host's context
  // pointer.
  static FakeDropHost* Of(DropHost* h) { return static_cast<FakeDropHost*>(h->context); }
  explicit FakeDropHost(HWND w) : window(w) {
    host.context = this;
    // One window plays all three parts; the test for leaving a window replaces topWindow to tell
    // them apart.
    host.frame = host.topWindow = host.textWindow = w;
    host.refuseDrops = &refuse;
    host.dragTrackingMode = &tracking;
    host.ownDrag = &own;
    host.draggedAway = &away;
    host.watchCountdown = &countdown;
    host.currentDirectory = currentDirectory;
    // Until Document is called there is an editable document with an empty name.
    doc.name = "";
    doc.state = 1;
    doc.editable = 1;
    host.document = [](DropHost* h, FileDialogDocument* out) { *out = Of(h)->doc; };
    host.useNetEx = [](DropHost* h) { return Of(h)->netEx; };
    host.dropFiles = [](DropHost* h, HDROP drop, int fromOle) {
      WCHAR name[MAX_PATH] = {};
      // The index 0xFFFFFFFF asks DragQueryFileW for the number of files instead of a name.
      UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < n; i++) {
        DragQueryFileW(drop, i, name, MAX_PATH);
        Of(h)->files.push_back(name);
      }
      // One entry for each call, not for each file, so a test can see that the drop came in a
      // single call and through OLE.
      Of(h)->filesFromOle.push_back(fromOle);
    };
    host.dropText = [](DropHost* h, const char* text, uint32_t bytes, int copy, int address) {
      FakeDropHost* f = Of(h);
      // The length comes from bytes, not from a terminator, so text cut too long or too short
      // shows up in the comparison.
      f->texts.push_back({text == nullptr, text ? std::string(text, bytes) : std::string(), copy, address});
      if (!text && f->ownAfterDrop) *h->ownDrag = f->ownAfterDrop;
    };
    host.trackCaret = [](DropHost* h, POINT p) { Of(h)->caret.push_back(p); };
    host.setScrollMargins = [](DropHost* h, int drag) { Of(h)->margins.push_back(drag); };
    host.dragLeft = [](DropHost* h) { Of(h)->left++; };
    host.onOwnSelection = [](DropHost* h, POINT) { return Of(h)->onSelection; };
    host.deleteSelection = [](DropHost* h) { Of(h)->deleted++; };
    host.cancelSelection = [](DropHost* h) { Of(h)->cancelled++; };
    host.dropMenu = [](DropHost* h, int copyDefault, int offerMove) {
      Of(h)->menus.push_back({copyDefault, offerMove});
      return Of(h)->menuAnswer;
    };
    host.beginTextDrag = [](DropHost* h) { Of(h)->begun++; };
    host.endTextDrag = [](DropHost* h) { Of(h)->ended++; };
    host.startWatch = [](DropHost* h) { Of(h)->watchStarted++; };
    host.stopWatch = [](DropHost* h) { Of(h)->watchStopped++; };
    host.activate = [](DropHost* h) { Of(h)->activated++; };
  }
  // doc.name points into docName, so the name stays valid as long as the fake does. The tests use
  // mode 4 for a web document.
  void Document(const std::string& name, int mode = 0) {
    docName = name;
    doc.name = docName.c_str();
    doc.state = 0;
    doc.mode = mode;
  }
};

// Two windows for the whole suite (showing and destroying windows is slow without a
// window manager); each test revokes what it registered.
struct DropWindows : ::testing::Test {
  static HWND sourceWindow, targetWindow;
  HWND source = nullptr, target = nullptr;
  static void SetUpTestSuite() {
    // OLE must be initialised on this thread before a window can register a drop target or a drag
    // can start.
    OleInitialize(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwDragDropTest";
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&wc);
    // The windows don't overlap: the source covers x from 0 to 200, the target from 300 to 500.
    // The points near (350, 50) in the tests lie inside the target.
    sourceWindow = CreateWindowExW(0, wc.lpszClassName, L"source", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                   nullptr, wc.hInstance, nullptr);
    targetWindow = CreateWindowExW(0, wc.lpszClassName, L"target", WS_POPUP | WS_VISIBLE, 300, 0, 200, 200, nullptr,
                                   nullptr, wc.hInstance, nullptr);
    fdtest::Pump();
  }
  static void TearDownTestSuite() {
    DestroyWindow(sourceWindow);
    DestroyWindow(targetWindow);
    // Comes after both windows are destroyed and balances the OleInitialize of the set-up.
    OleUninitialize();
  }
  void SetUp() override {
    source = sourceWindow;
    target = targetWindow;
    ASSERT_TRUE(source && target);
  }
  void TearDown() override {
    // Also covers a test that an ASSERT ended early: the registered target would otherwise keep
    // pointing at a fake that is gone. Revoking a window that has no target merely returns an
    // error.
    RevokeDragDrop(target);
    RevokeDragDrop(source);
    DragAcceptFiles(target, FALSE);
  }
};
HWND DropWindows::sourceWindow = nullptr;
HWND DropWindows::targetWindow = nullptr;

// Stores the entries in the order given and passes the blocks to the object; the caller gets its
// one reference and must release it.
IDataObject* DataWith(std::vector<std::pair<CLIPFORMAT, HGLOBAL>> entries) {
  IDataObject* data = NewDataObject();
  for (auto& e : entries) Put(data, e.first, e.second);
  return data;
}

TEST_F(DropWindows, AFileDroppedIsHandedOverWithCopy) {
  FakeDropHost f(target);
  IDropTarget* t = NewDropTarget(&f.host, target);
  // NewDropTarget returns an object whose count is still 0, so the test takes the first reference
  // itself and its Release at the end gives 0. NewDataObject and NewDropSource already count one
  // for the caller.
  t->AddRef();
  IDataObject* data = DataWith({{CF_HDROP, FileDropBlock(L"C:\\folder\\dropped.txt")}});
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  EXPECT_EQ(S_OK, t->DragEnter(data, MK_LBUTTON, POINTL{350, 50}, &effect));
  EXPECT_EQ(0, f.tracking);                               // no caret for files
  // The effect goes in as what the source allows and comes back as what was chosen, so it is set
  // again before each call.
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  EXPECT_EQ(S_OK, t->Drop(data, 0, POINTL{350, 50}, &effect));
  // Files are answered with copy although move and link were allowed too, so the source has no
  // reason to delete them.
  EXPECT_EQ(DROPEFFECT_COPY, effect);
  EXPECT_EQ(std::vector<std::wstring>{L"C:\\folder\\dropped.txt"}, f.files);
  EXPECT_EQ(std::vector<int>{1}, f.filesFromOle);
  EXPECT_TRUE(f.texts.empty());
  data->Release();
  EXPECT_EQ(0u, t->Release());
}

TEST_F(DropWindows, TextFromAnotherProgramFollowsTheCaretAndIsInserted) {
  const wchar_t* sample = L"drop \u3042";
  char expected[64];
  *WideToInternal(expected, sample, (int)wcslen(sample)) = 0;
  struct Case {
    const char* what;
    DWORD dropKeys;
    DWORD allowed;
    DWORD effect;
    int copy;
  } cases[] = {
      {"plain drop copies", 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY, 1},
      {"Shift moves", MK_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE, 0},
  };
  for (const Case& c : cases) {
    FakeDropHost f(target);
    IDropTarget* t = NewDropTarget(&f.host, target);
    t->AddRef();
    // The two formats hold different texts, so the result shows that the Unicode one is taken when
    // both are offered.
    IDataObject* data = DataWith({{CF_UNICODETEXT, WideBlock(sample)}, {CF_TEXT, AnsiBlock("ansi")}});
    DWORD effect = c.allowed;
    ASSERT_EQ(S_OK, t->DragEnter(data, MK_LBUTTON, POINTL{350, 50}, &effect)) << c.what;
    EXPECT_EQ(4, f.tracking) << c.what;
    effect = c.allowed;
    EXPECT_EQ(S_OK, t->DragOver(MK_LBUTTON | c.dropKeys, POINTL{360, 60}, &effect));
    EXPECT_EQ(c.effect, effect) << c.what;
    // Entering and one DragOver move the caret once in all, to the point given to DragOver.
    ASSERT_EQ(1u, f.caret.size());
    EXPECT_EQ(360, f.caret[0].x);
    // The margins are set for the drag and put back by the time the call returns, so nothing stays
    // changed between calls.
    EXPECT_EQ((std::vector<int>{1, 0}), f.margins) << c.what;
    effect = c.allowed;
    EXPECT_EQ(S_OK, t->Drop(data, c.dropKeys, POINTL{360, 60}, &effect));
    EXPECT_EQ(c.effect, effect) << c.what;
    // Tracking has to end with the drop, or the window would go on treating the caret as part of a
    // drag.
    EXPECT_EQ(0, f.tracking);
    ASSERT_EQ(1u, f.texts.size()) << c.what;
    EXPECT_EQ(expected, f.texts[0].text) << c.what;
    EXPECT_EQ(c.copy, f.texts[0].copy) << c.what;
    EXPECT_EQ(0, f.texts[0].address);
    data->Release();
    t->Release();
  }
}

TEST_F(DropWindows, ARightButtonDragAsksWithTheMenu) {
  const DWORD CM = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  struct Case {
    const char* what;
    int own, onSelection;
    DWORD keys, allowed, answer, effect;
    // An empty list means that the menu must not appear at all, as when the own selection is
    // dropped onto itself; the answer in that row is then never used.
    std::vector<std::pair<int, int>> menus;   // (copy default, move offered)
    int texts;
  } cases[] = {
      {"copy is the default", 0, 0, 0, CM, DROPEFFECT_COPY, DROPEFFECT_COPY, {{1, 1}}, 1},
      {"Shift makes move the default", 0, 0, MK_SHIFT, CM, DROPEFFECT_MOVE, DROPEFFECT_MOVE, {{0, 1}}, 1},
      {"move only when allowed", 0, 0, 0, DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY, {{1, 0}}, 1},
      {"Cancel inserts nothing", 0, 0, 0, CM, DROPEFFECT_NONE, DROPEFFECT_NONE, {{1, 1}}, 0},
      {"own selection onto itself", 1, 1, 0, CM, DROPEFFECT_COPY, DROPEFFECT_NONE, {}, 0},
      {"own selection elsewhere, Control copies", 1, 0, MK_CONTROL, CM, DROPEFFECT_COPY, DROPEFFECT_COPY, {{1, 1}}, 1},
  };
  for (const Case& c : cases) {
    FakeDropHost f(target);
    f.own = c.own;
    f.onSelection = c.onSelection;
    f.menuAnswer = c.answer;
    IDropTarget* t = NewDropTarget(&f.host, target);
    t->AddRef();
    IDataObject* data = DataWith({{CF_UNICODETEXT, WideBlock(L"text")}});
    DWORD effect = c.allowed;
    // The right button is seen here only. By the time of the drop it is up and missing from the
    // keys, so the target has to remember it from DragEnter.
    ASSERT_EQ(S_OK, t->DragEnter(data, MK_RBUTTON, POINTL{350, 50}, &effect));
    effect = c.allowed;
    EXPECT_EQ(S_OK, t->Drop(data, c.keys, POINTL{350, 50}, &effect));
    EXPECT_EQ(c.effect, effect) << c.what;
    EXPECT_EQ(c.menus, f.menus) << c.what;
    ASSERT_EQ((size_t)c.texts, f.texts.size()) << c.what;
    if (c.texts) {
      // The own selection is handed over as a null text, even though the data object holds the
      // words as well.
      EXPECT_EQ(c.own != 0, f.texts[0].own) << c.what;
      EXPECT_EQ(c.effect == DROPEFFECT_COPY, f.texts[0].copy != 0) << c.what;
    }
    data->Release();
    t->Release();
  }
}

TEST_F(DropWindows, AWebAddressOpensUnlessAModifierMakesItText) {
  CLIPFORMAT url = Format("UniformResourceLocator");
  struct Case {
    const char* what;
    int netEx;
    DWORD keys;
    // Over the window an address moves no caret, but with Shift it counts as text and the caret
    // follows. When the add-in takes addresses, tracking stays 0 from the start.
    int tracking, caretMoves, address, copy;
  } cases[] = {
      {"address at the caret", 0, 0, 4, 0, 1, 1},
      {"Shift: plain text that moves", 0, MK_SHIFT, 4, 1, 0, 0},
      {"the network add-in takes it: no caret", 1, 0, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    FakeDropHost f(target);
    f.netEx = c.netEx;
    IDropTarget* t = NewDropTarget(&f.host, target);
    t->AddRef();
    // Both formats hold the same characters, so the address flag, not the text, tells which way
    // the drop was treated.
    IDataObject* data = DataWith({{url, AnsiBlock("https://example.com/page")}, {CF_TEXT, AnsiBlock("https://example.com/page")}});
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    ASSERT_EQ(S_OK, t->DragEnter(data, MK_LBUTTON, POINTL{350, 50}, &effect));
    EXPECT_EQ(c.tracking, f.tracking) << c.what;
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    t->DragOver(MK_LBUTTON | c.keys, POINTL{351, 51}, &effect);
    EXPECT_EQ((size_t)c.caretMoves, f.caret.size()) << c.what;
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(S_OK, t->Drop(data, c.keys, POINTL{351, 51}, &effect));
    ASSERT_EQ(1u, f.texts.size()) << c.what;
    EXPECT_EQ("https://example.com/page", f.texts[0].text) << c.what;
    EXPECT_EQ(c.address, f.texts[0].address) << c.what;
    EXPECT_EQ(c.copy, f.texts[0].copy) << c.what;
    data->Release();
    t->Release();
  }
}

TEST_F(DropWindows, RefusedDrops) {
  CLIPFORMAT privateFormat = Format("TarnwickTestPrivate");
  struct Case {
    const char* what;
    int editable;
    uint8_t refuse;
    bool disabled;
    CLIPFORMAT format;
  } cases[] = {
      {"text into a read-only document", 0, 0, false, CF_UNICODETEXT},
      {"the window refuses drops", 1, 1, false, CF_HDROP},
      {"the window is disabled", 1, 0, true, CF_HDROP},
      {"nothing usable", 1, 0, false, privateFormat},
  };
  for (const Case& c : cases) {
    FakeDropHost f(target);
    f.doc.editable = c.editable;
    f.refuse = c.refuse;
    // The window belongs to the whole suite, so it is enabled again at the end of each round.
    EnableWindow(target, !c.disabled);
    IDropTarget* t = NewDropTarget(&f.host, target);
    t->AddRef();
    HGLOBAL block = c.format == CF_HDROP ? FileDropBlock(L"C:\\x.txt") : WideBlock(L"text");
    IDataObject* data = DataWith({{c.format, block}});
    DWORD effect = DROPEFFECT_COPY;
    // A refusal has to clear the effect as well as return an error; effect went in as copy.
    EXPECT_EQ(E_UNEXPECTED, t->DragEnter(data, MK_LBUTTON, POINTL{350, 50}, &effect)) << c.what;
    EXPECT_EQ(DROPEFFECT_NONE, effect) << c.what;
    EXPECT_EQ(0, f.tracking);
    // A drop that arrives although the entry was refused is answered with S_OK and no effect, and
    // nothing is inserted.
    if (c.format == privateFormat) {
      effect = DROPEFFECT_COPY;
      EXPECT_EQ(S_OK, t->Drop(data, 0, POINTL{350, 50}, &effect));
      EXPECT_EQ(DROPEFFECT_NONE, effect);
    }
    EnableWindow(target, TRUE);
    data->Release();
    t->Release();
  }
}

TEST_F(DropWindows, LeavingWhileAnotherWindowIsInFrontHidesTheCaret) {
  FakeDropHost f(target);
  IDropTarget* t = NewDropTarget(&f.host, target);
  t->AddRef();
  IDataObject* data = DataWith({{CF_UNICODETEXT, WideBlock(L"text")}});
  struct Case {
    HWND top;
    int left;
  } cases[] = {{GetForegroundWindow(), 0}, {source == GetForegroundWindow() ? target : source, 1}};
  for (const Case& c : cases) {
    f.left = 0;
    f.host.topWindow = c.top;
    DWORD effect = DROPEFFECT_COPY;
    t->DragEnter(data, MK_LBUTTON, POINTL{350, 50}, &effect);
    EXPECT_EQ(S_OK, t->DragLeave());
    EXPECT_EQ(0, f.tracking);
    EXPECT_EQ(c.left, f.left);
  }
  data->Release();
  t->Release();
}

TEST_F(DropWindows, RegisteringSwitchesBetweenFileDropsAndTheDropTarget) {
  FakeDropHost f(target);
  // The result tells whether anything changed: 1 for a switch, 0 when the window is already in the
  // state asked for. The probe in the loop below relies on this.
  EXPECT_EQ(1, RegisterDropTarget(&f.host, target, 1));
  EXPECT_EQ(0, RegisterDropTarget(&f.host, target, 1));    // already registered
  EXPECT_EQ(1, RegisterDropTarget(&f.host, target, 0));
  EXPECT_EQ(0, RegisterDropTarget(&f.host, target, 0));
  // Mode 1 sets the accept-files style, mode 2 registers the drop target and mode 0 does neither.
  // The order goes both ways between 1 and 2, since each must undo the other.
  struct Case {
    int mode;
    bool acceptsFiles, registered;
  } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}, {2, false, true}, {1, true, false}};
  for (const Case& c : cases) {
    SetFileDropMode(&f.host, target, c.mode);
    EXPECT_EQ(c.acceptsFiles, (GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0) << c.mode;
    // Unregistering is the probe: it returns 1 only if a target was there. The next line puts the
    // target back so that the following mode starts from the true state.
    EXPECT_EQ(c.registered, RegisterDropTarget(&f.host, target, 0) == 1) << c.mode;
    if (c.registered) RegisterDropTarget(&f.host, target, 1);
  }
}

// --- real drags between the two windows ----------------------------------------------------------
// No button is down, so the drag drops at once where the cursor stands.

void CursorOn(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  fdtest::Pump();
}

TEST_F(DropWindows, SelectedTextDraggedIntoAnotherWindowIsCopiedThere) {
  // Two fakes with separate own-drag flags, so the receiving side sees text from elsewhere and
  // chooses copy rather than move.
  FakeDropHost from(source), into(target);
  ASSERT_EQ(1, RegisterDropTarget(&into.host, target, 1));
  CursorOn(target);
  // If another window lay over the target, the drag would drop there and the failures below would
  // mislead.
  ASSERT_EQ(target, WindowFromPoint([] { POINT p; GetCursorPos(&p); return p; }()));
  EXPECT_EQ(1, DragOutText(&from.host, AnsiBlock("moved text"), WideBlock(L"moved text"), 0));
  ASSERT_EQ(1u, into.texts.size());
  EXPECT_EQ("moved text", into.texts[0].text);
  EXPECT_EQ(1, into.texts[0].copy);
  EXPECT_EQ(0, from.deleted);                            // copied, so the selection stays
  EXPECT_EQ(1, from.begun);
  EXPECT_EQ(1, from.ended);
  // The flag is set for the length of the drag and must be clear again, or the next foreign drop
  // would be taken for the own selection.
  EXPECT_EQ(0, from.own);
}

TEST_F(DropWindows, TheOwnSelectionDroppedInItsWindowMoves) {
  struct Case {
    const char* what;
    int ownAfterDrop, editable;
    int deleted, cancelled;
  } cases[] = {
      {"the drop left the moving to the drag", 0, 1, 1, 0},
      {"the drop moved it already", 2, 1, 0, 0},
      {"read-only: the selection is cancelled", 2, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // One fake is source and target at once, so the flag set by the drag is seen by the drop,
    // which then prefers a move.
    FakeDropHost f(target);
    f.ownAfterDrop = c.ownAfterDrop;
    f.doc.editable = c.editable;
    ASSERT_EQ(1, RegisterDropTarget(&f.host, target, 1));
    CursorOn(target);
    EXPECT_EQ(1, DragOutText(&f.host, nullptr, WideBlock(L"mine"), 0)) << c.what;
    if (c.editable) {
      ASSERT_EQ(1u, f.texts.size()) << c.what;
      EXPECT_TRUE(f.texts[0].own) << c.what;
      EXPECT_EQ(0, f.texts[0].copy) << c.what;
    }
    // With the flag left as it was, the drag deletes the selection after the move. A flag of 2
    // says the drop has moved the text already, and deleting again would lose it.
    EXPECT_EQ(c.deleted, f.deleted) << c.what;
    EXPECT_EQ(c.cancelled, f.cancelled) << c.what;
    EXPECT_EQ(0, f.own);
    // The next round makes a new fake, so the target that points to this one has to go first.
    RegisterDropTarget(&f.host, target, 0);
  }
}

TEST_F(DropWindows, TheDocumentFileDraggedOutIsWatched) {
  fdtest::ScratchFolder scratch("twfd_drag");
  std::string path = scratch.File("dragged.txt");
  FakeDropHost from(source), into(target);
  from.Document(path);
  strcpy(from.currentDirectory, scratch.path.c_str());
  ASSERT_EQ(1, RegisterDropTarget(&into.host, target, 1));
  CursorOn(target);
  EXPECT_EQ(1, DragOutFile(&from.host));
  ASSERT_EQ(1u, into.files.size());
  WCHAR wide[MAX_PATH];
  // The document's name is in the ANSI code page, while the dropped name arrives as UTF-16; the
  // comparison ignores case.
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  EXPECT_EQ(0, lstrcmpiW(wide, into.files[0].c_str())) << path;
  // Having handed out its file, the source side sets the flag and the countdown of 30 and starts
  // the watch once.
  EXPECT_EQ(1, from.away);
  EXPECT_EQ(30, from.countdown);
  EXPECT_EQ(1, from.watchStarted);
}

TEST_F(DropWindows, AWebDocumentDraggedOutGivesItsAddress) {
  FakeDropHost from(source), into(target);
  from.Document("https://example.com/a", 4);
  ASSERT_EQ(1, RegisterDropTarget(&into.host, target, 1));
  CursorOn(target);
  EXPECT_EQ(1, DragOutFile(&from.host));
  ASSERT_EQ(1u, into.texts.size());
  EXPECT_EQ("https://example.com/a", into.texts[0].text);
  EXPECT_EQ(1, into.texts[0].address);
  EXPECT_EQ(0, from.away);                               // nothing to watch
}

TEST(Shortcut, TheInternetShortcutOfAWebAddress) {
  const char* address = "https://example.com/index.html";
  IDataObject* data = NewShortcutDataObject(address, "newshortcut.url");
  ASSERT_NE(nullptr, data);
  std::string group = Got(data, Format("FileGroupDescriptor"));
  ASSERT_GE(group.size(), sizeof(FILEGROUPDESCRIPTORA));
  const FILEGROUPDESCRIPTORA* g = reinterpret_cast<const FILEGROUPDESCRIPTORA*>(group.data());
  EXPECT_EQ(1u, g->cItems);
  EXPECT_EQ((DWORD)(FD_LINKUI | FD_FILESIZE), g->fgd[0].dwFlags);
  // The address stands twice in the file, and the fixed text around it is 47 bytes long. With 30
  // characters that makes 2 * 30 + 47 = 107, without a terminator.
  EXPECT_EQ(2 * strlen(address) + 47, g->fgd[0].nFileSizeLow);
  EXPECT_STREQ("newshortcut.url", g->fgd[0].cFileName);
  // File contents are asked for by the index of the file in the descriptor, so 0 is the first and
  // only one.
  std::string contents = Got(data, Format("FileContents"), 0);
  EXPECT_STREQ(
      "[DEFAULT]\r\nBASEURL=https://example.com/index.html\r\n[InternetShortcut]\r\nURL=https://example.com/index.html\r\n",
      contents.c_str());
  EXPECT_EQ(std::string(address) + '\0', Got(data, CF_TEXT));
  EXPECT_EQ(std::string(address) + '\0', Got(data, Format("UniformResourceLocator")));
  data->Release();
}

TEST(Shortcut, TheFileNameOfAShortcut) {
  // The title with its ending would fit the 600-byte buffer below, so the fallback name comes from
  // a limit of the function's own. A title that is too long is replaced, not cut.
  std::string longTitle(300, 'a');
  struct Case {
    int mode, showsPage;
    const char* title;
    const char* name;
  } cases[] = {
      {4, 1, "Front page", "Front page.url"},
      {4, 1, "a:b*c", "a_b_c.url"},
      {4, 0, "Front page", "newshortcut.url"},           // the source is shown
      {0, 1, "Front page", "newshortcut.url"},           // not a web document
      {4, 1, "", "newshortcut.url"},
      {4, 1, longTitle.c_str(), "newshortcut.url"},
  };
  for (const Case& c : cases) {
    FileDialogDocument doc = {};
    doc.mode = c.mode;
    doc.showsPage = c.showsPage;
    doc.pageTitle = c.title;
    char name[600];
    // Characters that a file name can't hold become underscores one by one, so a:b*c gives a_b_c.
    // The page title is used only for a web document that shows its page.
    ShortcutFileName(&doc, name, sizeof name);
    EXPECT_STREQ(c.name, name) << c.title;
  }
}

// --- the watch ---------------------------------------------------------------------------------

TEST_F(DropWindows, AFileThatWasDraggedAwayOffersToQuit) {
  fdtest::ScratchFolder scratch("twfd_watch");
  struct Case {
    const char* what;
    bool removed;
    const char* name;
    int answer;
    int asked, quit;
  } cases[] = {
      {"still there", false, "kept.txt", IDYES, 0, 0},
      {"removed, Yes quits", true, "gone.txt", IDYES, 1, 1},
      {"removed, No stays", true, "gone.txt", IDNO, 1, 0},
      {"a web document is not watched", false, nullptr, IDYES, 0, 0},
  };
  for (const Case& c : cases) {
    BoxAnswers boxes(c.answer);
    FakeDropHost f(source);
    if (c.name) {
      std::string path = scratch.File(c.name);
      if (c.removed) DeleteFileA(path.c_str());
      f.Document(c.name);                            // relative to the remembered directory
    } else {
      f.Document("https://example.com/gone.txt", 4);
    }
    strcpy(f.currentDirectory, scratch.path.c_str());
    // The state a drag leaves behind; the check is called directly here instead of waiting for the
    // timer.
    f.away = 1;
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    // The name is relative, so the file has to be looked for in the remembered directory; the
    // process's own directory must be the same afterwards.
    WatchFileRemoved(&f.host);
    char after[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(before, after) << c.what;
    EXPECT_EQ(static_cast<size_t>(c.asked), boxes.Count()) << c.what;
    EXPECT_EQ(c.asked, f.watchStopped) << c.what;
    EXPECT_EQ(c.asked, f.activated) << c.what;
    // Once the question has been asked the flag is cleared, whatever the answer, so it isn't asked
    // again. A file still there leaves the flag set.
    EXPECT_EQ(c.asked ? 0 : 1, f.away) << c.what;
    MSG m;
    int quit = 0;
    // Quitting is posted to the window as a command, not carried out in the call. Taking the
    // messages out of the queue also keeps one round's command from being counted in the next.
    while (PeekMessageW(&m, source, WM_COMMAND, WM_COMMAND, PM_REMOVE))
      if (m.wParam == 133) quit++;
    EXPECT_EQ(c.quit, quit) << c.what;
  }
}

}  // namespace
