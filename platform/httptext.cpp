#include "platform/http.h"

namespace http {

namespace {

// Milliseconds as seconds: "10 s", "1.5 s".
std::string Seconds(long ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string part = std::to_string(1000 + ms % 1000).substr(1);
        while (part.back() == '0') part.pop_back();
        text += "." + part;
    }
    return text + " s";
}

// Bytes as the largest whole unit: "10 MB", "4096 bytes".
std::string Size(size_t bytes) {
    if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " kB";
    return std::to_string(bytes) + " bytes";
}

std::string With(const std::string& text, const std::string& detail) {
    return detail.empty() ? text : text + " (" + detail + ")";
}

}  // namespace

std::string FailureText(Failure failure, long status, const Limits& limits, const std::string& detail) {
    switch (failure) {
        case Failure::NONE: return "done";
        case Failure::STATUS: return "the server answered HTTP " + std::to_string(status);
        case Failure::NO_CONNECTION: return "no connection to the server (refused, or no network)";
        case Failure::DNS: return "the server's name cannot be found (DNS)";
        case Failure::TLS: return With("the secure connection (TLS) failed", detail);
        case Failure::NO_ANSWER: return "no connection within " + Seconds(limits.connectMs);
        case Failure::TIMEOUT: return "not done within " + Seconds(limits.totalMs);
        case Failure::TOO_LARGE: return "the answer is larger than " + Size(limits.maxBytes);
        case Failure::CUT_SHORT: return "the answer was cut short";
        case Failure::REDIRECTS: return "more than " + std::to_string(limits.maxRedirects) + " redirects";
        case Failure::OTHER: return With("the request failed", detail);
        case Failure::UNAVAILABLE: return "this edition of radlot does not fetch";
    }
    return With("the request failed", detail);
}

}  // namespace http
