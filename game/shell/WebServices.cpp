// The maker's services table, background requests on worker threads, the install report and the news check.
#include "game/shell/WebServices.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "engine/os/Web.h"
#include "engine/core/EngineLog.h"
#include "engine/platform/SystemHelpers.h"
#include "game/shell/WebText.h"

namespace {

// Decides whether a web service may be used, builds its address and sends requests without holding
// up the caller. Permission and path both come from this table, where the flag marks services that
// need consent besides a host. The install report runs on a detached thread through
// BackgroundRequest, which shares mutex-guarded state with that thread. The news check passes the
// same gate but goes to the engine's FetchUrlText, so Finish does not wait for it.
const WebServiceEntry kWebServices[] = {
    {WebService::InstallReport, "/list.html", true},   {WebService::News, "/external/notify-", false},
    {WebService::ShareFirst, "/facebook.html", false}, {WebService::ShareSecond, "/twitter.html", false},
    {WebService::Order, "/order.html", false},         {WebService::Coupon, "/getcpn.asp", true},
    {WebService::Help, "/qrd/help.html", false},
};

}  // namespace

const WebServiceEntry& FindWebService(WebService service) {
  for (const WebServiceEntry& entry : kWebServices) {
    if (entry.service == service) return entry;
  }
  // A value without an entry is handled as the first one, which needs consent; reordering the
  // table changes this fallback.
  return kWebServices[0];
}

bool MayUseWebService(WebService service, int32_t sendReports) {
  if (WebHost().empty()) return false;
  return !FindWebService(service).sendsPlayerFacts || sendReports == 1;
}

bool MakeServiceAddress(WebService service, String& address) {
  std::string text;
  if (!MakeWebAddress(FindWebService(service).path, text)) return false;
  address = String(text.data(), static_cast<int32_t>(text.size()));
  return true;
}

// What a worker and its request share; the worker keeps it alive while it runs.
struct BackgroundRequest::Shared {
  std::mutex lock;
  std::condition_variable finished;
  // running and done are never both true: Start sets running, the worker swaps it for done, and
  // Poll clears done when it reports the outcome. Both false means Idle.
  bool running = false;
  bool done = false;
  bool succeeded = false;
  std::string text;
};

BackgroundRequest::BackgroundRequest() : shared(std::make_shared<Shared>()) {}

BackgroundRequest::~BackgroundRequest() = default;

bool BackgroundRequest::Start(const char* address) {
  if (!address || !IsAllowedWebAddress(address)) {
    EngineLog("Web request refused: the address is not on the maker's host\n");
    return false;
  }
  {
    // Testing and setting running under one lock lets a single caller win. The lock ends with this
    // block because the catch below takes it again.
    std::lock_guard<std::mutex> hold(shared->lock);
    if (shared->running) return false;
    shared->running = true;
    shared->done = false;
    shared->succeeded = false;
    shared->text.clear();
  }
  std::shared_ptr<Shared> state = shared;
  try {
    // The address is copied into the worker, since the caller's string may be gone before the
    // download ends. The download itself runs without the lock, so Poll stays quick.
    std::thread([state, target = std::string(address)] {
      std::string text;
      const bool succeeded = DownloadWebText(target.c_str(), text);
      std::lock_guard<std::mutex> hold(state->lock);
      state->text = std::move(text);
      state->succeeded = succeeded;
      state->done = true;
      state->running = false;
      state->finished.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // Without this reset every later Start would be refused and Wait would run to its time limit.
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->running = false;
    EngineLog("Web request: cannot start a worker\n");
    return false;
  }
  return true;
}

BackgroundRequest::Status BackgroundRequest::Poll(String* text) {
  std::lock_guard<std::mutex> hold(shared->lock);
  if (shared->running) return Status::Running;
  if (!shared->done) return Status::Idle;
  shared->done = false;
  if (!shared->succeeded) return Status::Failed;
  if (text) *text = String(shared->text.data(), static_cast<int32_t>(shared->text.size()));
  shared->text.clear();
  return Status::Answered;
}

bool BackgroundRequest::Wait(uint32_t milliseconds) {
  std::unique_lock<std::mutex> hold(shared->lock);
  // The condition is tested before sleeping, so a request that was never started returns true at
  // once.
  return shared->finished.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return !shared->running; });
}

bool WebServices::SendInstallReport(int32_t sendReports) {
  if (!MayUseWebService(WebService::InstallReport, sendReports)) return false;
  String address;
  if (!MakeServiceAddress(WebService::InstallReport, address)) return false;
  AppendUrlParam(address, "install", "true");
  AppendUrlParamInt(address, "product", kProductNumber);
  AppendUrlParam(address, "source", "vlmn");
  return installReport.Start(address.Text());
}

bool WebServices::StartNewsCheck() {
  if (!MayUseWebService(WebService::News, 0)) return false;
  String address;
  if (!MakeServiceAddress(WebService::News, address)) return false;
  // The table holds only the start of the name: "/external/notify-" becomes
  // "/external/notify-tdft.txt" once lowered.
  address += kProductCode;
  address += ".txt";
  address.MakeLower();
  FetchUrlText(address.Text());
  return true;
}

bool WebServices::Finish(uint32_t milliseconds) { return installReport.Wait(milliseconds); }

// With notifyDay 100 the check is first due on day 107; after 107 is stored as last checked, it is
// due again on 108.
bool IsNewsCheckDue(int32_t today, int32_t notifyDay, int32_t notifyLastChecked) {
  // Widened, so a stored day near the 32-bit end cannot wrap the week's sum.
  return static_cast<int64_t>(today) >= static_cast<int64_t>(notifyDay) + 7 && notifyLastChecked < today;
}
