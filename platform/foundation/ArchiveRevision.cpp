/*
 * Numbers revisions from one atomic counter, so concurrent callers get different values.
 */
#include "platform/foundation/ArchiveRevision.h"

#include <atomic>

namespace velora::platform {

std::uint64_t ArchiveRevision::next() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace velora::platform
