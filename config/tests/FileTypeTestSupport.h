// Shared pieces of the file-type configuration tests.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "config/SettingsRecord.h"
#include "platform/tests/Boxes.h"

// A cleared settings part bound to a scratch settings root; the document extension
// the loaders ask for is g_testExtension (code g_testCode when it is null).
extern const char* g_testExtension;
extern int g_testCode;

class FileTypeFixture : public ::testing::Test {
 protected:
  SettingsPart* part = nullptr;
  std::unique_ptr<BoxAnswers> boxes;   // the message boxes of the case, each answered OK
  void SetUp() override;
  void TearDown() override;
};

// Every word of the record as "attribute:text", in list order.
std::vector<std::string> WordsOf(const SettingsRecord* record);
// A word of n characters that differs from the words of other seeds.
std::string TestWord(int seed, int n);
// The stored size of a value, or -1 when it is missing.
int ValueSizeOrMissing(HKEY key, const char* name);
// Sets many configuration fields and lists to values other than their defaults.
void FillRichConfiguration(SettingsPart* part);
