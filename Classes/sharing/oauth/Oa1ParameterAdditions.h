#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Classes/sharing/oauth/Oa1RequestParameter.h"
#include "platform/foundation/Url.h"
#include "platform/net/URLRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The request parameters of any URL request as the OAuth consumer reads and
// writes them: from the query of a GET or DELETE or of a multipart request,
// else from a form body. Stateless; thread-safe.
class Oa1ParameterAdditions {
public:
    static constexpr const char* kMultipartTypePrefix = "multipart/form-data; boundary=";
    static constexpr const char* kFormType = "application/x-www-form-urlencoded";

    // In text order; nullopt when there is no parameter text. A piece
    // without "=" is a name with an empty value; a name or value whose
    // escapes do not decode to UTF-8 is kept as written. Reading a multipart
    // request's parameters removes its query.
    static std::optional<std::vector<Oa1RequestParameter>> parameters(URLRequest& request);
    // A GET or DELETE gets them as its whole query; any other method as a
    // form body with its length and type.
    static void setParameters(URLRequest& request, const std::vector<Oa1RequestParameter>& parameters);

    // The absolute address before the first "?".
    static std::string URLStringWithoutQuery(const Url& url);

private:
    static bool carriesParametersInQuery(const std::string& method);
    static std::vector<Oa1RequestParameter> parsed(std::string_view text);
    static void replaceURL(URLRequest& request, const std::string& address);
};

}  // namespace velora::app
