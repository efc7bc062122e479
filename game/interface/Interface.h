// The in-game interface: input handlers, panels, the command menu, maps and commands.
#pragma once

// The in-game interface: input handlers, panels, the command menu, maps and commands.
class Interface {
 public:
  Interface() = default;
  ~Interface() = default;
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;
};
