// Tellwick's entry: the command line is its arguments joined by blanks; the exit code is always 0.
#include <exception>
#include <string>

#include "engine/core/EngineLog.h"
#include "tellwick/Tellwick.h"
#include "tellwick/dialog/SignUpDialog.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  try {
    SignUpDialog dialog;
    RunTellwick(commandLine, &dialog);
  } catch (const std::exception& failure) {
    EngineLog("Tellwick: ended early (%s)\n", failure.what());
  }
  return 0;
}
