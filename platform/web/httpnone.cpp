// The browser edition fetches nothing: the page's file buttons bring the
// operator's files in.
#include "platform/http.h"

namespace http {

Response Get(const std::string& /*url*/, const Limits& limits) {
    Response response;
    response.failure = Failure::UNAVAILABLE;
    response.reason = FailureText(Failure::UNAVAILABLE, 0, limits, "");
    return response;
}

}  // namespace http
