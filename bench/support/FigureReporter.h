// The console reporter the benchmark programs print their table with, keeping each run's time so the program can
// print its headline figures after it.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// Keeps each run's time per iteration, in seconds, by benchmark name: wall-clock time, or processor time where
// the wall clock on a shared machine would also count other programs' turns.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  enum class Clock { Wall, Processor };

  // Colours only on a terminal: a script reading the table or the figures gets plain text.
  explicit FigureReporter(Clock clock = Clock::Wall)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), clock(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) {
        std::fprintf(stderr, "%s failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
        failed = true;
        continue;
      }
      if (run.iterations <= 0) continue;
      const double total = clock == Clock::Wall ? run.real_accumulated_time : run.cpu_accumulated_time;
      seconds[run.benchmark_name()] = total / static_cast<double>(run.iterations);
    }
  }

  // The program's exit status: 1 when a run failed (its data missing, say), so a script never reads its zeros as
  // figures.
  int ExitCode() const { return failed ? 1 : 0; }

  // The run whose name is the function's or begins with it (options follow it after a slash); 0 when none ran.
  double Seconds(const std::string& function) const {
    for (const auto& [name, value] : seconds) {
      if (name == function || name.rfind(function + "/", 0) == 0) return value;
    }
    return 0;
  }

 private:
  Clock clock;
  bool failed = false;
  std::map<std::string, double> seconds;
};

}  // namespace benchsupport
