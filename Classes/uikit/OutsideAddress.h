#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// An address outside the application (a web page, a store page), opened as
// the device opens it. Where the desktop does not take it (the opener only
// records it), the user is shown the address to open by hand, so that a tap
// never does nothing.
class OutsideAddress {
public:
    static constexpr const char* kTitle = "提示";
    static constexpr const char* kNotice = "请在浏览器中打开下面的地址：\n";
    static constexpr const char* kButton = "确定";

    static void open(const std::string& address, const std::string& notice = kNotice);
};

}  // namespace velora::app
