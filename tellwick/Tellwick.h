// Tellwick's run from start to end, with its window behind a small interface so that the run can be tested
// without a toolkit.
#pragma once

#include <cstdint>
#include <string>

#include "tellwick/SendSteps.h"

// The key under which the time of the last prompt is kept, and its value.
inline constexpr char kPromptKeyPath[] = "Software\\Velmarn Graphics";
inline constexpr char kPromptValueName[] = "ci asked";

// The sign-up window: the dialog implements it with the toolkit, tests with a script.
class SignUpForm {
 public:
  virtual ~SignUpForm() = default;
  // Shows the form, naming the host the details go to; false when there is no display to show it on.
  virtual bool Open(const std::string& host) = 0;
  // Runs the form until steps has ended: hands the answer to steps.Answer, shows the sending state while
  // steps.Sending(), calls steps.Tick on the window's own thread every 100 ms, and closes once steps.Ended().
  virtual void Run(SendSteps& steps) = 0;
};

// The whole program: reads the host and the consent, offers the form when it may and was never shown before
// (form may be null: no display), sends what the answer allows and ends the request before it returns. Always 0. With
// no usable host it returns at once, before any window, store access or request.
int32_t RunTellwick(const std::string& commandLine, SignUpForm* form);

// Runs the send's timers on the calling thread until it has ended, sleeping on the engine's clock between them.
void WaitForSend(SendSteps& steps);
