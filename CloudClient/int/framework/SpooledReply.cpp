/*
 * Ties a reply's file to the object, measuring it afresh on each size() call and deleting it on
 * destruction.
 */
#include "CloudClient/int/framework/SpooledReply.h"

#include <filesystem>
#include <system_error>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

SpooledReply::~SpooledReply() {
    std::error_code ignored;
    // The error_code overload reports a failed delete without throwing from the destructor.
    std::filesystem::remove(path_, ignored);
}

std::uint64_t SpooledReply::size() const {
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(path_, failure);
    return failure ? 0 : size;
}

std::string SpooledReply::description() const {
    return "(" + std::to_string(size()) + " bytes in " + path_ + ")";
}

}  // namespace velora::cloud
