/*
 * Puts the account-bound services of the test server on their HTTP paths. The XML services share
 * one wrapper that checks the sign-in, parses the body and only then asks a handler, which picks
 * its store by the root element's name. The feedback routes bypass that wrapper and pass query
 * fields and a token header to the feedback desk. The stores are members, so state left by one
 * request is there for the next.
 */
#include "testserver/AccountServices.h"

#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kXmlType = "text/xml";
constexpr const char* kJsonType = "application/json";
constexpr int kMalformed = 9300;
constexpr int kUnknownRequest = 9000;

}  // namespace

// The route handlers capture this, so the object must stay alive and in place for as long as the
// server may call them.
AccountServices::AccountServices(TestServer& server, CloudAccount& account) : server_(server), account_(account) {
    routeXml(kLogPath, true, [this](const XmlRequest& request, const httplib::Request&) {
        return request.rootName() == UsageLogStore::kRootName ? usageLog_.recordOprLogEx(request)
                                                               : XmlReply::failure(kUnknownRequest, "unknown request");
    });
    routeXml(kSharePath, true, [this](const XmlRequest& request, const httplib::Request&) {
        return shares_.answers(request.rootName()) ? shares_.reply(request)
                                                   : XmlReply::failure(kUnknownRequest, "unknown request");
    });
    // Unlike the other XML services, the safe box also needs the session header, which is why
    // handlers receive the HTTP request besides the parsed XML.
    routeXml(kSafeBoxPath, true, [this](const XmlRequest& request, const httplib::Request& http) {
        return safeBox_.answers(request.rootName()) ? safeBox_.reply(request, http.get_header_value(SafeBox::kSessionHeader))
                                                    : XmlReply::failure(kUnknownRequest, "unknown request");
    });
    // The push-settings server keeps no accounts: devices register there.
    routeXml(kPushSettingsPath, false, [this](const XmlRequest& request, const httplib::Request&) {
        return request.rootName() == PushSettingsStore::kRootName
                   ? pushSettings_.setNotificationParam(request)
                   : XmlReply::failure(kUnknownRequest, "unknown request");
    });
    routeFeedback();
}

// The sign-in check comes before the check for bad XML, so an unsigned request with a broken body
// gets kNotSignedIn, not 9300. The parsed request is dereferenced only in the last branch, once it
// is known to exist. Failures are told in the XML reply; no HTTP status is set here.
void AccountServices::routeXml(const char* path, bool signedOnly, XmlAnswer answer) {
    server_.route("POST", path, [this, signedOnly, answer](const httplib::Request& http, httplib::Response& response) {
        auto request = XmlRequest::parse(http.body);
        std::string reply;
        if (signedOnly && !signedByAccount(http)) {
            reply = XmlReply::failure(kNotSignedIn, "not signed in");
        } else if (!request) {
            reply = XmlReply::failure(kMalformed, "not XML");
        } else {
            reply = answer(*request, http);
        }
        response.set_content(reply, kXmlType);
    });
}

void AccountServices::routeFeedback() {
    server_.route("POST", kFeedbackFormPath, [this](const httplib::Request& http, httplib::Response& response) {
        response.set_content(feedback_.submitForm(queryOf(http), http.get_header_value(kTokenHeader)), kXmlType);
    });
    // The reply is given the address under which the file is to be uploaded, built from the
    // server's base URL and the same prefix that the route below serves.
    server_.route("POST", kUploadSlotPath, [this](const httplib::Request& http, httplib::Response& response) {
        response.set_content(feedback_.uploadSlot(queryOf(http), http.get_header_value(kTokenHeader),
                                                  server_.baseUrl() + kFeedbackFilePrefix),
                             kXmlType);
    });
    server_.routePrefix("POST", kFeedbackFilePrefix, [this](const httplib::Request& http, httplib::Response& response) {
        // What follows the prefix is the file id. substr relies on the path being at least as long
        // as the prefix, which holds for paths matched by it.
        const std::string fileId = http.path.substr(std::string_view(kFeedbackFilePrefix).size());
        response.status = feedback_.receiveFile(fileId, http.body) ? 200 : 404;
        response.set_content("", kJsonType);
    });
}

bool AccountServices::signedByAccount(const httplib::Request& request) const {
    // Compares the whole header with the account's expected value, so scheme and encoded
    // credentials must match exactly.
    return request.get_header_value("Authorization") == account_.basicAuthorization();
}

FeedbackDesk::Fields AccountServices::queryOf(const httplib::Request& request) {
    FeedbackDesk::Fields fields;
    // httplib keeps the parameters in a multimap, so one name may come up more than once; emplace
    // does not overwrite a value already stored.
    for (const auto& [name, value] : request.params) fields.emplace(name, value);
    return fields;
}

}  // namespace velora::testserver
