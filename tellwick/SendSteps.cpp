// The sending rules and the send's timers.
#include "tellwick/SendSteps.h"

#include <utility>

#include "engine/core/EngineLog.h"
#include "engine/os/Clock.h"
#include "engine/os/Web.h"

namespace {

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost") return true;
  if (host.rfind("127.", 0) != 0) return false;
  for (char c : host) {
    if (c != '.' && (c < '0' || c > '9')) return false;
  }
  return true;
}

// The path and the key names, never their values: the report may carry a name and an e-mail address.
void LogReport(const ReportAddress& report) {
  std::string names;
  for (const std::string& key : report.keys) names += (names.empty() ? "" : ", ") + key;
  EngineLog("Tellwick: sending /install.html with %s\n", names.c_str());
}

}  // namespace

bool MayOfferForm(const std::string& webHost, const std::string& commandLine) {
  if (commandLine.find("askuser=0") != std::string::npos) return false;
  WebAddressParts parts;
  if (webHost.empty() || !ParseWebAddress(webHost.c_str(), parts)) return false;
  return parts.scheme == "https" || IsLoopbackHost(parts.host);
}

const char* SignUpProblem(const SignUpDetails& typed) {
  if (typed.email.empty()) return "Please enter your e-mail address.";
  if (!IsValidEmail(typed.email.c_str())) return "This is not a valid e-mail address.";
  return nullptr;
}

// The two consents are independent: a valid sign-up with sendReports 0 goes without the starter's
// keys, and "No thanks" with sendReports 1 sends the keys without name or e-mail.
bool ChooseReport(FormAnswer answer, const SignUpDetails& typed, int32_t sendReports,
                  const std::vector<ReportKey>& keys, ReportAddress& report) {
  static const std::vector<ReportKey> noKeys;
  const bool signUp = answer == FormAnswer::SignUp && IsValidEmail(typed.email.c_str());
  if (!signUp && sendReports != 1) return false;
  return MakeReportAddress(signUp ? &typed : nullptr, sendReports == 1 ? keys : noKeys, report);
}

SendSteps::SendSteps(int32_t sendReports, std::vector<ReportKey> keys)
    : sendReports(sendReports), keys(std::move(keys)) {}

bool SendSteps::Answer(FormAnswer answer, const SignUpDetails& typed) {
  // RunTellwick answers Close after the form has run, whatever happened there; this test makes
  // that call harmless once an answer was taken.
  if (state != State::Prompt) return false;
  if (answer == FormAnswer::SignUp && SignUpProblem(typed) != nullptr) return false;
  ReportAddress report;
  if (!ChooseReport(answer, typed, sendReports, keys, report)) {
    EngineLog("Tellwick: nothing is sent\n");
    state = State::Ended;
    return true;
  }
  LogReport(report);
  // A request that cannot start ends the send at once, so no caller waits for a timer.
  if (!StartWebTextFetch(report.address.c_str())) {
    state = State::Ended;
    return true;
  }
  state = State::Sending;
  startTick = ClockTickMilliseconds();
  nextProgressTick = startTick + kProgressPeriodMilliseconds;
  return true;
}

void SendSteps::Tick() {
  if (state != State::Sending) return;
  const uint32_t now = ClockTickMilliseconds();
  // Differences of the wrapping tick stay right across its wrap.
  while (static_cast<int32_t>(now - nextProgressTick) >= 0 && now - startTick < kSendLimitMilliseconds) {
    // The bar takes the counter before it grows, so the first tick shows 0. A call 350 ms after
    // the start catches up three periods, leaves the bar at 2 and the next tick due at 400 ms.
    progress = progressCounter < 100 ? progressCounter : 100;
    ++progressCounter;
    nextProgressTick += kProgressPeriodMilliseconds;
    // A finished request is noticed only when a period falls due, and the bar stays where it
    // stood.
    if (RunningWebFetches() == 0) {
      state = State::Ended;
      return;
    }
  }
  // The loop stops short of the limit, so the bar jumps here from 98 at most to 100.
  if (now - startTick >= kSendLimitMilliseconds) {
    progress = 100;
    state = State::Ended;
    EngineLog("Tellwick: the report did not finish within %u ms\n", kSendLimitMilliseconds);
  }
}

uint32_t SendSteps::MillisecondsToNextTimer() const {
  if (state != State::Sending) return 0;
  const uint32_t now = ClockTickMilliseconds();
  // Without the signed test an overdue tick would wrap to a wait of weeks.
  if (static_cast<int32_t>(nextProgressTick - now) <= 0) return 0;
  return nextProgressTick - now;
}
