// The system's item-based open and save dialogs: the dialog description RunFileDialog
// builds turned into the dialog's calls, the program's controls added through the
// customisation interface, the dialog's events handed to the same checks the hooked
// dialogs run, and the chosen path or list written back.
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "config/SettingsRecord.h"
#include "files/EncodingKinds.h"
#include "files/EncodingOptions.h"
#include "files/FileDialog.h"
#include "files/FileDialogInt.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

// The customisation interface asked for first, and the save dialog's first interface.
const GUID kCustomizeFirst = {0x8016B7B3, 0x3D49, 0x4504, {0xA0, 0xAA, 0x2A, 0x37, 0x49, 0x4E, 0x60, 0x6F}};
// VistaSaveDialog asks for this interface first and falls back to IID_IFileSaveDialog when the
// system refuses it.
const GUID kSaveDialogFirst = {0x2804B74C, 0xAC16, 0x4398, {0x9D, 0xC0, 0xDB, 0x83, 0xF5, 0xB7, 0xED, 0x14}};

// Control ids as the customisation interface knows them. They share one number space in a dialog,
// so groups, combos, the check box, the open menu and the button each need their own. The event
// handlers compare against these values.
enum VistaControlId : DWORD {
  VC_ENCODING_GROUP = 100,
  VC_ENCODING = 101,
  VC_RETURN_GROUP = 102,
  VC_RETURN = 103,
  VC_OPTION_GROUP = 104,
  VC_ADD_BOM = 105,
  VC_OPEN_MENU = 400,
  VC_EDIT = 401,
};
// The encoding rows take item ids 1 to ENCODING_ROWS (row + 1), so the settings item gets the next
// free id and cannot be mistaken for an encoding.
constexpr DWORD AUTO_SETTINGS_ITEM = ENCODING_ROWS + 1;
enum { OPEN_ITEM_OPEN = 1, OPEN_ITEM_BINARY = 2, OPEN_ITEM_PART = 3 };

// Converts program text for one wide call. A null text becomes an empty one, so callers may pass
// record fields unchecked.
struct WideString {
  WIDETEXT w;
  const WCHAR* Of(const char* text) { return WideTextOf(&w, text ? text : ""); }
};

// --- the events object: one allocation, two interfaces ---------------------------------------

struct CFileDialogEvents;

// This half is embedded in CFileDialogEvents and never allocated alone. Its references are counted
// by the owner, so a dialog holding only this interface still keeps the whole object alive.
struct CFileDialogControlEvents : IFileDialogControlEvents {
  ULONG refs;                     // kept for the layout; the owner's count is the one used
  CFileDialogEvents* owner;
  // A borrowed pointer without a reference: the dialog outlives the events because ShowWithEvents
  // unadvises and releases them before its callers release the dialog.
  IFileDialog* dialog;
  DWORD comboId;
  DWORD specialItem;              // the encoding combo's settings item, 0 none

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE OnItemSelected(IFileDialogCustomize* customize, DWORD control, DWORD item) override;
  HRESULT STDMETHODCALLTYPE OnButtonClicked(IFileDialogCustomize* customize, DWORD control) override;
  HRESULT STDMETHODCALLTYPE OnCheckButtonToggled(IFileDialogCustomize*, DWORD, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnControlActivating(IFileDialogCustomize*, DWORD) override { return S_OK; }
};

// The dialog's listener. It passes dialog events to VistaDialogEvent under the CDN_ codes of the
// older dialogs, so one set of checks serves both kinds.
struct CFileDialogEvents : IFileDialogEvents {
  ULONG refs;
  FileDialogContext* fd;
  int32_t initialised;
  // Null until Initialise has obtained it; handlers that need a window test it first.
  HWND window;
  CFileDialogControlEvents control;

  // The dialog is advised with the IFileDialogEvents pointer only. It finds the handler for the
  // added controls by asking this object for IFileDialogControlEvents, which leads to the embedded
  // member.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IFileDialogEvents)) *out = static_cast<IFileDialogEvents*>(this);
    else if (IsEqualIID(riid, IID_IFileDialogControlEvents)) *out = static_cast<IFileDialogControlEvents*>(&control);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(reinterpret_cast<LONG*>(&refs)); }
  // The object was built by placement new in a TW_ALLOC block, so the last release runs the
  // destructor and frees the block by hand; a plain delete would go to the wrong allocator.
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = InterlockedDecrement(reinterpret_cast<LONG*>(&refs));
    if (!n) {
      this->~CFileDialogEvents();
      TW_FREE(this);
    }
    return n;
  }
  // There is no "dialog ready" event, so the first folder, selection or type event does this work.
  // It finds the dialog's window through IOleWindow and then reports CDN_INITDONE once.
  void Initialise(IFileDialog* dialog) {
    if (initialised) return;
    // Set before the work, because the CDN_INITDONE handling may change the dialog and raise
    // another event that comes back here.
    initialised = 1;
    IOleWindow* ole = nullptr;
    if (SUCCEEDED(dialog->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole))) && ole) {
      HWND w = nullptr;
      if (SUCCEEDED(ole->GetWindow(&w))) window = w;
      ole->Release();
    }
    // Without a window the initial event is not sent, and since the flag is already set it is not
    // tried again for this dialog.
    if (window) VistaDialogEvent(fd, window, CDN_INITDONE, dialog);
  }
  // A failure result keeps the dialog open and rejects the chosen name. Answer 2 does just that;
  // answer 7 also hands the window to PostCancel; with other answers the dialog accepts the file.
  HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog* dialog) override {
    int answer = VistaDialogEvent(fd, window, CDN_FILEOK, dialog);
    if (answer == 2) return E_FAIL;
    if (answer == 7) {
      if (window) PostCancel(window);
      return E_FAIL;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog* dialog, IShellItem*) override {
    Initialise(dialog);
    return S_OK;
  }
  // Makes the folder being browsed the process's current directory. WriteMultipleResult takes its
  // base folder from there, and VistaChosenPath falls back on it. A virtual folder has no file
  // system path, so the directory then stays as it was.
  HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog* dialog) override {
    IShellItem* folder = nullptr;
    if (SUCCEEDED(dialog->GetFolder(&folder)) && folder) {
      WCHAR* path = nullptr;
      if (SUCCEEDED(folder->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
        SetCurrentDirectoryW(path);
        // GetDisplayName allocates the text with the COM task allocator, so it has to be freed
        // there and not with TW_FREE.
        CoTaskMemFree(path);
      }
      folder->Release();
    }
    return S_OK;
  }
  // Initialise comes first because a selection change can be the first event to arrive, and the
  // window tested on the next line is set there.
  HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog* dialog) override {
    Initialise(dialog);
    if (window) VistaDialogEvent(fd, window, CDN_SELCHANGE, dialog);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog* dialog) override {
    Initialise(dialog);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override { return S_OK; }
};

HRESULT CFileDialogControlEvents::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IFileDialogControlEvents)) {
    *out = static_cast<IFileDialogControlEvents*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
ULONG CFileDialogControlEvents::AddRef() { return owner->AddRef(); }
ULONG CFileDialogControlEvents::Release() { return owner->Release(); }

// Only the encoding combo matters here; a change of the return code combo is ignored and its value
// can be read later through VcSelected.
HRESULT CFileDialogControlEvents::OnItemSelected(IFileDialogCustomize* customize, DWORD controlId, DWORD item) {
  if (controlId != comboId) return S_OK;
  FileDialogContext* fd = owner->fd;
  if (specialItem && item == specialItem) {
    if (fd->host && fd->host->encodingSettingsDialog) fd->host->encodingSettingsDialog(fd->host, owner->window);
    // The settings item is a command, not an encoding, so the combo is put back to its first row.
    // Left selected, it would read back as row ENCODING_ROWS, one past the last encoding.
    if (customize) customize->SetSelectedControlItem(comboId, 1);
    return S_OK;
  }
  EncodingControls c;
  // The controls record is filled anew for each event. It lives on the stack, which is enough
  // because its context points to the lasting g_vista.
  InitVistaEncodingControls(&c, fd, dialog, fd->isSave != 0);
  OnEncodingSelected(fd, &c);
  return S_OK;
}

HRESULT CFileDialogControlEvents::OnButtonClicked(IFileDialogCustomize*, DWORD controlId) {
  if (controlId == VC_EDIT) OpenChosenForEdit(owner->fd, owner->window, nullptr, 0, FDKIND_VISTA);
  return S_OK;
}

// Returns the object with one reference, owned by the caller, or null when memory is short. The
// dialog argument is stored without a reference.
CFileDialogEvents* NewEvents(FileDialogContext* fd, IFileDialog* dialog, DWORD specialItem) {
  void* block = TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(CFileDialogEvents));
  if (!block) return nullptr;
  CFileDialogEvents* events = new (block) CFileDialogEvents();
  events->refs = 1;
  events->fd = fd;
  events->control.refs = 1;
  events->control.owner = events;
  events->control.dialog = dialog;
  events->control.comboId = VC_ENCODING;
  events->control.specialItem = specialItem;
  return events;
}

// --- the controls as the encoding routines reach them --------------------------------------------

struct VistaControls {
  // Borrowed and used as the key of the cache: InitVistaEncodingControls compares it to see
  // whether customize belongs to the same dialog.
  IFileDialog* dialog;
  // Holds a reference of its own, given back by ReleaseVistaControls. It is null when the dialog
  // offers no customisation, and the Vc functions test for that.
  IFileDialogCustomize* customize;
  int rowsAdded[2];               // rows written since the combo was last cleared
};
// One record for the process, so the controls of one dialog at a time can be reached. Asking for
// another dialog's controls drops those of the first.
VistaControls g_vista;

// The context of a controls record must be a VistaControls, as InitVistaEncodingControls sets it;
// nothing checks the type here.
IFileDialogCustomize* Customize(EncodingControls* c) { return static_cast<VistaControls*>(c->context)->customize; }
DWORD ComboId(int combo) { return combo == ENC_COMBO_RETURN ? VC_RETURN : VC_ENCODING; }
// Translates the control ids of the hooked dialog's template. 0 means the id has no counterpart
// here, and callers then do nothing or answer 0.
DWORD ControlOf(int id) {
  switch (id) {
    case IDC_ENCODING: return VC_ENCODING;
    case IDC_RETURN_CODE: return VC_RETURN;
    case IDC_ADD_BOM: return VC_ADD_BOM;
  }
  return 0;
}

// Rows count from 0 and dialog items from 1, which leaves item 0 to mean no selection. Item 3 is
// returned as row 2; no selection, no interface or a failed call gives -1.
int VcSelected(EncodingControls* c, int combo) {
  DWORD item = 0;
  IFileDialogCustomize* z = Customize(c);
  if (!z || FAILED(z->GetSelectedControlItem(ComboId(combo), &item)) || !item) return -1;
  return (int)item - 1;
}
void VcSelect(EncodingControls* c, int combo, int row) {
  if (IFileDialogCustomize* z = Customize(c)) z->SetSelectedControlItem(ComboId(combo), (DWORD)row + 1);
}
void VcSetRowText(EncodingControls* c, int combo, int row, const char* text) {
  IFileDialogCustomize* z = Customize(c);
  if (!z) return;
  WideString w;
  z->SetControlItemText(ComboId(combo), (DWORD)row + 1, w.Of(text));
}
// Rewriting a combo: its items 1 to 99 are removed and the rows added again in order.
void VcClear(EncodingControls* c, int combo) {
  VistaControls* v = static_cast<VistaControls*>(c->context);
  v->rowsAdded[combo] = 0;
  if (!v->customize) return;
  // Results are ignored since most of these ids usually do not exist. A combo given item ids of
  // 100 or more would keep those items after a clear.
  for (DWORD item = 1; item < 100; item++) v->customize->RemoveControlItem(ComboId(combo), item);
}
void VcAddRow(EncodingControls* c, int combo, const char* text) {
  VistaControls* v = static_cast<VistaControls*>(c->context);
  if (!v->customize) return;
  WideString w;
  // The counter is raised before use, so the first row after a clear gets item 1 and the second
  // item 2, matching the row + 1 rule of VcSelect and VcSetRowText.
  v->customize->AddControlItem(ComboId(combo), (DWORD)++v->rowsAdded[combo], w.Of(text));
}
// Three answers: 1 checked, 0 not checked, -1 when the box is missing, disabled or cannot be read.
// A disabled box counts as no answer even if its mark is set.
int VcBomState(EncodingControls* c) {
  IFileDialogCustomize* z = Customize(c);
  CDCONTROLSTATEF state = CDCS_INACTIVE;
  if (!c->hasBom || !z || FAILED(z->GetControlState(VC_ADD_BOM, &state)) || !(state & CDCS_ENABLED)) return -1;
  BOOL on = FALSE;
  if (FAILED(z->GetCheckButtonState(VC_ADD_BOM, &on))) return -1;
  return on ? 1 : 0;
}
void VcSetBom(EncodingControls* c, int enabled, int checked) {
  IFileDialogCustomize* z = Customize(c);
  if (!c->hasBom || !z) return;
  // CDCS_VISIBLE without the enabled bit shows the box greyed instead of hiding it. VcEnable
  // disables controls in the same way.
  z->SetControlState(VC_ADD_BOM, enabled ? CDCS_ENABLEDVISIBLE : CDCS_VISIBLE);
  z->SetCheckButtonState(VC_ADD_BOM, checked ? TRUE : FALSE);
}
int VcChecked(EncodingControls*, int) { return 0; }
int VcVisible(EncodingControls* c, int id) {
  IFileDialogCustomize* z = Customize(c);
  CDCONTROLSTATEF state = CDCS_INACTIVE;
  DWORD control = ControlOf(id);
  return control && z && SUCCEEDED(z->GetControlState(control, &state)) && (state & CDCS_VISIBLE);
}
void VcEnable(EncodingControls* c, int id, int on) {
  IFileDialogCustomize* z = Customize(c);
  if (DWORD control = ControlOf(id))
    if (z) z->SetControlState(control, on ? CDCS_ENABLEDVISIBLE : CDCS_VISIBLE);
}
void VcTypedName(EncodingControls* c, char* out, int size) { VistaFileName(static_cast<VistaControls*>(c->context)->dialog, out, size); }
// The controls give no path of a current file here; the empty text tells the caller so. The size
// is not looked at, so out needs room for at least one byte.
void VcCurrentFilePath(EncodingControls*, char* out, int) { out[0] = 0; }
void VcRetypeName(EncodingControls* c, const char* name) { VistaSetFileName(static_cast<VistaControls*>(c->context)->dialog, name); }

// Clears the cached dialog pointer as well as the interface. This must happen before the dialog
// itself is released: a later dialog could be created at the same address and would be taken for
// the cached one.
void ReleaseVistaControls() {
  if (g_vista.customize) g_vista.customize->Release();
  g_vista = VistaControls();
}

// --- building the dialog ---------------------------------------------------------------------

IFileDialogCustomize* QueryCustomize(IFileDialog* dialog) {
  IFileDialogCustomize* customize = nullptr;
  if (FAILED(dialog->QueryInterface(kCustomizeFirst, reinterpret_cast<void**>(&customize))) || !customize) {
    customize = nullptr;
    if (FAILED(dialog->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize)))) customize = nullptr;
  }
  return customize;
}

// Fetches a string by id and widens it. The text passes through a 200 byte buffer, so out holding
// 200 units, as at the callers, is not the tighter limit.
void Label(int id, WCHAR* out, int units) {
  char text[200];
  FileDialogString(id, text, sizeof text);
  InternalToWideN(out, text, units);
}

void AddItem(IFileDialogCustomize* z, DWORD control, DWORD item, const char* text) {
  WideString w;
  z->AddControlItem(control, item, w.Of(text));
}

// Rows are added in table order with item id row + 1, the numbering the Vc functions rely on. The
// settings item is added last, and only the open dialog asks for it.
void AddEncodingCombo(IFileDialogCustomize* z, int withSettingsItem) {
  WCHAR label[200];
  Label(IDS_VISTA_ENCODING_GROUP, label, 200);
  z->StartVisualGroup(VC_ENCODING_GROUP, label);
  z->AddComboBox(VC_ENCODING);
  for (int row = 0; row < ENCODING_ROWS; row++) AddItem(z, VC_ENCODING, (DWORD)row + 1, EncodingRowText(row));
  if (withSettingsItem) {
    Label(IDS_VISTA_AUTO_SETTINGS, label, 200);
    z->AddControlItem(VC_ENCODING, AUTO_SETTINGS_ITEM, label);
  }
  // A combo filled this way starts without a selection, and VcSelected would return -1 until the
  // user picked something; so the first row is selected.
  z->SetSelectedControlItem(VC_ENCODING, 1);
  z->EndVisualGroup();
}

// For the save dialog only. InitVistaEncodingControls sets hasReturnCode and hasBom from its save
// argument, which has to agree with whether these controls were added.
void AddReturnAndBom(IFileDialogCustomize* z) {
  WCHAR label[200];
  Label(IDS_VISTA_RETURN_GROUP, label, 200);
  z->StartVisualGroup(VC_RETURN_GROUP, label);
  z->AddComboBox(VC_RETURN);
  for (int row = 0; row < RETURN_CODE_ROWS; row++) {
    char text[64];
    FileDialogString((int)g_LineEndChoices[row].nameId, text, sizeof text);
    AddItem(z, VC_RETURN, (DWORD)row + 1, text);
  }
  z->SetSelectedControlItem(VC_RETURN, 1);
  z->EndVisualGroup();
  Label(IDS_VISTA_OPTION_GROUP, label, 200);
  z->StartVisualGroup(VC_OPTION_GROUP, label);
  Label(IDS_VISTA_ADD_BOM, label, 200);
  z->AddCheckButton(VC_ADD_BOM, label, FALSE);
  z->EndVisualGroup();
}

void AddOpenMenu(FileDialogContext* fd, IFileDialogCustomize* z) {
  int binary = FileDialogUseBinaryMode(fd);
  // A menu is worth having only with a second entry beside plain Open. When binary mode is not
  // offered and partOfFile is already set, the ordinary Open button stays.
  if (!binary && fd->partOfFile) return;
  WCHAR label[200];
  Label(IDS_VISTA_OPEN, label, 200);
  // Turns the Open button into a split button. The first item added supplies its default action,
  // so plain Open has to come before the others.
  z->EnableOpenDropDown(VC_OPEN_MENU);
  z->AddControlItem(VC_OPEN_MENU, OPEN_ITEM_OPEN, label);
  if (binary) {
    Label(IDS_VISTA_OPEN_BINARY, label, 200);
    z->AddControlItem(VC_OPEN_MENU, OPEN_ITEM_BINARY, label);
  }
  if (!fd->partOfFile) {
    Label(IDS_VISTA_OPEN_PART, label, 200);
    z->AddControlItem(VC_OPEN_MENU, OPEN_ITEM_PART, label);
  }
}

void AddEditButton(IFileDialogCustomize* z) {
  WCHAR label[200];
  Label(IDS_VISTA_EDIT, label, 200);
  z->AddPushButton(VC_EDIT, label);
}

// File types, type index, default extension, title and initial folder; 0 on a failure.
int DescribeDialog(IFileDialog* dialog, const OPENFILENAMEA* record, int save, int folder, IShellItem** start) {
  *start = nullptr;
  // A folder picker shows no file types, so the filter is skipped there; a null or empty filter
  // leaves the dialog's default as well.
  if (!folder && record->lpstrFilter && record->lpstrFilter[0]) {
    WCHAR* buffer = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, 32768 * sizeof(WCHAR)));
    COMDLG_FILTERSPEC* specs = static_cast<COMDLG_FILTERSPEC*>(TW_ALLOC(LMEM_FIXED, 100 * sizeof(COMDLG_FILTERSPEC)));
    int ok = buffer && specs;
    // The specs hold pointers into buffer, so both blocks must last until SetFileTypes has
    // returned. A count of 0 is no failure: the dialog then opens without types.
    int count = ok ? VistaFilterSpecs(record->lpstrFilter, save, buffer, 32768, specs, 100) : 0;
    if (ok && count > 0) {
      ok = SUCCEEDED(dialog->SetFileTypes((UINT)count, specs)) &&
           SUCCEEDED(dialog->SetFileTypeIndex(record->nFilterIndex ? record->nFilterIndex : 1));
    }
    if (buffer) TW_FREE(buffer);
    if (specs) TW_FREE(specs);
    if (!ok) return 0;
  }
  WideString w;
  if (record->lpstrDefExt && record->lpstrDefExt[0] && FAILED(dialog->SetDefaultExtension(w.Of(record->lpstrDefExt))))
    return 0;
  if (record->lpstrTitle && FAILED(dialog->SetTitle(w.Of(record->lpstrTitle)))) return 0;
  if (record->lpstrInitialDir && record->lpstrInitialDir[0]) {
    *start = static_cast<IShellItem*>(ShellItemFromPath(record->lpstrInitialDir));
    // A folder that cannot be turned into an item leaves start null and the dialog picks its own
    // folder. An item the dialog refuses is a failure; start stays set then, and the caller
    // releases it through ReleaseShown.
    if (*start && FAILED(dialog->SetFolder(*start))) return 0;
  }
  return 1;
}

// The flags are added to the options the dialog starts with, so a caller can switch an option on
// here but not switch a default one off. FOS_FORCEFILESYSTEM limits the choice to items with a
// file system path, which ItemPath needs.
int SetOptions(IFileDialog* dialog, DWORD flags, int folder) {
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(dialog->GetOptions(&options))) return 0;
  options |= MapDialogOptions(flags) | FOS_FORCEFILESYSTEM;
  if (folder) options |= FOS_PICKFOLDERS;
  return SUCCEEDED(dialog->SetOptions(options));
}

// Returns 0 with out untouched when the item has no file system path. The path text belongs to the
// COM task allocator.
int ItemPath(IShellItem* item, char* out, int size) {
  WCHAR* path = nullptr;
  if (!item || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return 0;
  WideToInternalN(out, path, size);
  CoTaskMemFree(path);
  return 1;
}

// The multiple selection into the name buffer; 0 when fewer than two items were chosen.
int WriteMultipleResult(IFileOpenDialog* dialog, OPENFILENAMEA* record) {
  IShellItemArray* items = nullptr;
  if (FAILED(dialog->GetResults(&items)) || !items) return 0;
  DWORD count = 0;
  items->GetCount(&count);
  // A single file is left to ChosenPath, which writes a plain full path instead of the folder and
  // name list.
  if (count < 2) {
    items->Release();
    return 0;
  }
  WCHAR** paths = static_cast<WCHAR**>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, count * sizeof(WCHAR*)));
  if (!paths) {
    items->Release();
    return 0;
  }
  int taken = 0;
  for (DWORD i = 0; i < count; i++) {
    IShellItem* item = nullptr;
    if (SUCCEEDED(items->GetItemAt(i, &item)) && item) {
      // taken advances only for items that gave a path, so the array has no gaps: with three items
      // and the second failing, entries 0 and 1 are filled and taken is 2.
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &paths[taken])) && paths[taken]) taken++;
      item->Release();
    }
  }
  char folder[FD_PATH_BYTES] = "";
  GetCurrentDirectoryText(520, folder);
  BuildVistaMultiList(folder, paths, taken, record->lpstrFile, (int)record->nMaxFile);
  for (int i = 0; i < taken; i++) CoTaskMemFree(paths[i]);
  TW_FREE(paths);
  items->Release();
  return 1;
}

// Balances COM initialisation. S_FALSE, meaning already initialised on this thread, also counts as
// success and needs its CoUninitialize; a failure, such as a thread already in another apartment
// mode, must not be undone. Callers declare it first so it is destroyed after all interfaces are
// released.
struct ComScope {
  HRESULT hr;
  ComScope() : hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

// Shows the dialog with the events advised; 1 when OK was pressed.
int ShowWithEvents(FileDialogContext* fd, IFileDialog* dialog, HWND owner, DWORD specialItem) {
  CFileDialogEvents* events = NewEvents(fd, dialog, specialItem);
  if (!events) return 0;
  DWORD cookie = 0;
  // A refused Advise does not stop the dialog: it is still shown, but without the checks and
  // control events.
  int advised = SUCCEEDED(dialog->Advise(events, &cookie));
  HRESULT shown = dialog->Show(owner);
  // Unadvise drops the dialog's reference and the Release after it the one from NewEvents, so the
  // events object goes before the dialog does.
  if (advised) dialog->Unadvise(cookie);
  events->Release();
  fd->vistaDialog = nullptr;
  // Cancel comes back from Show as a failure code, so it gives the same 0 as a dialog that could
  // not be shown.
  return SUCCEEDED(shown);
}

}  // namespace

// --- pieces, for the callers and tests -------------------------------------------------------------

DWORD MapDialogOptions(DWORD flags) {
  const DWORD same = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_NOVALIDATE | OFN_ALLOWMULTISELECT |
                     OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_CREATEPROMPT | OFN_SHAREAWARE |
                     OFN_NOREADONLYRETURN | OFN_NOTESTFILECREATE | OFN_NODEREFERENCELINKS;
  return flags & same;
}

// Splits the list of description and pattern pairs, each text ended by a zero and the list by an
// empty one. "Text", "*.txt" becomes one spec pointing to two texts in buffer. Stops early at
// maxSpecs, at a missing pattern or when buffer is full, and returns the pairs finished so far.
int VistaFilterSpecs(const char* list, int save, WCHAR* buffer, int bufferUnits, COMDLG_FILTERSPEC* specs, int maxSpecs) {
  int count = 0, used = 0;
  const char* p = list;
  while (p && *p && count < maxSpecs) {
    const char* description = p;
    const char* pattern = description + strlen(description) + 1;
    if (!*pattern) break;
    p = pattern + strlen(pattern) + 1;
    char chosen[300];
    CopyTextBounded(chosen, pattern, sizeof chosen);
    // When saving, the pattern "*.htm*" is narrowed to one definite extension: "*.html" if the
    // description mentions it, else "*.htm".
    if (save && strcmp(pattern, "*.htm*") == 0) CopyTextBounded(chosen, strstr(description, "*.html") ? "*.html" : "*.htm", sizeof chosen);
    // Byte lengths plus two terminators serve as the estimate of wide units. "Text" and "*.txt"
    // need 4 + 5 + 2 = 11, and the conversions then use 5 and 6.
    int need = (int)strlen(description) + (int)strlen(chosen) + 2;
    if (used + need > bufferUnits) break;
    WCHAR* d = buffer + used;
    InternalToWideN(d, description, bufferUnits - used);
    used += (int)wcslen(d) + 1;
    WCHAR* s = buffer + used;
    InternalToWideN(s, chosen, bufferUnits - used);
    used += (int)wcslen(s) + 1;
    specs[count].pszName = d;
    specs[count].pszSpec = s;
    count++;
  }
  return count;
}

// Writes the layout of the older multiple selection: folder, names, then an empty text. Folder
// C:\docs with C:\docs\a.txt and D:\b.txt gives "C:\docs", "a.txt", "D:\b.txt". Returns how many
// names were written, which is less than count when space runs out.
int BuildVistaMultiList(const char* folder, const WCHAR* const* paths, int count, char* out, int size) {
  if (size < 2) return 0;
  int used = 0;
  CopyTextBounded(out, folder, size);
  used = (int)strlen(out) + 1;
  size_t folderLength = strlen(folder);
  int written = 0;
  for (int i = 0; i < count; i++) {
    int units = (int)wcslen(paths[i]);
    // Reckons with four bytes for each wide unit and keeps one byte for the closing zero. A path
    // of 10 units needs 41 bytes free besides that one, even if it turns out shorter.
    if (size - used - 1 < 4 * units + 1) break;
    char path[4 * 1040 + 4];
    if (4 * units + 1 > (int)sizeof path) break;
    WideToInternalN(path, paths[i], sizeof path);
    const char* shown = path;
    // The folder is cut off only when a backslash follows it, so C:\docs does not match
    // C:\docs2\a.txt. The comparison ignores case; a path that does not match is written in full.
    if (folderLength && strlen(path) > folderLength && _strnicmp(path, folder, folderLength) == 0 &&
        path[folderLength] == '\\')
      shown = path + folderLength + 1;
    int n = (int)strlen(shown) + 1;
    memcpy(out + used, shown, n);
    used += n;
    written++;
  }
  out[used] = 0;
  return written;
}

// Returns an IShellItem the caller must release, or null for an empty path, one the shell cannot
// parse, or a system without the function.
void* ShellItemFromPath(const char* path) {
  typedef HRESULT(WINAPI * CreateItemFn)(PCIDLIST_ABSOLUTE, REFIID, void**);
  static CreateItemFn create = nullptr;
  if (!create) {
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    if (!shell) shell = LoadLibraryW(L"shell32.dll");
    // Looked up at run time so that the program also starts where shell32 does not export it. The
    // address is kept after the first success; a failed lookup is repeated on the next call.
    if (shell) create = reinterpret_cast<CreateItemFn>(reinterpret_cast<void*>(GetProcAddress(shell, "SHCreateItemFromIDList")));
  }
  if (!create || !path || !path[0]) return nullptr;
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return nullptr;
  WCHAR wide[FD_PATH_BYTES];
  InternalToWideN(wide, path, FD_PATH_BYTES);
  PIDLIST_RELATIVE list = nullptr;
  IShellItem* item = nullptr;
  if (SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, wide, nullptr, &list, nullptr)) && list) {
    // The cast from relative to absolute holds because the list was parsed from the desktop
    // folder, the root of the shell's namespace.
    if (FAILED(create(reinterpret_cast<PCIDLIST_ABSOLUTE>(list), IID_IShellItem, reinterpret_cast<void**>(&item))))
      item = nullptr;
    CoTaskMemFree(list);
  }
  desktop->Release();
  return item;
}

// Fills the function table through which the shared encoding routines drive this dialog.
// dialogObject must be an IFileDialog pointer passed as void, since the cast back adjusts nothing.
// The interface is queried only when the dialog differs from the cached one.
void InitVistaEncodingControls(EncodingControls* c, FileDialogContext* fd, void* dialogObject, int save) {
  (void)fd;
  IFileDialog* dialog = static_cast<IFileDialog*>(dialogObject);
  if (g_vista.dialog != dialog) {
    ReleaseVistaControls();
    g_vista.dialog = dialog;
    if (dialog) g_vista.customize = QueryCustomize(dialog);
  }
  memset(c, 0, sizeof *c);
  c->context = &g_vista;
  c->kind = FDKIND_VISTA;
  c->hasReturnCode = save;
  c->hasBom = save;
  c->selected = VcSelected;
  c->select = VcSelect;
  c->setRowText = VcSetRowText;
  c->clear = VcClear;
  c->addRow = VcAddRow;
  c->bomState = VcBomState;
  c->setBom = VcSetBom;
  c->checked = VcChecked;
  c->visible = VcVisible;
  c->enable = VcEnable;
  c->typedName = VcTypedName;
  c->currentFilePath = VcCurrentFilePath;
  c->retypeName = VcRetypeName;
}

// Gives the text of the name box as it stands, which may be a bare name, a full path or unfinished
// typing. out is empty on a failure.
void VistaFileName(void* dialogObject, char* out, int size) {
  out[0] = 0;
  IFileDialog* dialog = static_cast<IFileDialog*>(dialogObject);
  WCHAR* name = nullptr;
  if (!dialog || FAILED(dialog->GetFileName(&name)) || !name) return;
  WideToInternalN(out, name, size);
  CoTaskMemFree(name);
}

void VistaChosenPath(void* dialogObject, char* out, int size) {
  out[0] = 0;
  IFileDialog* dialog = static_cast<IFileDialog*>(dialogObject);
  if (!dialog) return;
  char name[FD_PATH_BYTES], folder[FD_PATH_BYTES] = "";
  VistaFileName(dialog, name, sizeof name);
  if (!name[0]) return;
  // A name with a drive letter or a leading double backslash is complete and is copied as it is.
  // Others are joined to the dialog's folder: notes.txt in D:\work is combined from those two.
  if ((name[0] && name[1] == ':') || (name[0] == '\\' && name[1] == '\\')) {
    CopyTextBounded(out, name, size);
    return;
  }
  IShellItem* item = nullptr;
  if (SUCCEEDED(dialog->GetFolder(&item)) && item) {
    ItemPath(item, folder, sizeof folder);
    item->Release();
  }
  // Reached when the dialog has no folder yet or shows a virtual one without a path.
  if (!folder[0]) GetCurrentDirectoryText(sizeof folder, folder);
  CombinePath(out, size, folder, name);
}

void VistaSetFileName(void* dialogObject, const char* name) {
  IFileDialog* dialog = static_cast<IFileDialog*>(dialogObject);
  if (!dialog) return;
  WideString w;
  dialog->SetFileName(w.Of(name));
}

void VistaMoveToFolder(void* dialogObject, const char* folder) {
  IFileDialog* dialog = static_cast<IFileDialog*>(dialogObject);
  if (!dialog) return;
  // A folder that gives no item leaves the dialog where it is. Only the reference made here is
  // released.
  if (IShellItem* item = static_cast<IShellItem*>(ShellItemFromPath(folder))) {
    dialog->SetFolder(item);
    item->Release();
  }
}

// --- the two dialogs ----------------------------------------------------------------------------------

namespace {

// The one chosen item's path into the record's buffer; 0 when the dialog gives none.
int ChosenPath(IFileDialog* dialog, OPENFILENAMEA* record) {
  IShellItem* item = nullptr;
  if (FAILED(dialog->GetResult(&item)) || !item) return 0;
  int result = ItemPath(item, record->lpstrFile, (int)record->nMaxFile);
  item->Release();
  return result;
}

// Also called when the dialog was never shown, so start and customize may be null. The cached
// controls go before the dialog, for they are recognised by its address.
void ReleaseShown(IFileDialog* dialog, IShellItem* start, IFileDialogCustomize* customize) {
  if (start) start->Release();
  ReleaseVistaControls();
  if (customize) customize->Release();
  dialog->Release();
}

}  // namespace

// Returns 1 with the path or list in record->lpstrFile, and 0 both for Cancel and for a failure at
// any step. choose leaves out the encoding controls and may bring the edit button; folder picks a
// directory.
int VistaOpenDialog(FileDialogContext* fd, OPENFILENAMEA* record, int choose, int folder) {
  ComScope com;
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&dialog))) ||
      !dialog)
    return 0;
  IShellItem* start = nullptr;
  IFileDialogCustomize* customize = nullptr;
  int result = 0;
  DWORD specialItem = 0;
  if (SetOptions(dialog, record->Flags, folder) && DescribeDialog(dialog, record, 0, folder, &start)) {
    if (!choose && !folder) {
      customize = QueryCustomize(dialog);
      if (customize) {
        AddEncodingCombo(customize, 1);
        specialItem = AUTO_SETTINGS_ITEM;
        if (fd->mode == FDMODE_OPEN || fd->mode == FDMODE_CLOSEOPEN) AddOpenMenu(fd, customize);
      }
    }
    if (choose && fd->offerEdit) {
      if (!customize) customize = QueryCustomize(dialog);
      if (customize) AddEditButton(customize);
    }
    if (ShowWithEvents(fd, dialog, record->hwndOwner, specialItem)) {
      DWORD openItem = 0;
      // The menu choice can still be read after Show has returned, as the dialog object is alive.
      // Without an open menu neither value matches and fd stays as it was.
      if (customize && SUCCEEDED(customize->GetSelectedControlItem(VC_OPEN_MENU, &openItem))) {
        if (openItem == OPEN_ITEM_BINARY) fd->encode = ENC_BINARY;
        else if (openItem == OPEN_ITEM_PART) fd->partRequested = fd->partOpen = 1;
      }
      // With several files the list is written; a single file, or a list that could not be
      // obtained, goes on to ChosenPath.
      if ((record->Flags & OFN_ALLOWMULTISELECT) && WriteMultipleResult(dialog, record)) {
        result = 1;
      } else {
        result = ChosenPath(dialog, record);
      }
    }
  }
  ReleaseShown(dialog, start, customize);
  return result;
}

int VistaSaveDialog(FileDialogContext* fd, OPENFILENAMEA* record, int choose) {
  ComScope com;
  IFileSaveDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, kSaveDialogFirst,
                              reinterpret_cast<void**>(&dialog))) ||
      !dialog) {
    // The pointer is reset before the second attempt, so that its test cannot see a value left by
    // the first.
    dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                                reinterpret_cast<void**>(&dialog))) ||
        !dialog)
      return 0;
  }
  IShellItem* start = nullptr;
  IFileDialogCustomize* customize = nullptr;
  int result = 0;
  WideString name;
  // lpstrFile serves both ways: its text is the suggested name here, and ChosenPath overwrites it
  // with the result after OK.
  if (SetOptions(dialog, record->Flags, 0) && DescribeDialog(dialog, record, 1, 0, &start) &&
      SUCCEEDED(dialog->SetFileName(name.Of(record->lpstrFile)))) {
    if (!choose) {
      customize = QueryCustomize(dialog);
      if (customize) {
        // No settings item in the save dialog, which is why ShowWithEvents gets 0 as the special
        // item further down.
        AddEncodingCombo(customize, 0);
        AddReturnAndBom(customize);
      }
    }
    if (choose && fd->offerEdit) {
      if (!customize) customize = QueryCustomize(dialog);
      if (customize) AddEditButton(customize);
    }
    if (ShowWithEvents(fd, dialog, record->hwndOwner, 0)) {
      result = ChosenPath(dialog, record);
    }
  }
  ReleaseShown(dialog, start, customize);
  return result;
}
