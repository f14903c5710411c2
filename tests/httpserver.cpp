// The pools operator's draw data as the fetch tests need it: a small HTTP
// server on 127.0.0.1 that the tests start and stop, never reaching outside
// the machine. Run as `radlot_test_server ROOT`: it listens on a free port,
// prints "port N refused M" on standard output (M a port where a connection
// is refused) and answers until it is ended. A TLS handshake gets a plain
// answer, which fails it.
//
// The first part of a request's path says how it answers; the rest names a
// file of ROOT, its slashes as '_' (/ok/draw/1/stryktipset/draws/4969 serves
// ROOT/draw_1_stryktipset_draws_4969):
//   /ok/...       the file, or 404 when there is none
//   /status500/...  500 with a short body
//   /garbage/...  200 with a body that is not JSON
//   /cut/...      the file's Content-Length, half of its bytes, then the end
//   /drip/...     the file one byte a second
//   /loop/...     302 to the same address, for ever
//   /big/...      200 with a body of 10 MB and one byte, its length given
//   /bigstream/...  the same without a length, to the connection's end
//   /hop/...      302 to /ok/... on the same server
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

std::string Root;

bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string Head(int status, const char* text, long length, const std::string& extra = "") {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + text + "\r\n";
    if (length >= 0) head += "Content-Length: " + std::to_string(length) + "\r\n";
    return head + extra + "Content-Type: application/json\r\nConnection: close\r\n\r\n";
}

bool ReadFile(const std::string& rest, std::string& body) {
    std::string name = rest;
    for (char& c : name)
        if (c == '/') c = '_';
    if (name.empty() || name.find("..") != std::string::npos) return false;
    std::ifstream in(Root + "/" + name, std::ios::binary);
    if (!in) return false;
    body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void Answer(int fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, static_cast<size_t>(n));
        if (static_cast<unsigned char>(request[0]) == 0x16) break;
    }
    // A TLS handshake on this plain server: an answer no TLS client takes.
    if (static_cast<unsigned char>(request[0]) == 0x16) {
        SendAll(fd, "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
        return;
    }
    // "GET /mode/rest HTTP/1.1"
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    const size_t slash = path.find('/', 1);
    const std::string mode = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    std::string body;
    const bool found = ReadFile(rest, body);
    const long size = static_cast<long>(body.size());
    constexpr long BIG = (10L << 20) + 1;
    if (mode == "ok" && found) {
        SendAll(fd, Head(200, "OK", size) + body);
    } else if (mode == "status500") {
        SendAll(fd, Head(500, "Internal Server Error", 5) + "oops\n");
    } else if (mode == "garbage") {
        const std::string text = "<html>this is not the draw</html>\n";
        SendAll(fd, Head(200, "OK", static_cast<long>(text.size())) + text);
    } else if (mode == "cut" && found) {
        SendAll(fd, Head(200, "OK", size) + body.substr(0, body.size() / 2));
    } else if (mode == "drip" && found) {
        if (!SendAll(fd, Head(200, "OK", size))) return;
        for (const char c : body) {
            if (!SendAll(fd, std::string(1, c))) return;
            sleep(1);
        }
    } else if (mode == "loop") {
        SendAll(fd, Head(302, "Found", 0, "Location: " + path + "\r\n"));
    } else if (mode == "hop") {
        SendAll(fd, Head(302, "Found", 0, "Location: /ok/" + rest + "\r\n"));
    } else if (mode == "big" || mode == "bigstream") {
        if (!SendAll(fd, Head(200, "OK", mode == "big" ? BIG : -1))) return;
        const std::string block(1 << 16, ' ');
        for (long left = BIG; left > 0; left -= static_cast<long>(block.size()))
            if (!SendAll(fd,
                         left >= static_cast<long>(block.size()) ? block : block.substr(0, static_cast<size_t>(left))))
                return;
    } else {
        SendAll(fd, Head(404, "Not Found", 10) + "not found\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: radlot_test_server ROOT\n");
        return 2;
    }
    Root = argv[1];
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("radlot_test_server");
        return 1;
    }
    // A port bound and never listened on: a connection to it is refused.
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in closedAddress = address;
    closedAddress.sin_port = 0;
    socklen_t closedLength = sizeof closedAddress;
    if (closed < 0 || bind(closed, reinterpret_cast<sockaddr*>(&closedAddress), sizeof closedAddress) != 0 ||
        getsockname(closed, reinterpret_cast<sockaddr*>(&closedAddress), &closedLength) != 0) {
        std::perror("radlot_test_server");
        return 1;
    }
    std::printf("port %d refused %d\n", ntohs(address.sin_port), ntohs(closedAddress.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        std::thread([fd] {
            Answer(fd);
            shutdown(fd, SHUT_WR);
            close(fd);
        }).detach();
    }
}
