// The text window's answers that name a command for a window of the same process (the
// toolbar's drop-down button, the status bar's hover text): the name the command-name
// table gives, with the key the menus show.
#include <gtest/gtest.h>

#include <string>

#include "app/tests/LocalInstance.h"
#include "config/CommandNumbers.h"
#include "platform/Messages.h"
#include "platform/tests/Boxes.h"
#include "shell/SenderCheck.h"

namespace {

TEST(CommandNameMessage, NamesTheCommandIntoTheSendersBuffer) {
  BoxAnswers boxes{IDOK};
  LocalInstance local(LocalInstance::kAppObject, "TwTestCommandName");
  ASSERT_TRUE(local.Ready());
  ASSERT_TRUE(local.OpenWindow());
  HWND text = local.get()->hwndClient;
  ASSERT_NE(text, nullptr);
  struct Case {
    UINT message;
    WPARAM command;
    int bytes;
    const char* want;
  } cases[] = {
      {WMX_GET_COMMAND_NAME, CMD_JUMP_TO_LINE, 128, "Jump to specified line..."},
      {WMX_GET_COMMAND_NAME, CMD_CHANGE_CASE, 128, "Change case"},
      {WMX_GET_COMMAND_NAME, 60000, 128, ""},   // a number no command has: no name
      {WMX_COMMAND_DROPDOWN, CMD_RANGE_EDIT_IN, 1024, "Range-Edit In Alt+["},
  };
  for (const Case& c : cases) {
    std::string buffer(c.bytes, '\x7F');
    SendInProcess(text, c.message, c.command, reinterpret_cast<LPARAM>(&buffer[0]));
    EXPECT_STREQ(buffer.c_str(), c.want) << "message " << c.message << ", command " << c.command;
  }
}

}  // namespace
