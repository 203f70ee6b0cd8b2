#pragma once

#include <filesystem>
#include <string>

#include "platform/graphics/Image.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Compares a rendered picture with a reviewed PNG kept beside the test that
// compares it (in the data folder of the test's own folder). Set
// VELORA_REWRITE_REFERENCES=1 to store the rendering instead: the test then
// fails with a note naming the file, so a rewrite is never silent, and the
// new picture is looked at before it is committed.
class ReferenceImage {
public:
    // The reference `name` of the tests in `testFolder`, a folder within the
    // tests' own folder (such as "platform/ui").
    static std::filesystem::path beside(const std::string& testFolder, const std::string& name);
    // Every component of every pixel within `tolerance` of the stored one.
    static void expectMatches(const Image& rendered, const std::filesystem::path& reference, int tolerance);
};

}  // namespace velora::testsupport
