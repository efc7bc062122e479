// When the install report goes and what it carries, and the two timers of the send, on the engine's clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tellwick/ReportAddress.h"

// How the form was answered.
enum class FormAnswer {
  SignUp,    // "Sign up" (or Return) with what was typed
  NoThanks,  // "No thanks"
  Close,     // Esc or the window's close box
  NotAsked,  // no form: "askuser=0", a host that is neither https nor loopback, or no display
};

// Time limit of the report's request.
constexpr uint32_t kReportTimeLimitMilliseconds = 9000;
// Period of the bar's timer, and the longest a send may run before the window ends regardless.
constexpr uint32_t kProgressPeriodMilliseconds = 100;
constexpr uint32_t kSendLimitMilliseconds = 10000;

// True when the form may be offered: a host is set, typed details travel encrypted or never leave the machine
// (https, or a loopback host), and the command line does not hold "askuser=0".
bool MayOfferForm(const std::string& webHost, const std::string& commandLine);

// What is wrong with the details typed for a sign-up, said beside the e-mail field; null when they may go.
const char* SignUpProblem(const SignUpDetails& typed);

// The report for an answer, or false when nothing may go. A sign-up part goes only after "Sign up" with a
// valid e-mail address, which the form asked for in so many words; the report without it, and the starter's
// keys, go only when the player agreed to reports (sendReports 1).
bool ChooseReport(FormAnswer answer, const SignUpDetails& typed, int32_t sendReports,
                  const std::vector<ReportKey>& keys, ReportAddress& report);

// The send, from the answer to the end of the window: one request at most, a bar that grows by one every 100 ms,
// and an end once the request is over or 10 s after it started. Runs on one thread, the one that ends the window.
class SendSteps {
 public:
  SendSteps(int32_t sendReports, std::vector<ReportKey> keys);

  // Starts the send for the answer: the request when the rules allow one, else the end. Only the first answer
  // counts; false for any later one, which starts nothing. A "Sign up" whose details have a problem is no answer:
  // false, nothing starts, and the form stays for the player to mend them or to choose "No thanks".
  bool Answer(FormAnswer answer, const SignUpDetails& typed);
  // Runs the timers that are due by the engine's clock.
  void Tick();

  bool Sending() const { return state == State::Sending; }
  bool Ended() const { return state == State::Ended; }
  // Where the bar stands, 0 to 100; -1 before its first tick.
  int32_t Progress() const { return progress; }
  // How long until the next timer is due; 0 when one is due now or the send has ended.
  uint32_t MillisecondsToNextTimer() const;

 private:
  enum class State { Prompt, Sending, Ended };

  int32_t sendReports;
  std::vector<ReportKey> keys;
  State state = State::Prompt;
  uint32_t startTick = 0;
  uint32_t nextProgressTick = 0;
  int32_t progressCounter = 0;
  int32_t progress = -1;
};
