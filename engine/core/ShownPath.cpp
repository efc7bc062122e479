// File names as the log shows them.
#include "engine/core/ShownPath.h"

String ShownPath(const char* name) {
  String shown(name ? name : "");
  shown.ReplaceChar('\\', '/');
  return shown;
}
