// The program's entry: the one Game, run with the program's arguments; exit status 1 when it could not start, 2
// when a test switch of the environment is refused.
#include <cstdio>
#include <string>

#include "engine/os/RunSwitches.h"
#include "engine/os/UserFolders.h"
#include "engine/os/Window.h"
#include "engine/os/WindowMessageBox.h"
#include "engine/platform/CrashReport.h"
#include "game/shell/Game.h"

namespace {

// Built before the entry runs and destroyed after it returns; its construction opens nothing.
Game theGame;

// The file every data folder holds.
constexpr const char* kDataMarker = "schema.xml";

// Makes the data folder the current folder: the build makes the data beside the program, so the game finds it from
// whatever folder it was started; a data folder that is the current one serves as well. False, after telling the
// player where it looked, when neither holds the data.
bool EnterDataFolder() {
  const std::string programFolder = ProgramFolder();
  if (!programFolder.empty() && PathMatchExists(programFolder + kDataMarker) && SetCurrentFolder(programFolder))
    return true;
  if (PathMatchExists(kDataMarker)) return true;
  const std::string text = std::string("The game's data was not found: looked for ") + kDataMarker +
                           " beside the program (" + (programFolder.empty() ? "folder unknown" : programFolder) +
                           ") and in the current folder (" + CurrentFolder() + ").";
  ShowMessageBox(nullptr, text.c_str(), "Tidefront", MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A test switch the run cannot honour would make a run that never ends or never repeats: it ends the start.
  if (const std::string refused = RefusedRunSwitch(); !refused.empty()) {
    std::fprintf(stderr, "Tidefront: %s\n", refused.c_str());
    return 2;
  }
  // From the first moment a termination signal asks for the normal exit rather than ending the program unsaved.
  InstallTerminationHandlers();
  InstallCrashReport();
  if (!EnterDataFolder()) return 1;
  return RunGame(theGame, argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : nullptr);
}
