/*
 * Wraps the chosen class name and encoder in an archivable object, archives it as the root, and
 * throws when the archiver returns nothing.
 */
#include "support/foundation/ForgedArchiveRecord.h"

#include <memory>
#include <stdexcept>

namespace velora::testsupport {

Bytes ForgedArchiveRecord::archive(std::string className, Encoder encoder) {
    auto record = std::make_shared<ForgedArchiveRecord>(std::move(className), std::move(encoder));
    auto data = KeyedArchiver::archivedDataWithRootObject(Value(ObjectRef(record)));
    if (!data) throw std::runtime_error("a forged record could not be archived");
    return *data;
}

}  // namespace velora::testsupport
