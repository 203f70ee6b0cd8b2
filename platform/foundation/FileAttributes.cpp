/*
 * Turns the attributes struct into a dictionary keyed by the platform's names, with the enum
 * mapped to its type string.
 */
#include "platform/foundation/FileAttributes.h"

namespace velora::platform {

namespace {

const char* typeName(FileAttributes::Type type) {
    switch (type) {
        case FileAttributes::Type::Regular: return "NSFileTypeRegular";
        case FileAttributes::Type::Directory: return "NSFileTypeDirectory";
        case FileAttributes::Type::SymbolicLink: return "NSFileTypeSymbolicLink";
        case FileAttributes::Type::Other: break;
    }
    // Type::Other, such as a FIFO or a device, ends up here.
    return "NSFileTypeUnknown";
}

}  // namespace

DictRef FileAttributes::dictionary() const {
    auto dict = Dict::make({{kSizeKey, size}, {kModificationDateKey, modificationDate}, {kTypeKey, typeName(type)}});
    // Without a birth time the key is left out, not set to an empty value.
    if (creationDate) dict->set(kCreationDateKey, *creationDate);
    return dict;
}

}  // namespace velora::platform
