// The HTTP GET against the local server (tests/httpserver.h): the body whole
// and unchanged, a redirect followed, and each failure named as its kind.
#include "platform/http.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/httpserver.h"

namespace {

class HttpGet : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // A proxy of the machine's is never asked for the local server.
#ifdef _WIN32
        _putenv("NO_PROXY=127.0.0.1");
#else
        setenv("NO_PROXY", "127.0.0.1", 1);
#endif
        TheServer.Start();
    }
    static void TearDownTestSuite() { TheServer.Stop(); }
    void SetUp() override {
        if (!TheServer.Started()) GTEST_SKIP() << "no local server (RADLOT_TEST_SERVER under Wine)";
    }
    static testserver::Server TheServer;
};
testserver::Server HttpGet::TheServer;

// Bytes no text reader would pass unchanged: NUL, CR LF, a lone CR, UTF-8.
const std::string BODY = std::string("{\"draw\":\r\n\"r\xC3\xA4tt\"\r}\0tail", 22);

TEST_F(HttpGet, TheBodyComesWholeAndUnchangedAlsoThroughARedirect) {
    TheServer.Put("some/file", BODY);
    for (const char* mode : {"ok", "hop"}) {
        const http::Response r = http::Get(TheServer.Base(mode) + "/some/file", http::Limits{});
        EXPECT_EQ(r.failure, http::Failure::NONE) << mode << ": " << r.reason;
        EXPECT_EQ(r.status, 200) << mode;
        EXPECT_EQ(r.body, BODY) << mode;
    }
}

TEST_F(HttpGet, EachFailureIsNamedByItsKind) {
    TheServer.Put("some/file", std::string(200, 'x'));
    // The drip sends one byte a second: it meets a short whole-request limit.
    // The other cases keep the usual limits, so that a busy machine cannot
    // turn their failure into a timeout.
    http::Limits quick;
    quick.totalMs = 1500;
    const std::string https = "https://127.0.0.1:" + std::to_string(TheServer.port) + "/ok/some/file";
    struct Case {
        std::string url;
        http::Failure failure;
        const char* reason;
    };
    const Case cases[] = {
        {TheServer.Base("ok") + "/no/such/file", http::Failure::STATUS, "the server answered HTTP 404"},
        {TheServer.Base("status500") + "/some/file", http::Failure::STATUS, "the server answered HTTP 500"},
        {TheServer.RefusedBase() + "/some/file", http::Failure::NO_CONNECTION,
         "no connection to the server (refused, or no network)"},
        {TheServer.Base("cut") + "/some/file", http::Failure::CUT_SHORT, "the answer was cut short"},
        {TheServer.Base("drip") + "/some/file", http::Failure::TIMEOUT, "not done within 1.5 s"},
        {TheServer.Base("loop") + "/some/file", http::Failure::REDIRECTS, "more than 5 redirects"},
        {TheServer.Base("big") + "/some/file", http::Failure::TOO_LARGE, "the answer is larger than 10 MB"},
        {TheServer.Base("bigstream") + "/some/file", http::Failure::TOO_LARGE, "the answer is larger than 10 MB"},
        {https, http::Failure::TLS, "the secure connection (TLS) failed"},
    };
    for (const Case& c : cases) {
        const http::Response r = http::Get(c.url, c.failure == http::Failure::TIMEOUT ? quick : http::Limits{});
        EXPECT_EQ(r.failure, c.failure) << c.url << ": " << r.reason;
        EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << c.url << ": " << r.reason;
        EXPECT_EQ(r.reason.find('\n'), std::string::npos) << r.reason;
        EXPECT_TRUE(r.body.empty()) << c.url;
    }
}

TEST(HttpText, LimitsAreShownAsTheUserSetsThem) {
    http::Limits limits;
    EXPECT_EQ(http::FailureText(http::Failure::NO_ANSWER, 0, limits, ""), "no connection within 10 s");
    EXPECT_EQ(http::FailureText(http::Failure::TIMEOUT, 0, limits, ""), "not done within 30 s");
    limits.totalMs = 250;
    EXPECT_EQ(http::FailureText(http::Failure::TIMEOUT, 0, limits, ""), "not done within 0.25 s");
}

}  // namespace
