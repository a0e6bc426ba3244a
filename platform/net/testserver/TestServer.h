#pragma once
// A loopback HTTP server for tests: serves strings and files at paths and plays the failures a real
// network shows (error statuses, slow answers, reset connections, bodies cut short). Unknown paths
// answer 404. Listens on 127.0.0.1 on free ports; starts in the constructor, stops in the destructor.
// Stopping waits (up to a second) for clients that still hold a connection open, so let the server
// outlive the engines that use it: declare it first.
//
//   eng::TestServer server;
//   server.Serve("/ids.json", R"({"Android":[]})");
//   auto req = client.Get(server.Url("/ids.json"));
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class TestServer {
 public:
  enum class Fault {
    None,
    Reset,     // the connection is dropped (TCP reset) after the request arrives, with no answer
    Truncate,  // the answer declares `declaredLength` bytes and sends only `body`, then closes
  };

  struct Route {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::string filePath;      // when set, the body is this file's content, read at request time
    double delaySeconds = 0;   // wait before answering
    Fault fault = Fault::None;
    size_t declaredLength = 0;  // Truncate only
    bool chunked = false;       // send without a Content-Length
  };

  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Address of `path` on this server, e.g. "http://127.0.0.1:40123/ids.json".
  std::string Url(std::string_view path) const;
  int port() const;

  void Set(std::string path, Route route);
  void Serve(std::string path, std::string body, std::string contentType = "text/plain");
  void ServeFile(std::string path, std::string filePath, std::string contentType = "application/octet-stream");
  void Status(std::string path, int status, std::string body = {});
  void Slow(std::string path, double delaySeconds, std::string body = {});
  void Reset(std::string path);
  void Truncated(std::string path, std::string body, size_t declaredLength);
  void Remove(const std::string& path);

  // Requests that reached `path` so far.
  int Hits(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
