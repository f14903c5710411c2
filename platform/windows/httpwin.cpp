// The HTTP GET on Windows: WinHTTP, a DLL of the system, so that radlot.exe
// still needs only what every Windows has. The redirects are followed here,
// one request each, so that their limit and the whole request's time are
// kept as with libcurl; the proxy comes from the variables curl honours,
// else from the system's setting.
#include <windows.h>
#include <winhttp.h>

#include <cwchar>
#include <string>

#include "platform/http.h"
#include "platform/windows/wide.h"

namespace http {

namespace {

// Closes a WinHTTP handle at the end of its scope.
class Handle {
public:
    // Takes ownership of the handle. A null one is accepted, so a failed open can be wrapped first
    // and tested through Get() afterwards.
    explicit Handle(HINTERNET h) : h_(h) {}
    ~Handle() {
        if (h_ != nullptr) WinHttpCloseHandle(h_);
    }
    // Not copyable: two objects holding the same handle would close it twice.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HINTERNET Get() const { return h_; }

private:
    HINTERNET h_;
};

// An unset variable and an empty one both give an empty text, so callers test only for empty.
std::wstring Variable(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? value : L"";
}

// The proxy the variables name for a scheme, as WinHTTP takes it
// ("host:port"), and the hosts that bypass it; empty for none.
std::wstring ProxyFor(bool secure, std::wstring& bypass) {
    // The scheme's own variable comes before the one for every scheme, and the first that isn't
    // empty wins.
    std::wstring proxy = secure ? Variable(L"https_proxy") : Variable(L"http_proxy");
    if (proxy.empty() && secure) proxy = Variable(L"HTTPS_PROXY");
    if (proxy.empty()) proxy = Variable(L"ALL_PROXY");
    if (proxy.empty()) proxy = Variable(L"all_proxy");
    if (const size_t scheme = proxy.find(L"://"); scheme != std::wstring::npos) proxy.erase(0, scheme + 3);
    while (!proxy.empty() && proxy.back() == L'/') proxy.pop_back();
    bypass = Variable(L"NO_PROXY");
    if (bypass.empty()) bypass = Variable(L"no_proxy");
    // The variable parts its hosts with commas, WinHTTP's bypass list with semicolons:
    // "localhost,intranet" becomes "localhost;intranet".
    for (wchar_t& c : bypass)
        if (c == L',') c = L';';
    return proxy;
}

struct Address {
    bool secure = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;  // with the query
};

// Splits a URL into what a request needs. False for a text WinHTTP can't parse, a scheme other
// than http or https, or an empty host; the address may already be partly overwritten by then.
bool Crack(const std::wstring& url, Address& address) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // With null pointers in the structure, a length of -1 asks WinHTTP to point into the URL's own
    // text. The parts are therefore not ended by a zero, and are copied below by pointer and
    // length while the URL still lives.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
    address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    // The scheme's default port (80 or 443) when the URL names none.
    address.port = parts.nPort;
    address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The extra part brings its own '?', so "/list" and "?page=2" simply join to "/list?page=2".
    if (parts.lpszExtraInfo != nullptr) address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (address.path.empty()) address.path = L"/";
    return !address.host.empty();
}

// Where a Location leads from the address it came from.
std::wstring Resolve(const Address& from, const std::wstring& location) {
    if (location.find(L"://") != std::wstring::npos) return location;
    // The port is always written out, so that a redirect within a server on port 8080 stays on
    // that port.
    std::wstring origin =
        std::wstring(from.secure ? L"https://" : L"http://") + from.host + L":" + std::to_wstring(from.port);
    if (!location.empty() && location[0] == L'/') return origin + location;
    // The query goes first, since a '/' inside it would be taken for the end of the folder: from
    // "/a/b?x=c/d", the location "e" leads to "/a/e".
    const std::wstring path = from.path.substr(0, from.path.find(L'?'));
    return origin + path.substr(0, path.rfind(L'/') + 1) + location;
}

// The failure a WinHTTP error means; `answered`: the server's response had
// begun (a time limit then is the whole request's).
Failure FailureOf(DWORD error, bool secure, bool answered) {
    switch (error) {
        case ERROR_WINHTTP_NAME_NOT_RESOLVED: return Failure::DNS;
        case ERROR_WINHTTP_CANNOT_CONNECT: return Failure::NO_CONNECTION;
        case ERROR_WINHTTP_TIMEOUT: return answered ? Failure::TIMEOUT : Failure::NO_ANSWER;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE: return Failure::TLS;
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            // Before any answer on a secure connection: the handshake failed.
            return secure && !answered ? Failure::TLS : Failure::CUT_SHORT;
        default: return Failure::OTHER;
    }
}

}  // namespace

// Each pass of the outer loop makes one request, which ends in a redirect to the next pass, a
// failure, or a body read to its end.
Response Get(const std::string& url, const Limits& limits) {
    Response response;
    // One deadline for all the hops and the body together, on a clock that changes to the system's
    // time don't move.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(limits.totalMs);
    auto left = [deadline]() -> int {
        const ULONGLONG now = GetTickCount64();
        // Tested before subtracting, because the unsigned difference would wrap round once the
        // deadline has passed.
        return now >= deadline ? 0 : static_cast<int>(deadline - now);
    };
    // Drops a body read in part but keeps the last status, which the reason's text is made with.
    auto fail = [&](Failure failure, const std::string& detail) {
        response.failure = failure;
        response.body.clear();
        response.reason = FailureText(failure, response.status, limits, detail);
        return response;
    };
    std::wstring current = files::Wide(url.c_str());
    Address address;
    if (!Crack(current, address)) return fail(Failure::OTHER, "not an http or https address");
    std::wstring bypass;
    const std::wstring proxy = ProxyFor(address.secure, bypass);
    // One session serves all hops. It is declared outside the loop, so each pass's request and
    // connection are closed before it.
    const Handle session(
        WinHttpOpen(L"radlot", proxy.empty() ? WINHTTP_ACCESS_TYPE_DEFAULT_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                    proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxy.c_str(),
                    proxy.empty() || bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str(), 0));
    if (session.Get() == nullptr) return fail(Failure::OTHER, "WinHTTP error " + std::to_string(GetLastError()));
    // hop counts the redirects already followed: with a limit of 5, the sixth Location is refused.
    for (long hop = 0;; ++hop) {
        // The shorter of the connect limit and the time left: with 800 ms left, a limit of 3000
        // becomes 800.
        const int connectMs = static_cast<int>(limits.connectMs < left() ? limits.connectMs : left());
        WinHttpSetTimeouts(session.Get(), connectMs, connectMs, left(), left());
        const Handle connection(WinHttpConnect(session.Get(), address.host.c_str(), address.port, 0));
        if (connection.Get() == nullptr) return fail(FailureOf(GetLastError(), address.secure, false), "");
        const Handle request(WinHttpOpenRequest(connection.Get(), L"GET", address.path.c_str(), nullptr,
                                                WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                address.secure ? WINHTTP_FLAG_SECURE : 0));
        if (request.Get() == nullptr) return fail(Failure::OTHER, "WinHTTP error " + std::to_string(GetLastError()));
        // WinHTTP would otherwise follow redirects by itself, and the hop count below would not
        // see them.
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        WinHttpSetOption(request.Get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
        if (!WinHttpSendRequest(request.Get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !WinHttpReceiveResponse(request.Get(), nullptr)) {
            // Read at once, before another system call can replace it.
            const DWORD error = GetLastError();
            // With no time left the whole request's limit has run out; otherwise FailureOf reports
            // a server that gave no answer.
            if (error == ERROR_WINHTTP_TIMEOUT && left() == 0) return fail(Failure::TIMEOUT, "");
            return fail(FailureOf(error, address.secure, false), "WinHTTP error " + std::to_string(error));
        }
        // Stays 0 if the status can't be read, which the check for 200 to 299 then refuses.
        DWORD status = 0;
        DWORD size = sizeof status;
        WinHttpQueryHeaders(request.Get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
        response.status = static_cast<long>(status);
        // A 3xx without a Location, or with one too long for the buffer, falls through and fails
        // as a status.
        if (status >= 300 && status <= 399) {
            wchar_t location[2048];
            DWORD bytes = sizeof location;
            if (WinHttpQueryHeaders(request.Get(), WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location,
                                    &bytes, WINHTTP_NO_HEADER_INDEX)) {
                if (hop >= limits.maxRedirects) return fail(Failure::REDIRECTS, "");
                // Resolved against the old address before Crack overwrites it.
                current = Resolve(address, location);
                if (!Crack(current, address)) return fail(Failure::OTHER, "a redirect to an address not http or https");
                continue;
            }
        }
        if (status < 200 || status > 299) return fail(Failure::STATUS, "");
        // The length the server gives, when it gives one.
        wchar_t lengthText[32];
        DWORD lengthBytes = sizeof lengthText;
        // -1 means no length was given, which keeps it apart from a true length of 0.
        long long length = -1;
        if (WinHttpQueryHeaders(request.Get(), WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, lengthText,
                                &lengthBytes, WINHTTP_NO_HEADER_INDEX))
            length = std::wcstoll(lengthText, nullptr, 10);
        // Refused before any of the body is read; the loop below still counts, as the length may
        // be missing.
        if (length > static_cast<long long>(limits.maxBytes)) return fail(Failure::TOO_LARGE, "");
        char buffer[16384];
        for (;;) {
            // Worked out anew for each piece, so that a server sending a few bytes at a time can't
            // stretch the request past its deadline.
            const int remaining = left();
            if (remaining == 0) return fail(Failure::TIMEOUT, "");
            WinHttpSetOption(request.Get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, const_cast<int*>(&remaining),
                             sizeof remaining);
            // What has come, so that a read never waits for a full buffer.
            DWORD ready = 0;
            if (!WinHttpQueryDataAvailable(request.Get(), &ready)) {
                const DWORD error = GetLastError();
                if (error == ERROR_WINHTTP_TIMEOUT) return fail(Failure::TIMEOUT, "");
                return fail(FailureOf(error, address.secure, true), "WinHTTP error " + std::to_string(error));
            }
            // Nothing ready after a successful call means the end of the body.
            if (ready == 0) break;
            DWORD got = 0;
            // More may be ready than the buffer holds: of 40000 bytes, 16384 are read now and the
            // rest in later rounds.
            if (!WinHttpReadData(request.Get(), buffer, ready < sizeof buffer ? ready : sizeof buffer, &got)) {
                const DWORD error = GetLastError();
                if (error == ERROR_WINHTTP_TIMEOUT) return fail(Failure::TIMEOUT, "");
                return fail(FailureOf(error, address.secure, true), "WinHTTP error " + std::to_string(error));
            }
            if (got == 0) break;
            // Compared with the room left before appending, so the body never grows past the
            // limit: with a limit of 1000 and 900 held, a piece of 200 is refused.
            if (got > limits.maxBytes - response.body.size()) return fail(Failure::TOO_LARGE, "");
            response.body.append(buffer, got);
        }
        // A connection may close early without a read failing: 600 bytes of a promised 1000 is a
        // failure, not a short success.
        if (length >= 0 && static_cast<long long>(response.body.size()) < length) return fail(Failure::CUT_SHORT, "");
        response.failure = Failure::NONE;
        return response;
    }
}

}  // namespace http
