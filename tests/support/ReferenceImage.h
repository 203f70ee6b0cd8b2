#pragma once

#include <string>

#include "platform/graphics/Image.h"
#include "tests/support/Namespace.h"

namespace velora::testsupport {

// Compares a rendered picture with a stored PNG in the tests' data folder.
// Set VELORA_REWRITE_REFERENCES=1 to store the rendering instead: the test
// then fails with a note naming the file, so a rewrite is never silent.
class ReferenceImage {
public:
    // Every component of every pixel within `tolerance` of the stored one.
    static void expectMatches(const Image& rendered, const std::string& name, int tolerance);
};

}  // namespace velora::testsupport
