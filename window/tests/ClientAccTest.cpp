// The text window's accessibility object, driven through its methods: the rows as
// children with their names, states and neighbours, the enumerator, and what a client
// that outlives the window gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/EditorInstance.h"
#include "platform/CheckedAlloc.h"
#include "text/TextStore.h"
#include "window/ClientAcc.h"
#include "app/tests/LocalInstance.h"

namespace {

// Rows start 16 units apart but report a height of 14, so a row's place and the span that maps
// back to it by y differ: a y in the two-unit gap still divides to the row above.
constexpr int kRowPitch = 16;

// A document of given rows and a caret, read through the host.
struct FakeDocument {
  std::vector<std::wstring> rows;
  // Zero-based, and -1 stands for no caret row, which is why it is wider and signed while row
  // numbers are uint32_t.
  int64_t caret = 0;
  // Stays -1 until moveCaretTo is called, so a test can tell "never asked" from a move to row 0.
  int64_t movedTo = -1;
};

// The callbacks below capture nothing, so the context pointer is their one way to the document. It
// must be set before any of them runs.
FakeDocument* Doc(AccHost* host) { return static_cast<FakeDocument*>(host->context); }

void FillHost(AccHost* host, FakeDocument* doc) {
  host->context = doc;
  host->rowCount = [](AccHost* h) { return static_cast<uint32_t>(Doc(h)->rows.size()); };
  host->rowText = [](AccHost* h, uint32_t row, WCHAR* out, int capacity) {
    const std::wstring& text = Doc(h)->rows[row];
    // Copies at most capacity characters and returns the number copied. No terminator is written,
    // so a caller has to rely on the count.
    int n = static_cast<int>(text.size()) < capacity ? static_cast<int>(text.size()) : capacity;
    memcpy(out, text.data(), n * sizeof(WCHAR));
    return n;
  };
  host->caretRow = [](AccHost* h) { return Doc(h)->caret; };
  host->rowPlace = [](AccHost*, uint32_t row, int* top, int* height) {
    *top = static_cast<int>(row) * kRowPitch;
    *height = kRowPitch - 2;
  };
  host->rowAtY = [](AccHost* h, int y) -> int64_t {
    // With four rows, y = 19 gives row 1, while y = 160 gives row 10, which is past the end and
    // comes back as -1.
    int64_t row = y / kRowPitch;
    return row < static_cast<int64_t>(Doc(h)->rows.size()) ? row : -1;
  };
  // Records the request without touching caret, so asking for a move does not change the selection
  // these tests read.
  host->moveCaretTo = [](AccHost* h, uint32_t row) { Doc(h)->movedTo = row; };
}

// Ids are one more than the host's row numbers: row 0 is child 1, and id 0 means the whole object.
VARIANT Child(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// Each test gets a real window and an object already connected to a four-row document. The
// document is a member of the fixture, so the host's pointer to it stays good through TearDown.
class ClientAccTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    // The empty row must still count as a child, and the non-ASCII row checks that names survive
    // as wide characters.
    doc_.rows = {L"first row", L"", L"三行目", L"last"};
    // On the heap because the record can outlive the window's hold on the object; the last
    // reference frees it, so TearDown does not.
    owner_ = static_cast<ClientAccOwner*>(TW_ALLOC(LPTR, sizeof(ClientAccOwner)));
    FillHost(&owner_->host, &doc_);
    owner_->holders = 1;
    acc_ = CreateClientAcc(window_, owner_);
    ASSERT_NE(acc_, nullptr) << "no standard accessible object for the window";
    SetClientAccConnected(acc_, 1);
    // Borrowed from acc_, with no reference taken here, so a test that releases acc_ first needs
    // its own AddRef to go on using it.
    object_ = ClientAccInterface(acc_);
  }
  void TearDown() override {
    // Null when SetUp stopped early or when a test has already released the object, which prevents
    // a second release.
    if (acc_) ReleaseClientAcc(acc_);
    DestroyWindow(window_);
  }
  HWND window_ = nullptr;
  FakeDocument doc_;
  ClientAccOwner* owner_ = nullptr;
  ClientAcc* acc_ = nullptr;
  IAccessible* object_ = nullptr;
};

TEST_F(ClientAccTest, EachRowIsAChildNamedByItsText) {
  LONG count = -1;
  ASSERT_EQ(object_->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 4);
  // An empty row succeeds with an allocated string of length zero, whereas an id outside 1 to 4
  // fails and leaves the pointer null.
  struct Case {
    LONG id;
    HRESULT name;
    const wchar_t* text;
  } cases[] = {{1, S_OK, L"first row"}, {2, S_OK, L""}, {3, S_OK, L"三行目"}, {4, S_OK, L"last"},
               {5, E_INVALIDARG, nullptr}, {-1, E_INVALIDARG, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BSTR name = nullptr;
    EXPECT_EQ(object_->get_accName(Child(c.id), &name), c.name);
    if (c.text) {
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(std::wstring(name, SysStringLen(name)), c.text);
      SysFreeString(name);
    } else {
      EXPECT_EQ(name, nullptr);
    }
  }
}

TEST_F(ClientAccTest, RoleValueAndChildObjectsPerRow) {
  for (LONG id = 0; id <= 4; ++id) {
    SCOPED_TRACE(id);
    VARIANT role;
    // A type the call would not produce, so finding VT_EMPTY afterwards proves the output was
    // written even though the call failed.
    role.vt = VT_BOOL;
    EXPECT_EQ(object_->get_accRole(Child(id), &role), E_INVALIDARG);
    EXPECT_EQ(role.vt, VT_EMPTY);
    // A marker that is never dereferenced; the call has to replace it with null.
    BSTR value = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(object_->get_accValue(Child(id), &value), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(value, nullptr);
    IDispatch* child = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(object_->get_accChild(Child(id), &child), S_FALSE);
    EXPECT_EQ(child, nullptr);
    BSTR text = nullptr;
    EXPECT_EQ(object_->get_accDefaultAction(Child(id), &text), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(object_->get_accDescription(Child(id), &text), E_NOTIMPL);
    EXPECT_EQ(object_->get_accHelp(Child(id), &text), E_NOTIMPL);
  }
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  IDispatch* child = nullptr;
  EXPECT_EQ(object_->get_accChild(text, &child), E_INVALIDARG);
}

TEST_F(ClientAccTest, TheCaretRowIsSelectedAndFocusedWithTheFocus) {
  doc_.caret = 2;
  SetForegroundWindow(window_);
  SetFocus(window_);
  // The states below depend on keyboard focus, so the test stops here if the window could not get
  // it.
  ASSERT_EQ(GetFocus(), window_);
  struct Case {
    LONG id;
    // Row 2 is child 3, the one whose state gains 6. Once focus is dropped it keeps 2 and loses 4,
    // so 2 follows the caret and 4 follows the focus.
    LONG state;
  } focused[] = {{1, 0x300000}, {3, 0x300006}, {4, 0x300000}};
  for (const Case& c : focused) {
    VARIANT state;
    ASSERT_EQ(object_->get_accState(Child(c.id), &state), S_OK);
    EXPECT_EQ(state.lVal, c.state) << c.id;
  }
  SetFocus(nullptr);
  VARIANT state;
  ASSERT_EQ(object_->get_accState(Child(3), &state), S_OK);
  EXPECT_EQ(state.lVal, 0x300002);
  VARIANT selection;
  ASSERT_EQ(object_->get_accSelection(&selection), S_OK);
  EXPECT_EQ(selection.vt, VT_I4);
  EXPECT_EQ(selection.lVal, 3);
  // Having no caret row is not an error: the call succeeds with an empty selection.
  doc_.caret = -1;
  ASSERT_EQ(object_->get_accSelection(&selection), S_OK);
  EXPECT_EQ(selection.vt, VT_EMPTY);
}

TEST_F(ClientAccTest, NavigationBetweenRows) {
  // Start 0 is the container, the only start from which first and last child lead anywhere. A
  // known direction with no neighbour gives S_FALSE, an unknown one S_OK with an empty result, and
  // a bad start is an error. The end column is read only for VT_I4.
  struct Case {
    const char* name;
    LONG start, direction;
    HRESULT result;
    VARTYPE type;
    LONG end;
  } cases[] = {
      {"first child", 0, NAVDIR_FIRSTCHILD, S_OK, VT_I4, 1},
      {"last child", 0, NAVDIR_LASTCHILD, S_OK, VT_I4, 4},
      {"first child of a row", 2, NAVDIR_FIRSTCHILD, S_FALSE, VT_EMPTY, 0},
      {"down", 2, NAVDIR_DOWN, S_OK, VT_I4, 3},
      {"next", 3, NAVDIR_NEXT, S_OK, VT_I4, 4},
      {"next after the last", 4, NAVDIR_NEXT, S_FALSE, VT_EMPTY, 0},
      {"up", 2, NAVDIR_UP, S_OK, VT_I4, 1},
      {"previous before the first", 1, NAVDIR_PREVIOUS, S_FALSE, VT_EMPTY, 0},
      {"left", 2, NAVDIR_LEFT, S_FALSE, VT_EMPTY, 0},
      {"right", 2, NAVDIR_RIGHT, S_FALSE, VT_EMPTY, 0},
      {"another direction", 2, 99, S_OK, VT_EMPTY, 0},
      {"from beyond the rows", 5, NAVDIR_NEXT, E_INVALIDARG, VT_EMPTY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT end;
    end.vt = VT_BOOL;
    EXPECT_EQ(object_->accNavigate(c.direction, Child(c.start), &end), c.result);
    EXPECT_EQ(end.vt, c.type);
    if (c.type == VT_I4) {
      EXPECT_EQ(end.lVal, c.end);
    }
  }
}

TEST_F(ClientAccTest, SelectingARowMovesTheCaretThere) {
  EXPECT_EQ(object_->accSelect(4, Child(2)), E_INVALIDARG);
  EXPECT_EQ(object_->accSelect(SELFLAG_TAKESELECTION, Child(9)), E_INVALIDARG);
  // Neither refused call, one for its flag and one for its id, may reach the host.
  EXPECT_EQ(doc_.movedTo, -1);
  EXPECT_EQ(object_->accSelect(SELFLAG_TAKESELECTION, Child(3)), S_OK);
  EXPECT_EQ(doc_.movedTo, 2);
  EXPECT_EQ(object_->accDoDefaultAction(Child(1)), S_OK);
  EXPECT_EQ(doc_.movedTo, 0);
  // Cleared because the previous action left 0 here; the default action on the container succeeds
  // without moving the caret.
  doc_.movedTo = -1;
  EXPECT_EQ(object_->accDoDefaultAction(Child(0)), S_OK);
  EXPECT_EQ(doc_.movedTo, -1);
}

TEST_F(ClientAccTest, RowLocationsAndHitTests) {
  POINT origin = {0, 0};
  ClientToScreen(window_, &origin);
  RECT client;
  GetClientRect(window_, &client);
  LONG left, top, width, height;
  ASSERT_EQ(object_->accLocation(&left, &top, &width, &height, Child(3)), S_OK);
  EXPECT_EQ(left, origin.x);
  EXPECT_EQ(width, client.right);
  // Child 3 is row 2, so its top lies 32 below the client origin, in screen coordinates.
  EXPECT_EQ(top, origin.y + 2 * kRowPitch);
  EXPECT_EQ(height, kRowPitch - 2);
  EXPECT_EQ(object_->accLocation(nullptr, &top, &width, &height, Child(3)), E_INVALIDARG);
  // The points are client offsets. 16 + 3 = 19 falls in row 1, hence child 2; 160 is below the
  // four rows but inside the 300-high window, so it hits the container, id 0.
  struct Case {
    const char* name;
    int x, y;
    HRESULT result;
    VARTYPE type;
    LONG child;
  } cases[] = {
      {"on row 2", 10, kRowPitch + 3, S_OK, VT_I4, 2},
      {"below the rows", 10, 10 * kRowPitch, S_OK, VT_I4, 0},
      {"outside the window", -500, -500, S_FALSE, VT_EMPTY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT hit;
    EXPECT_EQ(object_->accHitTest(origin.x + c.x, origin.y + c.y, &hit), c.result);
    EXPECT_EQ(hit.vt, c.type);
    if (c.type == VT_I4) {
      EXPECT_EQ(hit.lVal, c.child);
    }
  }
}

TEST_F(ClientAccTest, TheEnumeratorWalksTheRows) {
  IEnumVARIANT* rows = nullptr;
  ASSERT_EQ(object_->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&rows)), S_OK);
  VARIANT got[3];
  ULONG fetched = 0;
  EXPECT_EQ(rows->Next(3, got, &fetched), S_OK);
  EXPECT_EQ(fetched, 3u);
  EXPECT_EQ(got[0].lVal, 1);
  EXPECT_EQ(got[2].lVal, 3);
  IEnumVARIANT* copy = nullptr;
  // Cloned after three rows were fetched, so both enumerators have just row 4 left and then
  // advance separately.
  ASSERT_EQ(rows->Clone(&copy), S_OK);
  EXPECT_EQ(rows->Next(3, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(got[0].lVal, 4);
  // This slot held 2 after the first fetch, so a short fetch must also clear the entries it does
  // not fill.
  EXPECT_EQ(got[1].vt, VT_EMPTY);
  EXPECT_EQ(copy->Next(1, got, &fetched), S_OK) << "the clone goes on from where it was made";
  EXPECT_EQ(got[0].lVal, 4);
  EXPECT_EQ(rows->Next(1, nullptr, &fetched), E_INVALIDARG);
  // S_FALSE is expected as soon as a skip reaches the end: 0 + 4 uses up all four rows, as 2 + 5
  // would overrun them. Skipping nothing is S_OK.
  struct SkipCase {
    ULONG from, by;
    HRESULT result;
  } skips[] = {{0, 2, S_OK}, {0, 4, S_FALSE}, {2, 5, S_FALSE}, {0, 0, S_OK}};
  for (const SkipCase& c : skips) {
    rows->Reset();
    if (c.from) rows->Skip(c.from);
    EXPECT_EQ(rows->Skip(c.by), c.result) << c.from << "+" << c.by;
  }
  rows->Reset();
  EXPECT_EQ(rows->Next(1, got, &fetched), S_OK);
  EXPECT_EQ(got[0].lVal, 1);
  copy->Release();
  rows->Release();
}

TEST_F(ClientAccTest, AClientThatOutlivesTheWindowIsRefused) {
  IEnumVARIANT* rows = nullptr;
  ASSERT_EQ(object_->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&rows)), S_OK);
  IEnumVARIANT* copy = nullptr;
  ASSERT_EQ(rows->Clone(&copy), S_OK);
  object_->AddRef();  // the client's reference
  // Disconnecting comes before the release, since the client's reference keeps the object alive
  // and it must refuse calls from then on.
  SetClientAccConnected(acc_, 0);
  ReleaseClientAcc(acc_);  // the window lets go
  acc_ = nullptr;
  // A nonzero start shows that the refused call still sets the count to 0.
  LONG count = 7;
  EXPECT_EQ(object_->get_accChildCount(&count), RPC_E_DISCONNECTED);
  EXPECT_EQ(count, 0);
  BSTR name = nullptr;
  EXPECT_EQ(object_->get_accName(Child(1), &name), RPC_E_DISCONNECTED);
  VARIANT got;
  ULONG fetched = 0;
  EXPECT_EQ(copy->Next(1, &got, &fetched), RPC_E_DISCONNECTED) << "a clone is refused as well";
  EXPECT_EQ(object_->accSelect(SELFLAG_TAKEFOCUS, Child(9)), E_INVALIDARG) << "arguments are checked first";
  copy->Release();
  rows->Release();
  object_->Release();  // the last reference frees the object and the owner record
}

// The window's own host: an empty document is one row, the end-of-document row, whose
// name is empty.
TEST(ClientAccWindow, AnEmptyDocumentHasOneUnnamedRow) {
  LocalInstance instance(0);
  TextDocumentInit(&instance->doc, &instance->textHost);
  ASSERT_EQ(InitEmptyText(&instance->doc.text), 1);
  AccHost host;
  // The host is filled from the instance alone and its callbacks are called directly, with no
  // window or accessibility object involved.
  FillWindowAccHost(instance.get(), &host);
  EXPECT_EQ(host.rowCount(&host), 1u);
  WCHAR text[16];
  EXPECT_EQ(host.rowText(&host, 0, text, 16), 0);
  EXPECT_EQ(host.caretRow(&host), 0);
  FreeTextStore(&instance->doc.text);
}

}  // namespace
