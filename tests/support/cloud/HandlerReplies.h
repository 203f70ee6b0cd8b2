#pragma once

#include <string>
#include <vector>

#include "CloudClient/int/framework/ICloudProtocol.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The XML declaration that heads the service's replies.
inline constexpr const char* kXmlHead = "<?xml version='1.0' encoding='UTF-8' standalone='no' ?>";

// Feeds reply texts to a service handler's parser and checks what comes out.
class HandlerReplies {
public:
    struct Case {
        int type;
        std::string xml;
        int status;
        // The reply dictionary's description.
        std::string description;
    };

    // The reply dictionary, after checking the status.
    static DictRef parse(ICloudProtocol& handler, int type, const std::string& xml, int expectedStatus);
    static void expectAll(ICloudProtocol& handler, const std::vector<Case>& cases);
};

}  // namespace velora::testsupport
