/*
 * Makes a uniquely named folder and deletes it with its contents on destruction.
 */
#include "support/system/TempDirectory.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velora-test-XXXXXX").string();
    // mkdtemp() replaces the six X in place, so `pattern` holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace velora::testsupport
