#pragma once

#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A proxy script of the largest kind networks hand out, over half a MiB: a
// table of twelve thousand domains under "branch.example" (hosts in them go
// to "branch.proxy:8080") and three thousand patterns "*.siteN.example" (to
// "pN%7.example:3128"), looked at one after the other; every other host
// goes direct.
class LargeProxyScript {
public:
    static std::string text();
};

}  // namespace velora::testsupport
