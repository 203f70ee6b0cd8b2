/*
 * Builds signed requests for the share kit's sign-in: it picks the stored token, places the
 * dictionary in the query or among the OAuth parameters, and signs last. The token is parsed anew
 * from the text MbTokenStore holds, so a request reflects what the store contains at the moment it
 * is built.
 */
#include "Classes/sharing/microblog/MbRequest.h"

#include "Classes/sharing/microblog/MbTokenStore.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kSignedPost = "POST";

Oa1Consumer consumerOf(const MicroblogSettings::Consumer& settings) { return {settings.key, settings.secret}; }

}  // namespace

MbRequest::MbRequest(Url url, Oa1Consumer consumer, std::optional<Oa1Token> token)
    : Oa1MutableURLRequest(std::move(url), std::move(consumer), std::move(token), std::nullopt, nullptr) {}

MbRequestRef MbRequest::requestWithURL(const std::string& url, const Dict* dic, const std::string& method,
                                       const std::string& servers, bool requestToken, bool accessToken) {
    const std::string key = accessToken ? MbTokenStore::kResponseBodyKey : MbTokenStore::tokenKey(servers);
    // An access-token call signs with the pending request token, whatever `requestToken` says;
    // `requestToken` alone means that no token exists yet, so none is attached.
    const std::optional<Oa1Token> token = !requestToken || accessToken ? storedToken(key) : std::nullopt;
    std::string address = url;
    const bool post = method == kSignedPost;
    if (dic && !post) {
        bool first = true;
        for (const auto& [name, value] : *dic) {
            // The first entry brings its own "?", so `url` must come without a query. Two entries
            // a=1 and b=2 add "?a=1&b=2", in the dictionary's iteration order.
            address += (first ? "?" : "&") + name + "=" + value.stringValue();
            first = false;
        }
    }
    const auto parsed = Url::parse(address);
    if (!parsed) return nullptr;
    auto request = std::make_shared<MbRequest>(*parsed, consumerForService(servers), token);
    if (dic && post) {
        for (const auto& [name, value] : *dic) request->setOAuthParameterName(name, value.stringValue());
    }
    if (!method.empty()) request->setHTTPMethod(method);
    // Signing comes last because an OAuth 1 signature covers the method, address and parameters
    // set above.
    request->prepare();
    return request;
}

Oa1Consumer MbRequest::consumerForService(const std::string& serviceName) {
    if (serviceName == kSina) return consumerOf(MicroblogSettings::kSinaConsumer);
    if (serviceName == kTencent) return consumerOf(MicroblogSettings::kTencentConsumer);
    if (serviceName == kDouban) return consumerOf(MicroblogSettings::kDoubanConsumer);
    if (serviceName == kTwitter) return consumerOf(MicroblogSettings::kTwitterConsumer);
    return {"", ""};
}

std::optional<Oa1Token> MbRequest::storedToken(const std::string& key) {
    const auto text = MbTokenStore::read(key);
    if (!text) return std::nullopt;
    return Oa1Token::fromHTTPResponseBody(*text);
}

}  // namespace velora::app
