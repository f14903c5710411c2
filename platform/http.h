// One HTTP GET, the whole answer held in memory: the pools operator's public
// draw data. HTTPS is checked against the system's certificates; a proxy is
// taken from the variables that curl honours (http_proxy, https_proxy,
// HTTPS_PROXY, ALL_PROXY, NO_PROXY), on Windows too. Uses the operating
// system's own client where it has one (WinHTTP on Windows), libcurl
// elsewhere; the browser edition fetches nothing.
#pragma once

#include <cstddef>
#include <string>

namespace http {

// How a GET ended.
enum class Failure {
    NONE,           // a 2xx answer, its body whole
    STATUS,         // the server answered with another status
    NO_CONNECTION,  // no connection: refused, no route, no network
    DNS,            // the host's name (or the proxy's) cannot be found
    TLS,            // the secure connection failed: certificate, handshake
    NO_ANSWER,      // no connection within the connect limit
    TIMEOUT,        // not done within the whole limit
    TOO_LARGE,      // the body is larger than the limit
    CUT_SHORT,      // the connection ended before the whole body came
    REDIRECTS,      // more redirects than the limit
    OTHER,          // anything else (a malformed address, an unsupported scheme, no memory)
    UNAVAILABLE,    // this edition of the program does not fetch
};

struct Limits {
    long connectMs = 10000;      // to have a connection
    long totalMs = 30000;        // for the whole request, redirects and body included
    size_t maxBytes = 10 << 20;  // of the body
    long maxRedirects = 5;
};

struct Response {
    Failure failure = Failure::OTHER;
    long status = 0;     // the last HTTP status seen, 0 when none came
    std::string body;    // the whole body when failure is NONE
    std::string reason;  // one line, for a message: "HTTP 404", "connection refused", ...
};

// GETs `url` (http:// or https://) within the limits.
Response Get(const std::string& url, const Limits& limits);

// The one line for a failure, the same from every client: `detail` is the
// client's own word where it adds one (a TLS error, a malformed address).
std::string FailureText(Failure failure, long status, const Limits& limits, const std::string& detail);

}  // namespace http
