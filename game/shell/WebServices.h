// The maker's web services: their paths, who may use them, and requests that run off the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/String.h"

// The game's product code and number as the maker's services know them.
constexpr const char* kProductCode = "TDFT";
constexpr int32_t kProductNumber = 32;

// Every service of the maker the game uses.
enum class WebService : int32_t { InstallReport, News, ShareFirst, ShareSecond, Order, Coupon, Help };

// One service: its path on the maker's host, and whether it carries facts about the player (identity,
// machine, play statistics), which needs the player's consent besides the host.
struct WebServiceEntry {
  WebService service;
  const char* path;
  bool sendsPlayerFacts;
};

const WebServiceEntry& FindWebService(WebService service);

// True when the service may be used now: a host is set, and for services that send facts about the player
// the player agreed (sendReports 1).
bool MayUseWebService(WebService service, int32_t sendReports);

// The service's address on the maker's host (no query); false when no host is set.
bool MakeServiceAddress(WebService service, String& address);

// One download off the main thread through the engine's downloads, with an answer of its own (the news
// fetch keeps the engine's single waiting text to itself). The worker holds its own state, so the object may
// go away while a download still runs.
class BackgroundRequest {
 public:
  enum class Status { Idle, Running, Answered, Failed };

  BackgroundRequest();
  ~BackgroundRequest();
  BackgroundRequest(const BackgroundRequest&) = delete;
  BackgroundRequest& operator=(const BackgroundRequest&) = delete;

  // Starts the download and returns at once; false when one is still running, the address is not on an
  // allowed host, or no worker can start.
  bool Start(const char* address);
  // Running until the worker ends; then Answered (text set, once) or Failed. Idle again after that.
  Status Poll(String* text);
  // Waits up to the time for a running worker; true when none runs.
  bool Wait(uint32_t milliseconds);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared;
};

// The first-run install report and the weekly news check.
class WebServices {
 public:
  // Sends the install report when the host is set and the player agreed; its answer is not used. True when
  // it was started.
  bool SendInstallReport(int32_t sendReports);
  // Starts the news download (the title screen takes its text) when a host is set; true when started.
  bool StartNewsCheck();
  // Waits up to the time for the reports still running, before the program ends.
  bool Finish(uint32_t milliseconds);

 private:
  BackgroundRequest installReport;
};

// Whether the weekly news check is due: a week after the last notice and not yet checked today. Days are
// day numbers (UtcDayNumber), which keep counting across the new year.
bool IsNewsCheckDue(int32_t today, int32_t notifyDay, int32_t notifyLastChecked);
