#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The invitation the recommend paths send: to a microblog as plain text
// ending in the store page's "https" address, by mail as HTML ending in a
// link to it.
class RecommendTexts {
public:
    static constexpr const char* kInvitation = "我在使用Velora，邀请你一同体验，16G存储空间免费送！赶快来体验吧！下载地址: ";
    // Without a scheme.
    static constexpr const char* kStorePage = "download.velora.invalid/ipad";

    static std::string microblogText();
    static std::string mailText();
};

}  // namespace velora::app
