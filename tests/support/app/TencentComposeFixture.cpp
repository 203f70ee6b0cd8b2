/*
 * Builds a signed-in microblog engine on top of the share scene and reads back what it sent.
 * SetUp() hands the engine a grant issued by the loopback service, and requestsTo() later picks
 * that engine's calls out of the server's record.
 */
#include "support/app/TencentComposeFixture.h"

#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewController.h"
#include "support/app/MeantClipping.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

void TencentComposeFixture::SetUp() {
    ShareScreenFixture::SetUp();
    MeantClipping::markTencentCompose(driver.layoutCheck());
    driver.keyWindow()->setRootViewController(root);
    engine = std::make_shared<app::TMBEngine>(app::MicroblogSettings::kTencentAppKey,
                                              app::MicroblogSettings::kTencentConsumer.secret,
                                              app::MicroblogSettings::shared().microblogSite());
    engine->setRootViewController(root);
    auto authorize = std::make_shared<app::TMBAuthorizeViewController>();
    // Signs in by making the engine's own success callback directly; the controller is only the
    // sender that the callback asks for and is never presented.
    engine->authorizeDidSucceedWithAccessToken(*authorize, tencent.issueGrant().pairs());
}

std::string TencentComposeFixture::repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

std::vector<testserver::FormText::Pairs> TencentComposeFixture::requestsTo(const std::string& api) {
    std::vector<testserver::FormText::Pairs> found;
    for (const auto& request : server.recorder().requests()) {
        // The match is on the end of the path, whatever stands before "/api/": "t/add" finds
        // "/1/api/t/add" but not "/api/x/t/add".
        if (!request.path.ends_with("/api/" + api)) continue;
        const std::string& form = request.method == "POST" ? request.body : request.query;
        // A form that does not parse still adds an empty entry, so the size of the result stays
        // the number of requests made.
        found.push_back(testserver::FormText::parse(form).value_or(testserver::FormText::Pairs{}));
    }
    return found;
}

}  // namespace velora::testsupport
