#pragma once

#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Whether a shared library whose file name starts with `fileName` (such as
// "libavcodec.so") is loaded into this process.
bool isLoaded(const std::string& fileName);

}  // namespace velora::testsupport
