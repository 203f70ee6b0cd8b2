#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"
#include "support/app/ShareScreenFixture.h"
#include "testserver/FormText.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The share scene with a Tencent engine signed in on the loopback service,
// over a plain root screen that the compose screens present themselves on.
// The layout check knows what the compose screens are drawn to clip.
class TencentComposeFixture : public ShareScreenFixture {
public:
    // The piece `times` times over.
    static std::string repeated(const std::string& piece, int times);

protected:
    std::shared_ptr<platform::ui::UIViewController> root = std::make_shared<platform::ui::UIViewController>();
    std::shared_ptr<app::TMBEngine> engine;

    void SetUp() override;
    // The parameters of the API requests to that path, oldest first.
    std::vector<testserver::FormText::Pairs> requestsTo(const std::string& api);
};

}  // namespace velora::testsupport
