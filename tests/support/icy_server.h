// A tiny internet-radio server for the stream tests: on 127.0.0.1 and a port
// the system chooses, it answers every request with an endless MP3 stream in
// the ICY dialect (station name and genre in the headers, the title playing
// now in a metadata block every `metaInterval` bytes, when the client asks
// for them with "Icy-MetaData: 1").
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Loops the given audio to one client at a time from a single background thread. start() opens the
// listener and launches serve(), which accepts a client and hands it to talk(); that reads the
// request, sends the headers and streams until the client goes or stop() clears running_. Waits go
// through waitFor(), so the thread notices a stop. Audio and texts are set only in the constructor
// and need no lock; the two atomics are what the threads share while serving. url() needs the port
// that start() finds.
class IcyServer {
public:
    IcyServer(std::vector<char> audio, std::string name, std::string genre, std::string title)
        : audio_(std::move(audio)),
          name_(std::move(name)),
          genre_(std::move(genre)),
          title_(std::move(title)) {}
    ~IcyServer() { stop(); }

    /** Listens and serves on a thread of its own; false when no socket. */
    bool start() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0 || audio_.empty()) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;  // any free port
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        // The bind asked for port 0, so only getsockname() knows the real port. It is stored
        // before the thread starts.
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
        return true;
    }
    // Joins before closing, because the thread polls listener_ until it ends. Safe to repeat, as
    // the destructor does after an explicit stop; running_ is never set again, so a stopped server
    // cannot serve anew.
    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
        listener_ = -1;
    }
    /** "http://127.0.0.1:<port>/<path>". */
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    /** Whether a client asked for the metadata blocks. */
    bool metadataAsked() const { return metadataAsked_; }

    static constexpr int metaInterval = 4096;

private:
    // Polls in 50 ms slices so that a cleared running_ ends the wait soon. A hang-up reported
    // together with the wanted event still counts as ready, so bytes that arrived before it can be
    // read.
    bool waitFor(int fd, short events) {
        while (running_) {
            pollfd p{fd, events, 0};
            const int ready = poll(&p, 1, 50);
            if (ready > 0)
                return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 ||
                       (p.revents & events) != 0;
            if (ready < 0) return false;
        }
        return false;
    }
    void serve() {
        while (running_) {
            if (!waitFor(listener_, POLLIN)) continue;
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // Blocks this loop until the client is done; further clients wait in the listen
            // backlog.
            talk(client);
            close(client);
        }
    }
    bool sendAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            if (!waitFor(fd, POLLOUT)) return false;
            // MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE that would
            // end the test program. MSG_DONTWAIT keeps a full socket buffer from blocking here,
            // out of reach of stop().
            const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (sent <= 0) return false;
            data += sent;
            size -= static_cast<size_t>(sent);
        }
        return true;
    }
    void talk(int client) {
        std::string request;
        char buffer[1024];
        // The request may arrive in pieces, so it is gathered up to the blank line. Past the size
        // cap, reading ends and the answer is sent anyway.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            if (!waitFor(client, POLLIN)) return;
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<size_t>(got));
        }
        std::string lower = request;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool meta = lower.find("icy-metadata: 1") != std::string::npos;
        if (meta) metadataAsked_ = true;
        std::string head = "ICY 200 OK\r\nicy-name: " + name_ + "\r\nicy-genre: " + genre_ +
                           "\r\nContent-Type: audio/mpeg\r\n";
        if (meta) head += "icy-metaint: " + std::to_string(metaInterval) + "\r\n";
        head += "\r\n";
        if (!sendAll(client, head.data(), head.size())) return;
        // The title block: its length in 16-byte units, then the text padded.
        std::string block = "StreamTitle='" + title_ + "';";
        // Rounds up to whole 16-byte units: the title "Song" gives 19 characters, padded to 32, so
        // the length byte put in front is 2 and does not count itself.
        block.resize((block.size() + 15) / 16 * 16, '\0');
        block.insert(block.begin(), static_cast<char>(block.size() / 16));
        size_t at = 0;
        while (running_) {
            std::string chunk;
            while (chunk.size() < static_cast<size_t>(metaInterval)) {
                // Wraps round the audio: with 3000 bytes, the first chunk takes 3000 and then
                // 1096, and the next starts at 1096. start() refuses empty audio, which would make
                // the modulo divide by zero.
                const size_t take = std::min(audio_.size() - at, metaInterval - chunk.size());
                chunk.append(audio_.data() + at, take);
                at = (at + take) % audio_.size();
            }
            if (!sendAll(client, chunk.data(), chunk.size())) return;
            if (meta && !sendAll(client, block.data(), block.size())) return;
        }
    }

    std::vector<char> audio_;
    std::string name_, genre_, title_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> running_{true};
    std::atomic<bool> metadataAsked_{false};
};
