#include "macro/MacroCom.h"

#include <windows.h>
#include <oaidl.h>
#include <ole2.h>
#include <oleauto.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "macro/MacroErrors.h"
#include "macro/MacroEval.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroSkip.h"
#include "macro/MacroStatements.h"
#include "macro/MacroValueArgs.h"
#include "macrocompiler/MacroCode.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"

namespace {

struct ComEntry {
  uint8_t origin;      // 1 made or found by name, 0 returned by another object
  uint8_t keep;        // keepobject: 0, 1 (leave alive at the run's end), 2 (keep the handle)
  IDispatch* object;
  IEnumVARIANT* items;
  int32_t parent;
  int32_t children;
};

constexpr int kTableStep = 256;
constexpr int kTableMax = 65536;
constexpr int kMaxArguments = 64;

ComEntry* g_objects;
int g_objectCount;
int g_objectRoom;

enum ComKind {
  COM_CALL_STR = FN_CALLMETHOD_RETURNSTR,
  COM_CALL_NUM = FN_CALLMETHOD_RETURNNUM,
  COM_CALL_OBJ = FN_CALLMETHOD_RETURNOBJ,
  COM_GET_STR = FN_GETPROPSTR,
  COM_GET_NUM = FN_GETPROPNUM,
  COM_GET_OBJ = FN_GETPROPOBJ,
  COM_MEMBER = FN_MEMBER,
  COM_COLLECTION = FN_GETCOLLECTION,
};

void Result(MACRO_RUN_STATE* rs, int ok, HRESULT hr) {
  rs->comResult[0] = ok;
  rs->comResult[1] = static_cast<int32_t>(hr);
}

int Register(IDispatch* object, uint8_t origin, int parent) {
  int slot = 0;
  while (slot < g_objectCount && g_objects[slot].object) ++slot;
  if (slot >= kTableMax) return 0;
  if (slot == g_objectRoom) {
    int room = g_objectRoom + kTableStep;
    auto* grown = static_cast<ComEntry*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ComEntry) * room));
    if (!grown) return 0;
    if (g_objects) {
      memcpy(grown, g_objects, sizeof(ComEntry) * g_objectCount);
      TW_FREE(g_objects);
    }
    g_objects = grown;
    g_objectRoom = room;
  }
  g_objects[slot] = ComEntry{origin, 0, object, nullptr, parent, 0};
  if (slot == g_objectCount) ++g_objectCount;
  if (parent > 0 && parent <= g_objectCount) g_objects[parent - 1].children++;
  return slot + 1;
}

ComEntry* Entry(int64_t handle) {
  if (handle <= 0 || handle > g_objectCount) return nullptr;
  ComEntry* e = &g_objects[handle - 1];
  return e->object ? e : nullptr;
}

void DropFreeTail() {
  while (g_objectCount > 0 && !g_objects[g_objectCount - 1].object) --g_objectCount;
  if (g_objectCount == 0 && g_objects) {
    TW_FREE(g_objects);
    g_objects = nullptr;
    g_objectRoom = 0;
  }
}

int Release(int64_t handle, bool force) {
  if (handle <= 0 || handle > g_objectCount) return 0;
  ComEntry* e = &g_objects[handle - 1];
  if (!e->object) return 0;
  if (!force && e->keep == 2) return 0;
  if (force || e->keep == 0) e->object->Release();
  if (e->items) e->items->Release();
  const int children = e->children;
  *e = ComEntry{};
  if (children) {
    for (int i = 1; i <= g_objectCount; ++i)
      if (g_objects[i - 1].object && g_objects[i - 1].parent == handle) Release(i, force);
  }
  DropFreeTail();
  return 1;
}

// UTF-16 copies of macro text (the window's text code page), freed with the holder.
struct WideText {
  WCHAR* text = nullptr;
  ~WideText() {
    if (text) TW_FREE(text);
  }
  bool From(MACRO_RUN_STATE* rs, const char* s) {
    int bytes = static_cast<int>(strlen(s));
    text = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (static_cast<size_t>(bytes) + 1) * 2));
    if (!text) return false;
    int units = DecodeInternalCp(MacroHostCodePage(rs->host), text, s, bytes, nullptr) / 2;
    text[units] = 0;
    return true;
  }
};

HRESULT MemberId(IDispatch* object, const WCHAR* name, DISPID* id) {
  *id = DISPID_VALUE;
  if (!name || !name[0]) return S_OK;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  return object->GetIDsOfNames(IID_NULL, names, 1, 0x400, id);
}

struct ComArgument {
  uint8_t isString, asObject, asBytes;
  int64_t number;
  WCHAR* text;
};

int HexValue(WCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

void FillVariant(VARIANT* v, ComArgument* a) {
  VariantInit(v);
  if (a->isString && a->asBytes) {
    size_t units = wcslen(a->text), n = units / 2;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(n));
    uint8_t* data = nullptr;
    if (array && SUCCEEDED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) {
      for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(HexValue(a->text[2 * i]) * 16 + HexValue(a->text[2 * i + 1]));
      SafeArrayUnaccessData(array);
    }
    v->vt = VT_ARRAY | VT_UI1;
    v->parray = array;
  } else if (a->isString) {
    v->vt = VT_BSTR;
    v->bstrVal = SysAllocString(a->text);
  } else if (a->asObject) {
    ComEntry* e = Entry(a->number);
    if (e) {
      v->vt = VT_DISPATCH | VT_BYREF;
      v->ppdispVal = &e->object;
    } else {
      v->vt = VT_I4;
      v->lVal = 0;
    }
  } else {
    v->vt = VT_I4;
    v->lVal = static_cast<LONG>(a->number);
  }
}

// The VARIANT's number, as the value functions take it; false for other types.
bool VariantNumber(const VARIANT& v, int64_t* out) {
  switch (v.vt) {
    case VT_I2: *out = v.iVal; return true;
    case VT_I4: case VT_INT: *out = v.lVal; return true;
    case VT_UI2: *out = v.uiVal; return true;
    case VT_UI4: case VT_UINT: *out = v.ulVal; return true;
    case VT_I8: *out = v.llVal; return true;
    case VT_UI8: *out = static_cast<int64_t>(v.ullVal); return true;
    case VT_R4: *out = static_cast<int64_t>(v.fltVal); return true;
    case VT_R8: *out = static_cast<int64_t>(v.dblVal); return true;
    case VT_BOOL: *out = v.boolVal ? 1 : 0; return true;
    case VT_I1: case VT_UI1: *out = v.bVal; return true;
    default: return false;
  }
}

// What an operation gives the value function.
struct ComAnswer {
  int64_t number = 0;
  WCHAR* text = nullptr;    // owned (SysAllocString)
  bool isString = false;
  bool isObject = false;
  ~ComAnswer() {
    if (text) SysFreeString(text);
  }
};

bool DateText(double date, MACRO_RUN_STATE* rs, ComAnswer* out) {
  SYSTEMTIME t;
  if (!VariantTimeToSystemTime(date, &t)) return false;
  char day[32];
  MacroLoadText(MACRO_STR_SUNDAY + t.wDayOfWeek % 7, day, sizeof day);
  (void)rs;
  char text[96];
  snprintf(text, sizeof text, "%02d/%02d/%02d(%s) %02d:%02d:%02d", t.wYear % 100, t.wMonth, t.wDay, day, t.wHour,
           t.wMinute, t.wSecond);
  WCHAR w[96];
  MultiByteToWideChar(CP_ACP, 0, text, -1, w, 96);
  out->text = SysAllocString(w);
  out->isString = true;
  return true;
}

bool BytesText(const VARIANT& v, ComAnswer* out) {
  if (!(v.vt & VT_ARRAY) || !v.parray) return false;
  SAFEARRAY* a = v.parray;
  VARTYPE type = 0;
  if (FAILED(SafeArrayGetVartype(a, &type))) return false;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(a, 1, &lo);
  SafeArrayGetUBound(a, 1, &hi);
  size_t n = hi >= lo ? static_cast<size_t>(hi - lo + 1) : 0;
  std::wstring hex;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(a, &data))) return false;
  bool ok = true;
  for (size_t i = 0; i < n && ok; ++i) {
    unsigned b;
    if (type == VT_UI1) b = static_cast<uint8_t*>(data)[i];
    else if (type == VT_VARIANT && static_cast<VARIANT*>(data)[i].vt == VT_UI1) b = static_cast<VARIANT*>(data)[i].bVal;
    else ok = false;
    if (ok) {
      wchar_t two[3];
      swprintf(two, 3, L"%02X", b);
      hex += two;
    }
  }
  SafeArrayUnaccessData(a);
  if (!ok) return false;
  out->text = SysAllocString(hex.c_str());
  out->isString = true;
  return true;
}

int Invoke(MACRO_RUN_STATE* rs, int64_t handle, const WCHAR* name, int count, ComArgument* args, unsigned kind,
           ComAnswer* out) {
  Result(rs, 0, E_FAIL);
  ComEntry* e = Entry(handle);
  if (!e) return 0;
  IDispatch* object = e->object;
  DISPID id;
  HRESULT hr = MemberId(object, name, &id);
  if (FAILED(hr)) {
    Result(rs, 0, hr);
    return 0;
  }
  const int mode = rs->comRetrySet ? rs->comRetryMode : 1;
  WORD flags = kind == COM_CALL_STR || kind == COM_CALL_NUM || kind == COM_CALL_OBJ ? DISPATCH_METHOD
               : kind == COM_MEMBER ? (DISPATCH_METHOD | DISPATCH_PROPERTYGET)
                                    : DISPATCH_PROPERTYGET;
  for (int i = 0; i < count; ++i) {
    if (i < rs->comHintCount) {
      if (rs->comHints[i] == 1 && !args[i].isString) args[i].asObject = 1;
      if (rs->comHints[i] == 2 && args[i].isString) args[i].asBytes = 1;
    }
  }
  VARIANT result;
  VariantInit(&result);
  for (int attempt = 0;; ++attempt) {
    VARIANT values[kMaxArguments];
    for (int i = 0; i < count; ++i) FillVariant(&values[count - 1 - i], &args[i]);
    DISPPARAMS params = {count ? values : nullptr, nullptr, static_cast<UINT>(count), 0};
    hr = object->Invoke(id, IID_NULL, 0x800, flags, &params, &result, nullptr, nullptr);
    for (int i = 0; i < count; ++i) VariantClear(&values[i]);
    if (SUCCEEDED(hr)) break;
    if (mode == 0 || attempt > 0) {
      Result(rs, 0, hr);
      return 0;
    }
    for (int i = rs->comHintCount; i < count; ++i) {
      if (mode == 1 && !args[i].isString) args[i].asObject = 1;
      if (mode == 2 && args[i].isString) args[i].asBytes = 1;
    }
  }
  bool ok = false;
  const bool wantsText = kind == COM_CALL_STR || kind == COM_GET_STR || kind == COM_MEMBER;
  const bool wantsObject = kind == COM_CALL_OBJ || kind == COM_GET_OBJ || kind == COM_MEMBER;
  const bool wantsNumber = kind == COM_CALL_NUM || kind == COM_GET_NUM || kind == COM_MEMBER;
  if (wantsText && result.vt == VT_DATE) {
    ok = DateText(result.date, rs, out);
  } else if (wantsText && result.vt == VT_BSTR) {
    if (result.bstrVal) {
      out->text = SysAllocString(result.bstrVal);
      out->isString = true;
    }
    ok = true;
  } else if (wantsText && mode == 2 && BytesText(result, out)) {
    ok = true;
  } else if (wantsObject && result.vt == VT_DISPATCH && result.pdispVal) {
    result.pdispVal->AddRef();
    int child = Register(result.pdispVal, 0, static_cast<int>(handle));
    if (!child) result.pdispVal->Release();
    out->number = child;
    out->isObject = child != 0;
    ok = child != 0;
  } else if (wantsNumber) {
    ok = VariantNumber(result, &out->number);
  }
  VariantClear(&result);
  Result(rs, ok ? 1 : 0, ok ? S_OK : hr);
  return ok ? 1 : 0;
}

int PutProperty(MACRO_RUN_STATE* rs, int64_t handle, const WCHAR* name, VARIANT* value, WORD flags) {
  Result(rs, 0, E_FAIL);
  ComEntry* e = Entry(handle);
  if (!e) return 0;
  DISPID id;
  HRESULT hr = MemberId(e->object, name, &id);
  if (SUCCEEDED(hr)) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {value, &named, 1, 1};
    hr = e->object->Invoke(id, IID_NULL, 0x800, flags, &params, nullptr, nullptr, nullptr);
  }
  Result(rs, SUCCEEDED(hr) ? 1 : 0, hr);
  return SUCCEEDED(hr) ? 1 : 0;
}

int Enumerate(MACRO_RUN_STATE* rs, int64_t handle, int kind, int64_t n, ComAnswer* out) {
  Result(rs, 0, E_FAIL);
  ComEntry* e = Entry(handle);
  if (!e) return 0;
  HRESULT hr = S_OK;
  if (kind == 3) {
    if (e->items) e->items->Release();
    e->items = nullptr;
    Result(rs, 1, S_OK);
    return 1;
  }
  if (!e->items) {
    DISPID id;
    if (FAILED(MemberId(e->object, L"_NewEnum", &id))) id = DISPID_NEWENUM;
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    hr = e->object->Invoke(id, IID_NULL, 0x800, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
    if (SUCCEEDED(hr) && (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) && v.punkVal)
      hr = v.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e->items));
    VariantClear(&v);
    if (!e->items) {
      Result(rs, 0, FAILED(hr) ? hr : E_NOINTERFACE);
      return 0;
    }
  }
  if (kind == 1 || kind == 2) {
    hr = kind == 1 ? e->items->Skip(static_cast<ULONG>(n)) : e->items->Reset();
    Result(rs, hr == S_OK ? 1 : 0, hr);
    return hr == S_OK ? 1 : 0;
  }
  VARIANT item;
  VariantInit(&item);
  ULONG got = 0;
  hr = e->items->Next(1, &item, &got);
  if (FAILED(hr)) {
    Result(rs, 0, hr);
    return 0;
  }
  if (got == 1) {
    if (item.vt == VT_BSTR) {
      out->text = SysAllocString(item.bstrVal ? item.bstrVal : L"");
      out->isString = true;
    } else if (item.vt == VT_DISPATCH && item.pdispVal) {
      item.pdispVal->AddRef();
      out->number = Register(item.pdispVal, 0, static_cast<int>(handle));
      if (!out->number) item.pdispVal->Release();
      out->isObject = out->number != 0;
    } else {
      VariantNumber(item, &out->number);
    }
  }
  VariantClear(&item);
  Result(rs, 1, S_OK);
  return 1;
}

// The answer as the macro's value: text through the window's code page, a number, or both
// (member and getcollection).
int StoreAnswer(MACRO_RUN_STATE* rs, const ComAnswer& a, unsigned kind) {
  const bool both = kind == COM_MEMBER || kind == COM_COLLECTION;
  if (a.isString) {
    int units = static_cast<int>(wcslen(a.text));
    char* text = MacroTempAlloc(rs, static_cast<uint32_t>(units) * 4 + 20);
    if (!text) {
      ReportMacroError(rs, MACRO_STR_TOO_LONG);
      return 0;
    }
    InternalFromWide(rs, text, a.text, units * 4 + 20);
    int ok = both ? SetNumberAndStringValue(rs, text, 0) : SetStringValue(rs, text);
    MacroTempFree(rs, text);
    return ok;
  }
  if (kind == COM_CALL_STR || kind == COM_GET_STR) return SetStringValue(rs, "");
  if (both) {
    char digits[16];
    snprintf(digits, sizeof digits, "%d", static_cast<int32_t>(a.number));
    return SetNumberAndStringValue(rs, digits, a.number);
  }
  return SetNumberValue(rs, a.number);
}

HRESULT ClassId(const char* text, CLSID* id) {
  WCHAR w[261];
  int n = MultiByteToWideChar(932, 0, text, -1, w, 261);
  if (n <= 0) w[0] = 0;
  w[260] = 0;
  return CLSIDFromString(w, id);
}

int CreateObject(MACRO_RUN_STATE* rs, const char* text) {
  Result(rs, 0, E_FAIL);
  CLSID id;
  HRESULT hr = ClassId(text, &id);
  IDispatch* object = nullptr;
  if (SUCCEEDED(hr)) {
    const DWORD contexts[] = {CLSCTX_INPROC_SERVER, CLSCTX_INPROC_HANDLER, CLSCTX_LOCAL_SERVER, CLSCTX_ALL};
    for (DWORD context : contexts) {
      hr = CoCreateInstance(id, nullptr, context, IID_IDispatch, reinterpret_cast<void**>(&object));
      if (SUCCEEDED(hr) && object) break;
      object = nullptr;
    }
  }
  int handle = object ? Register(object, 1, 0) : 0;
  if (object && !handle) object->Release();
  Result(rs, handle != 0, handle ? S_OK : hr);
  return handle;
}

int GetObject(MACRO_RUN_STATE* rs, const char* name, const char* className) {
  Result(rs, 0, E_FAIL);
  IDispatch* object = nullptr;
  HRESULT hr = E_FAIL;
  if (className) {
    CLSID id;
    hr = ClassId(className, &id);
    if (FAILED(hr)) {
      Result(rs, 0, hr);
      return 0;
    }
    IUnknown* unknown = nullptr;
    hr = GetActiveObject(id, nullptr, &unknown);
    if (SUCCEEDED(hr) && unknown) {
      hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object));
      unknown->Release();
    }
  }
  if (!object) {
    WideText w;
    if (!w.From(rs, name)) return 0;
    if (wcslen(w.text) > 260) w.text[260] = 0;
    hr = CoGetObject(w.text, nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
  }
  int handle = SUCCEEDED(hr) && object ? Register(object, 1, 0) : 0;
  if (object && !handle) object->Release();
  Result(rs, handle != 0, handle ? S_OK : hr);
  return handle;
}

// The arguments after the member name: numbers or strings, at most 64 kept.
struct ComArguments {
  ComArgument list[kMaxArguments] = {};
  int count = 0;
  ~ComArguments() {
    for (int i = 0; i < count; ++i)
      if (list[i].text) TW_FREE(list[i].text);
  }
  bool Add(MACRO_RUN_STATE* rs) {
    const uint8_t kind = rs->kinds[rs->level];
    ComArgument a = {};
    if ((kind & MACRO_KIND_STRING) && !(kind & MACRO_KIND_NUMBER)) {
      WideText w;
      if (!w.From(rs, ReadLevelString(rs, rs->level))) return false;
      a.isString = 1;
      a.text = w.text;
      w.text = nullptr;
    } else {
      a.number = ReadLevelNumber(rs, rs->level);
    }
    if (count < kMaxArguments) list[count++] = a;
    else if (a.text) TW_FREE(a.text);
    return true;
  }
};

}  // namespace

int ComValue(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned token) {
  if (token == FN_CREATEOBJECT || token == FN_GETOBJECT) {
    if (EditModeGuard(rs)) return 0;
    MacroTempText name(rs);
    if (!MacroArgString(rs, c, &name)) return 0;
    MacroTempText className(rs);
    bool withClass = false;
    if (token == FN_GETOBJECT && MacroMoreArg(c)) {
      if (!MacroArgString(rs, c, &className)) return 0;
      withClass = true;
    }
    MacroSkipMoreArgs(rs, c);
    int handle = token == FN_CREATEOBJECT ? CreateObject(rs, name.c_str())
                              : GetObject(rs, name.c_str(), withClass ? className.c_str() : nullptr);
    return SetNumberValue(rs, handle);
  }
  int64_t handle = 0;
  if (!MacroArgNumber(rs, c, &handle)) return 0;
  ComAnswer answer;
  if (token == COM_COLLECTION) {
    int64_t kind = 0, n = 0;
    if (MacroMoreArg(c) && !MacroArgNumber(rs, c, &kind)) return 0;
    if (MacroMoreArg(c) && !MacroArgNumber(rs, c, &n)) return 0;
    MacroSkipMoreArgs(rs, c);
    Enumerate(rs, handle, static_cast<int>(kind), n, &answer);
    return StoreAnswer(rs, answer, token);
  }
  MacroTempText member(rs);
  if (MacroMoreArg(c) && !MacroArgString(rs, c, &member)) return 0;
  WideText name;
  if (!name.From(rs, member.c_str())) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return 0;
  }
  ComArguments args;
  while (MacroMoreArg(c)) {
    if (!EvaluateAnyArgument(rs, c)) return 0;
    if (!args.Add(rs)) {
      ReportMacroError(rs, MACRO_STR_NO_MEMORY);
      return 0;
    }
  }
  Invoke(rs, handle, name.text, args.count, args.list, token, &answer);
  return StoreAnswer(rs, answer, token);
}

const uint8_t* ComStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  // All of them are list statements: every operand ends with 0, the list with one more 0.
  const unsigned o = *cursor;
  const uint8_t* p = cursor + 1;
  Result(rs, 0, E_FAIL);
  if (o == OP_ALLOWOBJPARAM) {
    // allowobjparam mode [, hint, hint ...]
    int64_t mode = 1;
    if (MacroListHasMore(p) && !MacroOperandNumber(rs, &p, &mode, nullptr)) return nullptr;
    rs->comRetryMode = static_cast<int32_t>(mode);
    rs->comRetrySet = 1;
    rs->comHintCount = 0;
    while (MacroListHasMore(p)) {
      int64_t hint = 0;
      if (!MacroOperandNumber(rs, &p, &hint, nullptr)) return nullptr;
      if (rs->comHintCount < static_cast<int32_t>(sizeof rs->comHints))
        rs->comHints[rs->comHintCount++] = static_cast<uint8_t>(hint);
    }
    Result(rs, 1, S_OK);
    return SkipRestOfList(rs, p);
  }
  int64_t handle = 0;
  if (MacroListHasMore(p) && !MacroOperandNumber(rs, &p, &handle, nullptr)) return nullptr;
  if (o == OP_RELEASEOBJECT) {
    Result(rs, Release(handle, true), S_OK);
    return SkipRestOfList(rs, p);
  }
  if (o == OP_KEEPOBJECT) {
    int64_t flag = 1;
    if (MacroListHasMore(p) && !MacroOperandNumber(rs, &p, &flag, nullptr)) return nullptr;
    if (ComEntry* e = Entry(handle)) {
      e->keep = static_cast<uint8_t>(flag);
      Result(rs, 1, S_OK);
    }
    return SkipRestOfList(rs, p);
  }
  MacroTempText member(rs);
  if (MacroListHasMore(p) && !MacroOperandString(rs, &p, &member, nullptr)) return nullptr;
  WideText name;
  if (!name.From(rs, member.c_str())) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }
  if (o == OP_SETPROPSTR || o == OP_SETPROPNUM || o == OP_SETPROPOBJ) {
    VARIANT v;
    VariantInit(&v);
    WORD flags = DISPATCH_PROPERTYPUT;
    if (o == OP_SETPROPSTR) {
      MacroTempText text(rs);
      if (MacroListHasMore(p) && !MacroOperandString(rs, &p, &text, nullptr)) return nullptr;
      WideText w;
      if (!w.From(rs, text.c_str())) return nullptr;
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocString(w.text);
    } else {
      int64_t n = 0;
      if (MacroListHasMore(p) && !MacroOperandNumber(rs, &p, &n, nullptr)) return nullptr;
      if (o == OP_SETPROPNUM) {
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(n);
      } else {
        ComEntry* value = n > 0 && n <= g_objectCount ? &g_objects[n - 1] : nullptr;
        if (!value) return SkipRestOfList(rs, p);
        v.vt = VT_DISPATCH | VT_BYREF;
        v.ppdispVal = &value->object;
        flags = DISPATCH_PROPERTYPUTREF;
      }
    }
    PutProperty(rs, handle, name.text, &v, flags);
    if (o == OP_SETPROPSTR) VariantClear(&v);
    return SkipRestOfList(rs, p);
  }
  // callmethod and member as statements: the arguments, the value dropped.
  ComArguments args;
  while (p < rs->codeEnd && MacroListHasMore(p)) {
    if (!EvaluateExpression(rs, &p)) return nullptr;
    if (!args.Add(rs)) {
      ReportMacroError(rs, MACRO_STR_NO_MEMORY);
      return nullptr;
    }
  }
  ComAnswer answer;
  Invoke(rs, handle, name.text, args.count, args.list, o == OP_CALLMETHOD ? COM_CALL_NUM : COM_MEMBER, &answer);
  return SkipRestOfList(rs, p);
}

void ReleaseRunObjects(MACRO_RUN_STATE* rs) {
  for (int i = g_objectCount; i >= 1; --i)
    if (i <= g_objectCount) Release(i, false);
  rs->comRetrySet = 0;
  rs->comHintCount = 0;
}
