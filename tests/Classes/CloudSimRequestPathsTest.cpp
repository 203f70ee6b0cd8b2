// Every request the client library can build, addressed as the application
// configures it, asked of velora-cloudsim as scripts/run starts it: none
// may go unanswered, find nothing (404) or reach only the cloud server's
// answer to requests it does not know. The requests come from the
// library's own chain of service handlers, so a request type added there is
// asked here too.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Classes/session/signin/LoginRequest.h"
#include "CloudClient/int/business/FeedBack.h"
#include "CloudClient/int/business/Login.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/ICloudManager.h"
#include "CloudClient/int/framework/InternalManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"
#include "support/system/CloudSimProcess.h"
#include "support/system/TempDirectory.h"
#include "testserver/CloudService.h"
#include "testserver/XmlRequest.h"

using namespace velora;
using namespace velora::cloud;
using velora::testsupport::CloudSimProcess;
using velora::testsupport::TempDirectory;

namespace {

// Every request type lies below this.
constexpr int kTypesEnd = 20000;
const char* const kLoopbackHosts[] = {"127.0.0.1", "localhost"};

// The addresses the library fixes itself, on hosts of their own: the
// account proxy (reached through the fixed proxy where one is set) and the
// support site.
bool fixedElsewhere(const platform::Url& address) {
    for (const std::string& fixed : {std::string("http://") + Login::kProxyAddress8080,
                                    std::string("http://") + Login::kProxyAddress80, std::string(FeedBack::kSupportSiteUrl)}) {
        const auto known = platform::Url::parse(fixed);
        if (known && known->host() == address.host()) return true;
    }
    return false;
}

bool onTheLoopback(const platform::Url& address) {
    for (const char* host : kLoopbackHosts) {
        if (address.host() == host) return true;
    }
    return false;
}

// The cloud server's answer where no service of the path knows the
// request: its paths below "/salvoriaApp/devapp/" are all routed to it.
bool unknownToTheCloudServer(const std::string& body) {
    const auto reply = testserver::XmlRequest::parse(body);
    return reply && reply->attribute("resultCode") == std::to_string(testserver::CloudService::kUnknownRequestCode);
}

class CloudSimRequestPathsTest : public ::testing::Test {
protected:
    TempDirectory folder;
    CloudSimProcess service;

    void SetUp() override {
        platform::Paths::setDataDirectory(folder / "data");
        const std::string https = service.httpsBaseUrl();
        setenv(Config::kCloudUrlVariable, service.baseUrl().c_str(), 1);
        setenv(Config::kCloudHttpsUrlVariable, ("https://localhost" + https.substr(https.rfind(':'))).c_str(), 1);
        // The server set as the application applies it, as scripts/run gives it to velora.
        app::LoginRequest::create();
    }
    void TearDown() override {
        unsetenv(Config::kCloudUrlVariable);
        unsetenv(Config::kCloudHttpsUrlVariable);
        Config::getInstance().setBRelease(false);
        platform::Paths::setDataDirectory("");
    }

    // velora-cloudsim's answer to the request, on its listener for the
    // address's scheme; nothing when it does not answer.
    httplib::Result ask(const HttpParam& request, const platform::Url& address) {
        const bool secure = address.scheme() == "https";
        httplib::Client client(secure ? service.httpsBaseUrl() : service.baseUrl());
        if (secure) client.set_ca_cert_path(service.authorityFile());
        httplib::Request http;
        // A request with a body goes out as POST whatever its method says.
        const std::string method = request.strMethod().value_or("");
        http.method = request.strBody() ? "POST" : method.empty() ? "GET" : method;
        http.path = address.path() + (address.query().empty() ? "" : "?" + address.query());
        if (request.dictHead()) {
            for (const auto& [name, value] : *request.dictHead()) http.set_header(name, value.stringValue());
        }
        http.body = request.strBody().value_or("");
        return client.send(http);
    }
};

TEST_F(CloudSimRequestPathsTest, AnswersEveryRequestTheClientLibraryBuilds) {
    const auto chain = ICloudManager::createAllHandlers();
    int asked = 0;
    for (int type = 0; type < kTypesEnd; ++type) {
        if (!chain->canHandleReq(type)) continue;
        const auto request = chain->createXmlRequest(Dict::make(), type);
        if (!request) continue;
        const std::string url = request->strUrl().value_or("");
        const auto address = platform::Url::parse(url);
        ASSERT_TRUE(address) << type << " " << url;
        if (!onTheLoopback(*address)) {
            EXPECT_TRUE(fixedElsewhere(*address)) << type << " goes to " << url;
            continue;
        }
        const auto reply = ask(*request, *address);
        ++asked;
        EXPECT_TRUE(reply && reply->status != 404 && !unknownToTheCloudServer(reply->body))
            << type << " " << request->strMethod().value_or("GET") << " " << address->path() << ": "
            << (reply ? std::to_string(reply->status) + " " + reply->body : "no answer");
    }
    EXPECT_GT(asked, 0);
}

}  // namespace
