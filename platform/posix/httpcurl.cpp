/*
 * Fetches one http or https address into memory through libcurl and turns the outcome into a
 * failure kind with a text for it. Get sets up a handle, and while the transfer runs libcurl
 * passes each piece of the body to TakeBody, which collects it in the response through a Sink.
 * Afterwards the Sink's flag, the transfer's code and the HTTP status are weighed in that order.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace http {

namespace {

// What the body's writer keeps between calls.
struct Sink {
    std::string* body;
    size_t maxBytes;
    // Tells our own stop from others: libcurl reports it as a plain write error, which FailureOf
    // would make OTHER.
    bool tooLarge = false;
};

size_t TakeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // The body never grows past maxBytes, so the subtraction cannot wrap. With a limit of 1000 and
    // 900 held, 100 more bytes fit and 101 are refused whole.
    if (bytes > sink->maxBytes - sink->body->size()) {
        sink->tooLarge = true;
        return 0;  // less than given: the transfer stops
    }
    sink->body->append(data, bytes);
    return bytes;
}

// The failure a finished transfer's code means.
Failure FailureOf(CURLcode code, bool connected) {
    switch (code) {
        case CURLE_OK: return Failure::NONE;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return Failure::DNS;
        case CURLE_COULDNT_CONNECT: return Failure::NO_CONNECTION;
        // One code covers both time limits; whether a connection was made tells a slow answer from
        // none.
        case CURLE_OPERATION_TIMEDOUT: return connected ? Failure::TIMEOUT : Failure::NO_ANSWER;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_USE_SSL_FAILED: return Failure::TLS;
        case CURLE_TOO_MANY_REDIRECTS: return Failure::REDIRECTS;
        case CURLE_FILESIZE_EXCEEDED: return Failure::TOO_LARGE;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2_STREAM: return Failure::CUT_SHORT;
        default: return Failure::OTHER;
    }
}

}  // namespace

Response Get(const std::string& url, const Limits& limits) {
    static std::once_flag Started;
    static CURLcode StartedCode = CURLE_OK;
    // The global setup runs once even with several threads calling; its result is kept, so after a
    // failed setup later calls fail too.
    std::call_once(Started, [] { StartedCode = curl_global_init(CURL_GLOBAL_DEFAULT); });
    Response response;
    if (StartedCode != CURLE_OK) {
        response.reason = FailureText(Failure::OTHER, 0, limits, curl_easy_strerror(StartedCode));
        return response;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        response.reason = FailureText(Failure::OTHER, 0, limits, "no memory");
        return response;
    }
    char detail[CURL_ERROR_SIZE] = "";
    Sink sink{&response.body, limits.maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    // Keeps libcurl from using signals for its timeouts, which do not mix with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalMs);
    // Stops early when the server announces too large a size; TakeBody still has to count, as the
    // size may be unannounced or grow when decoded.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // whatever this libcurl can decode
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "radlot");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(curl);
    // Both values belong to the handle, so they are read before its cleanup.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    curl_easy_cleanup(curl);

    response.failure = sink.tooLarge ? Failure::TOO_LARGE : FailureOf(code, connectTime > 0 || response.status > 0);
    // An error page is a finished transfer to libcurl: a 404 arrives here as NONE and becomes
    // STATUS.
    if (response.failure == Failure::NONE && (response.status < 200 || response.status > 299))
        response.failure = Failure::STATUS;
    if (response.failure != Failure::NONE) {
        // A failed fetch hands out no partial body or error page.
        response.body.clear();
        // The array began as zeros and its last byte is not written, so the text stays terminated.
        if (detail[0] == '\0') std::strncpy(detail, curl_easy_strerror(code), sizeof detail - 1);
        response.reason = FailureText(response.failure, response.status, limits, detail);
    }
    return response;
}

}  // namespace http
