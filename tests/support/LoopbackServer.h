// A tiny HTTP server on 127.0.0.1 for download tests: it answers, fails or holds each request as told.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/ProcessGuards.h"

namespace loopback {

// What the server does with each request.
enum class Answer {
  Text,         // 200 with the body
  ServerError,  // 500 with a short body
  Close,        // closes the connection without a word
  Hold,         // waits until Release (or the server stops), then answers 200 with the body
};

// Serves one connection at a time on an ephemeral port of 127.0.0.1 until destroyed.
class Server {
 public:
  Server() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 8) != 0) {
      std::abort();
    }
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    worker = std::thread([this] { Serve(); });
  }
  ~Server() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
      released = true;
    }
    changed.notify_all();
    worker.join();
    close(listener);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // "http://127.0.0.1:port"
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
  int Port() const { return port; }

  void SetAnswer(Answer newAnswer, std::string newBody) {
    std::lock_guard<std::mutex> hold(lock);
    answer = newAnswer;
    body = std::move(newBody);
    released = false;
  }
  // Lets held requests answer.
  void Release() {
    {
      std::lock_guard<std::mutex> hold(lock);
      released = true;
    }
    changed.notify_all();
  }
  int Requests() const { return requests.load(); }
  std::string LastRequestLine() {
    std::lock_guard<std::mutex> hold(lock);
    return lastRequestLine;
  }

 private:
  void Serve() {
    for (;;) {
      {
        std::lock_guard<std::mutex> hold(lock);
        if (stopping) return;
      }
      pollfd waiting{listener, POLLIN, 0};
      if (poll(&waiting, 1, 20) <= 0) continue;
      const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      Respond(connection);
      close(connection);
    }
  }

  void Respond(int connection) {
    std::string request;
    char chunk[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd readable{connection, POLLIN, 0};
      if (poll(&readable, 1, 2000) <= 0) return;
      const ssize_t got = read(connection, chunk, sizeof(chunk));
      if (got <= 0) return;
      request.append(chunk, static_cast<size_t>(got));
    }
    loopback::Answer mode;
    std::string text;
    {
      std::unique_lock<std::mutex> hold(lock);
      lastRequestLine = request.substr(0, request.find("\r\n"));
      ++requests;
      if (answer == loopback::Answer::Hold) changed.wait(hold, [this] { return released; });
      mode = answer;
      text = body;
    }
    if (mode == loopback::Answer::Close) return;
    const char* status = mode == loopback::Answer::ServerError ? "500 Internal Server Error" : "200 OK";
    if (mode == loopback::Answer::ServerError) text = "broken";
    const std::string reply = std::string("HTTP/1.1 ") + status +
                              "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
                              "\r\nConnection: close\r\n\r\n" + text;
    size_t sent = 0;
    while (sent < reply.size()) {
      const ssize_t put = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) return;
      sent += static_cast<size_t>(put);
    }
  }

  int listener = -1;
  int port = 0;
  std::thread worker;
  std::mutex lock;
  std::condition_variable changed;
  bool stopping = false;
  bool released = false;
  loopback::Answer answer = loopback::Answer::Text;
  std::string body;
  std::string lastRequestLine;
  std::atomic<int> requests{0};
};

// Polls the condition every 5 ms until it holds or the time is up; whether it held.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Clears the proxy settings for the life of the object, so loopback requests go straight to the server.
class NoProxy {
 public:
  NoProxy() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      environment.Set(name, nullptr);
  }

 private:
  testsupport::ScopedEnvironment environment;
};

}  // namespace loopback
