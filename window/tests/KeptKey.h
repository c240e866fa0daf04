// Every value of a settings key as the test found it, put back by Restore (and the values
// added since removed; a key that was not there goes again), through the editors' table
// (the registry or the lane's TwRegIni.ini). For the values an editor the test ran stores
// when it ends: restore after it has ended.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "config/SettingsStore.h"
#include "platform/RegistryTable.h"

class KeptKey {
 public:
  explicit KeptKey(const char* subkey) : subkey_(subkey) {
    HKEY key = OpenSettingsKey(subkey, 0);
    if (!key) return;
    existed_ = true;
    values_ = Values(key);
    CloseSettingsKey(key);
  }
  void Restore() {
    if (!existed_) {
      DeleteSettingsKey(subkey_);
      return;
    }
    HKEY key = OpenSettingsKey(subkey_, 1);
    if (!key) return;
    for (const Value& now : Values(key)) {
      bool kept = false;
      for (const Value& v : values_) kept = kept || v.name == now.name;
      if (!kept) RegistryApi.DeleteValue(key, now.name.c_str());
    }
    for (const Value& v : values_)
      RegistryApi.SetValueEx(key, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
    CloseSettingsKey(key);
  }

 private:
  struct Value {
    std::string name;
    DWORD type;
    std::vector<BYTE> data;
  };
  static std::vector<Value> Values(HKEY key) {
    std::vector<Value> values;
    for (DWORD i = 0;; ++i) {
      char name[300];
      DWORD nameSize = sizeof name, type = 0, size = 0;
      if (RegistryApi.EnumValue(key, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
      Value v = {name, type, std::vector<BYTE>(size)};
      DWORD got = size;
      RegistryApi.QueryValueEx(key, name, nullptr, &type, v.data.data(), &got);
      v.data.resize(got);
      values.push_back(v);
    }
    return values;
  }
  const char* subkey_;
  bool existed_ = false;
  std::vector<Value> values_;
};
