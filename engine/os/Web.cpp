// Web addresses checked against the maker's host, and text downloads with libcurl into private folders.
#include "engine/os/Web.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/os/FileIO.h"

namespace {

// The settings and the fetch hand-over. Made once and never destroyed, so a worker still running while the
// program exits never touches freed state.
struct WebState {
  // Guards the plain fields below, including the fetched text and the running count. The two
  // atomics are read without it while a transfer is under way.
  std::mutex lock;
  WebAddressParts host;
  bool hostSet = false;
  std::string hostText;
  WebAddressParts orderLink;
  bool orderLinkSet = false;
  std::atomic<uint32_t> timeLimitMs{20000};

  // A single slot: a later successful fetch replaces text that nobody has taken yet.
  std::string fetchedText;
  bool textWaiting = false;
  int32_t running = 0;
  std::condition_variable workersDone;
  // Set while the program ends, so transfers stop at their next progress report.
  std::atomic<bool> abortTransfers{false};
};

WebState& State() {
  static WebState* state = new WebState();
  return *state;
}

// Waits briefly for the fetch workers when the program's static objects are destroyed.
struct FetchWorkersAtExit {
  ~FetchWorkersAtExit() { FinishWebFetches(2000); }
} fetchWorkersAtExit;

bool IsHostCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameSite(const WebAddressParts& a, const WebAddressParts& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

// Counts the bytes written into the download file and stops a transfer that grows too long.
struct DownloadSink {
  int file = -1;
  size_t written = 0;
  bool tooLong = false;
};

// libcurl's write callback: returning anything but the full byte count makes libcurl end the
// transfer with an error.
size_t WriteToSink(char* data, size_t size, size_t count, void* context) {
  auto* sink = static_cast<DownloadSink*>(context);
  const size_t bytes = size * count;
  // Tested before writing, so the file never grows past the limit; an answer of exactly that size
  // still passes.
  if (sink->written + bytes > kMaxWebTextBytes) {
    sink->tooLong = true;
    return 0;
  }
  size_t done = 0;
  while (done < bytes) {
    // write may accept fewer bytes than asked, so the loop continues from where it stopped; an
    // interrupted call is simply repeated.
    const ssize_t put = write(sink->file, data + done, bytes - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    done += static_cast<size_t>(put);
  }
  sink->written += bytes;
  return bytes;
}

// A nonzero return makes libcurl abort the transfer, which is how FinishWebFetches reaches workers
// that are already downloading.
int ReportProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return State().abortTransfers.load() ? 1 : 0;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A folder only this user can enter, removed with its download when the transfer is over.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tidefront-web-XXXXXX").string();
    if (error) pattern = "/tmp/tidefront-web-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable,
    // zero-terminated copy of the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) path = name.data();
  }
  ~PrivateFolder() {
    if (path.empty()) return;
    // The file goes first because rmdir removes only empty folders. If no download was made,
    // unlink just fails and the folder still goes.
    unlink(FilePath().c_str());
    rmdir(path.c_str());
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  bool Made() const { return !path.empty(); }
  std::string FilePath() const { return path + "/download"; }

 private:
  std::string path;
};

bool Transfer(const char* address, const std::string& filePath) {
  DownloadSink sink;
  // O_EXCL makes the open fail if anything already has this name, a symbolic link included, so an
  // existing file is never written through.
  sink.file = open(filePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (sink.file < 0) {
    EngineLog("Web: cannot make the download file (%s)\n", std::strerror(errno));
    return false;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    close(sink.file);
    EngineLog("Web: libcurl would not start a transfer\n");
    return false;
  }
  // libcurl reads numeric options as long through variable arguments, so the type matters here.
  // The one value limits both connecting and the whole transfer.
  const long timeLimit = static_cast<long>(State().timeLimitMs.load());
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, address);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect could lead away from the maker's host, so none is followed.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which would be unsuitable with transfers
  // running on worker threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // An HTTP status of 400 or above becomes a failure, so a server's error page is not handed on as
  // the text.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeLimit);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeLimit);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tidefront");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToSink);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // libcurl calls the progress function only when this is off; without it the abort flag would go
  // unnoticed.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ReportProgress);
  const CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  // Closed before the results are judged, so each outcome releases the file. A close error also
  // fails the download, since it can report a late write problem.
  const bool closed = close(sink.file) == 0;
  // Checked ahead of the libcurl result, because a refused write also shows up there as a less
  // telling write error.
  if (sink.tooLong) {
    EngineLog("Web: answer longer than %zu bytes dropped\n", kMaxWebTextBytes);
    return false;
  }
  if (result != CURLE_OK) {
    EngineLog("Web: download failed (%s)\n", error[0] ? error : curl_easy_strerror(result));
    return false;
  }
  return closed;
}

void FetchWorker(std::string address) {
  std::string text;
  // Runs without holding the lock: the address check inside takes the same mutex, and callers can
  // poll for text during a slow download.
  const bool fetched = DownloadWebText(address.c_str(), text);
  WebState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (fetched) {
    state.fetchedText = std::move(text);
    state.textWaiting = true;
  }
  // Lowered under the same lock that stored the text, so a caller who sees no running fetches can
  // already take the result.
  --state.running;
  state.workersDone.notify_all();
}

}  // namespace

bool ParseWebAddress(const char* address, WebAddressParts& parts) {
  if (!address) return false;
  for (const char* at = address; *at; ++at) {
    const unsigned char c = static_cast<unsigned char>(*at);
    // Refuses spaces, control bytes, non-ASCII bytes and backslashes, which different address
    // readers may interpret differently.
    if (c <= 0x20 || c >= 0x7F || c == '\\') return false;
  }
  const char* colon = std::strstr(address, "://");
  if (!colon) return false;
  std::string scheme;
  for (const char* at = address; at < colon; ++at) scheme += Lower(*at);
  if (scheme != "http" && scheme != "https") return false;
  const char* authority = colon + 3;
  const size_t authorityLength = std::strcspn(authority, "/?#");
  const std::string hostAndPort(authority, authorityLength);
  // "maker.example@elsewhere" would lead elsewhere while reading like the maker's host.
  if (hostAndPort.empty() || hostAndPort.find('@') != std::string::npos) return false;
  const size_t portColon = hostAndPort.find(':');
  std::string host;
  for (char c : hostAndPort.substr(0, portColon)) host += Lower(c);
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  for (char c : host) {
    if (!IsHostCharacter(c)) return false;
  }
  uint32_t port = scheme == "https" ? 443 : 80;
  if (portColon != std::string::npos) {
    const std::string digits = hostAndPort.substr(portColon + 1);
    // At most five digits keeps the sum within 99999, so it cannot overflow before the range
    // check.
    if (digits.empty() || digits.size() > 5) return false;
    port = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (port == 0 || port > 65535) return false;
  }
  parts.scheme = scheme;
  parts.host = host;
  parts.port = port;
  parts.rest = authority + authorityLength;
  return true;
}

void SetWebHost(const char* base) {
  WebState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // Cleared before the new value is looked at, so a null, empty or unusable setting leaves no host
  // at all rather than the previous one.
  state.hostSet = false;
  state.hostText.clear();
  if (!base || !*base) return;
  WebAddressParts parts;
  if (!ParseWebAddress(base, parts) || !(parts.rest.empty() || parts.rest == "/")) {
    EngineLog("Web: the maker's host setting is not an http or https host; nothing will be sent\n");
    return;
  }
  state.host = parts;
  state.hostSet = true;
  // Keeps the spelling as given, minus trailing slashes, since MakeWebAddress puts in the slash
  // itself.
  state.hostText = base;
  while (!state.hostText.empty() && state.hostText.back() == '/') state.hostText.pop_back();
}

std::string WebHost() {
  WebState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.hostText;
}

bool HasWebHost() {
  WebState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.hostSet;
}

bool HasOrderLink() {
  WebState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.orderLinkSet;
}

void SetOrderLinkAddress(const char* address) {
  WebState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // A null or unusable address switches the order link off. Otherwise its whole site becomes
  // allowed, not just the one page.
  state.orderLinkSet = address && ParseWebAddress(address, state.orderLink);
}

bool IsAllowedWebAddress(const char* address) {
  WebAddressParts parts;
  if (!ParseWebAddress(address, parts)) return false;
  WebState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return (state.hostSet && SameSite(parts, state.host)) || (state.orderLinkSet && SameSite(parts, state.orderLink));
}

bool MakeWebAddress(const char* path, std::string& address) {
  const std::string host = WebHost();
  if (host.empty()) return false;
  address = host;
  if (path && *path && *path != '/') address += '/';
  if (path) address += path;
  return true;
}

// Zero becomes 1 because libcurl takes a zero timeout to mean no overall limit.
void SetWebTimeLimit(uint32_t milliseconds) { State().timeLimitMs.store(milliseconds ? milliseconds : 1); }

bool DownloadWebText(const char* address, std::string& text) {
  if (!IsAllowedWebAddress(address)) {
    EngineLog("Web: download refused, the address is not on the maker's host\n");
    return false;
  }
  InitCurlOnce();
  // Its destructor removes the file and folder on each return below, so the text must be read back
  // before this function ends.
  PrivateFolder folder;
  if (!folder.Made()) {
    EngineLog("Web: cannot make a private download folder (%s)\n", std::strerror(errno));
    return false;
  }
  const std::string filePath = folder.FilePath();
  if (!Transfer(address, filePath)) return false;
  std::vector<uint8_t> bytes;
  if (Failed(ReadWholeFile(filePath.c_str(), bytes))) {
    EngineLog("Web: cannot read the download back (%s)\n", LastFileError());
    return false;
  }
  text.assign(bytes.begin(), bytes.end());
  return true;
}

bool StartWebTextFetch(const char* address) {
  if (!IsAllowedWebAddress(address)) {
    EngineLog("Web: fetch refused, the address is not on the maker's host\n");
    return false;
  }
  // libcurl's global set-up runs once on the caller's thread, before any worker uses it.
  InitCurlOnce();
  WebState& state = State();
  {
    std::lock_guard<std::mutex> hold(state.lock);
    // Counted before the thread exists, so FinishWebFetches called right afterwards cannot miss
    // it; a failed start takes the count back.
    ++state.running;
  }
  try {
    // The worker gets its own copy of the address, as the caller's text may be gone before the
    // detached thread reads it.
    std::thread(FetchWorker, std::string(address)).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> hold(state.lock);
    --state.running;
    state.workersDone.notify_all();
    EngineLog("Web: cannot start the fetch worker\n");
    return false;
  }
  return true;
}

// Hands each fetched text over once; false means nothing is waiting and leaves the caller's string
// alone.
bool TakeWebText(std::string& text) {
  WebState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (!state.textWaiting) return false;
  text = std::move(state.fetchedText);
  state.fetchedText.clear();
  state.textWaiting = false;
  return true;
}

int32_t RunningWebFetches() {
  WebState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.running;
}

bool FinishWebFetches(uint32_t milliseconds) {
  WebState& state = State();
  std::unique_lock<std::mutex> hold(state.lock);
  if (state.running == 0) return true;
  state.abortTransfers.store(true);
  // Waiting releases the lock so workers can lower the count. The condition is tested again at
  // each wake-up, so one worker finishing does not end the wait while others run.
  const bool finished = state.workersDone.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                                   [&state] { return state.running == 0; });
  // Later fetches run normally again; a worker that outlived the wait still stops at its next report.
  if (finished) state.abortTransfers.store(false);
  return finished;
}
