// Build-time tool: writes the default key assignment as the shipped key file.
//   MakeDefaultKey.exe FILE
// Exit status 0 when the file was written; 1 with the reason on standard error.
#include <stdio.h>
#include <string.h>

#include <memory>

#include "config/DefaultKeys.h"
#include "config/KeyFile.h"
#include "config/SettingsRecord.h"

namespace {

// No box can be answered during a build: a file error goes to standard error.
void ReportToStderr(const SettingsHost*, const char* path, DWORD error, UINT) {
  fprintf(stderr, "MakeDefaultKey: cannot write %s (error %lu)\n", path, (unsigned long)error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: MakeDefaultKey FILE\n");
    return 1;
  }
  std::unique_ptr<SettingsPart> part(new SettingsPart());
  part->host.showFileError = ReportToStderr;
  std::unique_ptr<TarnwickSharedMem> block(new TarnwickSharedMem());
  memset(block.get(), 0, sizeof *block);
  const char* failed = nullptr;
  if (!FillDefaultKeyAssignment(block.get(), &failed)) {
    fprintf(stderr, "MakeDefaultKey: no key is named \"%s\"\n", failed ? failed : "");
    return 1;
  }
  // option byte 1: the file was saved with the extended keys off
  KeyFileState state = {part.get(), block.get(), 1};
  return WriteKeyFile(&state, argv[1], 0) ? 0 : 1;
}
