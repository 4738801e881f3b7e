// A tiny HTTP server on the loopback address for the update check's tests: each request
// gets the raw response stored for its path (the "/not-found" one for any other path).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace feedtest {

struct Response {
    std::string bytes;
    bool holdOpen = false; // keeps the connection open until the client closes it
};

// A tiny HTTP server on the loopback address: answers each request with the raw response
// stored for its path (404 for any other) and closes the connection.
class FeedServer {
  public:
    explicit FeedServer(std::map<std::string, Response> responses)
        : responses(std::move(responses)), listener(listenOnLoopback(port, 16)),
          thread([this] { serve(); }) {}

    ~FeedServer() {
        stopping = true;
        thread.join();
        ::close(listener);
    }

    int connections() const { return accepted; }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    static int listenOnLoopback(int& port, int backlog) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd, backlog) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback address");
        port = ntohs(address.sin_port);
        return fd;
    }

  private:
    void serve() {
        while (!stopping) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) continue;
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0) continue;
            ++accepted;
            answer(client);
            ::close(client);
        }
    }

    void answer(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const auto n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        const auto start = request.find(' ') + 1;
        const auto path = request.substr(start, request.find(' ', start) - start);
        const auto found = responses.find(path);
        const auto& response =
            found != responses.end() ? found->second : responses.at("/not-found");
        const auto& bytes = response.bytes;
        for (size_t sent = 0; sent < bytes.size();) {
            const auto n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
        if (response.holdOpen)
            while (!stopping && ::recv(client, buffer, sizeof buffer, 0) > 0) {
            }
        ::shutdown(client, SHUT_WR);
    }

    std::map<std::string, Response> responses;
    int port = 0;
    int listener;
    std::atomic<bool> stopping{false};
    std::atomic<int> accepted{0};
    std::thread thread;
};

// A response with its length announced, or delimited by closing the connection.
inline Response response(const std::string& status, const std::string& body,
                         bool announced = true) {
    std::string head = "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\n";
    if (announced) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return {head + "Connection: close\r\n\r\n" + body};
}

} // namespace feedtest
