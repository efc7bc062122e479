// The program's entry: the one Game, run with the program's arguments; exit status 1 when it could not start.
#include "engine/platform/CrashReport.h"
#include "game/shell/Game.h"

namespace {

// Built before the entry runs and destroyed after it returns; its construction opens nothing.
Game theGame;

}  // namespace

int main(int argc, char** argv) {
  InstallCrashReport();
  return RunGame(theGame, argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : nullptr);
}
