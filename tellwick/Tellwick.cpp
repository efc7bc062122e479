// Tellwick's run: host and consent, the form or none, the send, and a clean end.
#include "tellwick/Tellwick.h"

#include <ctime>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "engine/os/KeyValueStore.h"
#include "engine/os/Web.h"
#include "tellwick/RegistryHelper.h"
#include "tellwick/ReportSettings.h"

namespace {

// How long the end waits for a cut request to let go.
constexpr uint32_t kFinishWaitMilliseconds = 1000;

void RecordPromptTime() {
  RegistryHelper key;
  if (Failed(key.Create(kPromptKeyPath))) {
    EngineLog("Tellwick: the prompt time cannot be kept\n");
    return;
  }
  key.SetValue(static_cast<uint32_t>(std::time(nullptr)), kPromptValueName);
}

// Whether the form was shown on an earlier run: the player is asked once, whatever the answer was.
bool AskedBefore() {
  uint32_t when = 0;
  if (!ReadStoreWord(kPromptKeyPath, kPromptValueName, when)) return false;
  EngineLog("Tellwick: the form was shown before; it is not shown again\n");
  return true;
}

}  // namespace

void WaitForSend(SendSteps& steps) {
  while (!steps.Ended()) {
    const uint32_t wait = steps.MillisecondsToNextTimer();
    if (wait > 0) ClockSleep(wait);
    steps.Tick();
  }
}

int32_t RunTellwick(const std::string& commandLine, SignUpForm* form) {
  ReportSettings settings;
  const std::string path = ReportSettingsPath();
  if (!ReadReportSettings(path.c_str(), settings)) {
    // A file that is there but refused has its reason in the log already; its host, if any, is not taken.
    EngineLog("Tellwick: no settings were read from %s; nothing is sent\n",
              path.empty() ? "settings.xml" : path.c_str());
    return 0;
  }
  SetWebHost(settings.webHost.c_str());
  const std::string host = WebHost();
  if (host.empty()) {
    EngineLog("Tellwick: no web host is set; nothing is sent\n");
    return 0;
  }
  SetWebTimeLimit(kReportTimeLimitMilliseconds);

  SendSteps steps(settings.sendReports, ReadReportKeys(commandLine));
  if (form && MayOfferForm(host, commandLine) && !AskedBefore() && form->Open(host)) {
    RecordPromptTime();
    form->Run(steps);
  } else {
    steps.Answer(FormAnswer::NotAsked, SignUpDetails{});
  }
  // A window that ended unanswered counts as closed; one that ended early leaves the send to finish here,
  // within the same 10 s.
  steps.Answer(FormAnswer::Close, SignUpDetails{});
  WaitForSend(steps);
  // The answer is of no use, and a request still running is cut before the program ends.
  if (!FinishWebFetches(kFinishWaitMilliseconds)) EngineLog("Tellwick: the report was still running at the end\n");
  std::string ignored;
  TakeWebText(ignored);
  return 0;
}
