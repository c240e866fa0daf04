// The tests' one in-process editor: an instance made as the program makes it, linked to
// blocks of its own memory instead of the shared ones (unless a case links the real ones
// itself), its settings under a scratch root when the case names one, and, once opened,
// the real frame and text window with the start's document loaded into it. The
// destructor takes everything down in the order the program does, and leaves no window,
// no settings and no hook behind for the next case.
//
// Boxes the window shows are the case's to answer (platform/tests/Boxes.h): a BoxAnswers
// declared before the LocalInstance outlives it, so the boxes of the teardown are answered too.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "shell/EditorInstance.h"
#include "platform/HelperBlock.h"
#include "platform/SharedMem.h"
#include "app/InstanceLife.h"
#include "app/Program.h"
#include "app/StartDocument.h"
#include "window/WindowView.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "text/TextLoad.h"
#include "window/WindowProcs.h"

class LocalInstance {
 public:
  std::unique_ptr<EditorInstance> instance = std::make_unique<EditorInstance>();

  enum Flags : unsigned {
    kLinked = 0x1,     // linked to blocks of its own memory
    kAppObject = 0x2,  // the second step of a start too (InitAppObject): needed for a window
    kWindowReady = kLinked | kAppObject,
  };

  // scratchKey: settings under HKEY_CURRENT_USER\Software\<scratchKey>, emptied now and at the
  // end (null: the settings the test program reads anyway).
  explicit LocalInstance(unsigned flags = kLinked, const char* scratchKey = nullptr) : flags_(flags) {
    if (scratchKey) {
      scratchKey_ = std::string("Software\\") + scratchKey;
      BindSystemRegistryApi();
      RegistryDeleteKeyTree(HKEY_CURRENT_USER, scratchKey_.c_str());
      root_ = scratchKey_ + "\\";
      SetSettingsRootPathForTest(root_.c_str());
    }
    ConstructEditorInstance(instance.get());
    if (flags & kLinked) {
      instance->shared.link.helper = helper();
      instance->shared.link.view = view();
      instance->shared.link.helperBytes = static_cast<uint32_t>(helperBytes_.size());
    }
    if (flags & kAppObject) appObject_ = InitAppObject(instance.get()) != 0;
  }
  ~LocalInstance() {
    EditorInstance* e = instance.get();
    // Only the frame OpenWindow made: a case may lend the instance a window of its own.
    if (opened_) {
      if (e->hwndFrame && IsWindow(e->hwndFrame)) {
        FreeStartDocument(e);
        DestroyWindow(e->hwndFrame);
      }
      // What the window posted itself on its way out is for nobody now. Posted messages
      // only: a paint or timer message would come back for as long as one is taken.
      MSG msg;
      for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE); ++i) {
      }
    }
    if (flags_ & kAppObject) {
      ExitInstance(e);
    } else {
      FreeSettingsRecord(&e->config.live);
      FreeSettingsRecord(&e->config.snapshot);
    }
    if (!scratchKey_.empty()) {
      SetSettingsRootPathForTest(nullptr);
      RegistryDeleteKeyTree(HKEY_CURRENT_USER, scratchKey_.c_str());
    }
  }
  LocalInstance(const LocalInstance&) = delete;
  LocalInstance& operator=(const LocalInstance&) = delete;

  EditorInstance* get() { return instance.get(); }
  EditorInstance* operator->() { return instance.get(); }
  TarnwickSharedMem* helper() { return reinterpret_cast<TarnwickSharedMem*>(helperBytes_.data()); }
  TarnwickShareMem2ex* view() { return reinterpret_cast<TarnwickShareMem2ex*>(viewBytes_.data()); }
  // Whether InitAppObject made what it makes (kAppObject).
  bool Ready() const { return appObject_; }

  // The frame and its text window, as the program makes them. True when both stand.
  bool OpenWindow(int show = SW_SHOWNORMAL) {
    if (!appObject_ || !RegisterEditorClasses(GetModuleHandleW(nullptr))) return false;
    opened_ = true;
    return CreateMainWindow(instance.get(), show, nullptr, 0) == 1 && instance->hwndClient;
  }
  // The file as the start's document of the open window, its load run to the end (the
  // bound only keeps a failing load from hanging). True when the document was opened.
  bool OpenDocument(const std::string& path) {
    EditorInstance* e = instance.get();
    lstrcpynA(e->edit.docPath, path.c_str(), sizeof e->edit.docPath);
    if (OpenStartDocument(e) != 1) return false;
    for (int i = 0; i < 1000 && e->pLoad && e->pLoad->loading; ++i) {
      WaitForSingleObject(e->hLoadEvent, 100);
      ContinueLoad(e->pLoad);
    }
    TextLoad* load = e->pLoad;
    if (load && load->text) WindowViewFollowEncoding(e, load->text, load->text->encoding);
    FinishStartDocumentStep(e);
    return true;
  }
  // A document of the text in the temporary folder under that name; its path.
  static std::string TempDocument(const std::string& name, const std::string& text) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return path;
  }
  // The messages the window posted itself, dispatched.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

 private:
  unsigned flags_;
  bool appObject_ = false;
  bool opened_ = false;
  std::string scratchKey_, root_;
  std::vector<uint8_t> helperBytes_ = std::vector<uint8_t>(sizeof(TarnwickSharedMem));
  std::vector<uint8_t> viewBytes_ = std::vector<uint8_t>(sizeof(TarnwickShareMem2ex));
};
