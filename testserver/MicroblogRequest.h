#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>

#include "testserver/FormText.h"
#include "testserver/MultipartBody.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// A request to a loopback microblog service, read once: the decoded pairs of
// its query, of a form body (a POST body typed as a form, or of no type at
// all) or the text parts of a multipart form body, that body's files, the
// parameters of an "Authorization: OAuth" header (realm left out), and the
// address it was sent to as RFC 5849 writes it in a base string (section
// 3.4.1.2: scheme and host in lower case, the port only when not the
// scheme's own, the path as sent). A plain value.
class MicroblogRequest {
public:
    // `secure` says that the HTTPS listener took it.
    static MicroblogRequest read(const httplib::Request& request, bool secure);

    // False when an escape does not decode or a multipart body is not framed.
    bool wellFormed() const { return wellFormed_; }
    const std::string& method() const { return method_; }
    const FormText::Pairs& query() const { return query_; }
    const FormText::Pairs& body() const { return body_; }
    const FormText::Pairs& authorization() const { return authorization_; }
    const std::optional<MultipartBody>& multipart() const { return multipart_; }
    const std::string& baseUri() const { return baseUri_; }

    // The first value of the name in the query, the header, then the body.
    std::optional<std::string> parameter(std::string_view name) const;
    std::string parameterOr(std::string_view name, std::string fallback = {}) const;

private:
    bool wellFormed_ = true;
    std::string method_;
    FormText::Pairs query_;
    FormText::Pairs body_;
    FormText::Pairs authorization_;
    std::optional<MultipartBody> multipart_;
    std::string baseUri_;

    void readBody(const httplib::Request& request);
    void readAuthorization(const std::string& header);
    static std::string baseUriOf(const httplib::Request& request, bool secure);
};

}  // namespace velora::testserver
