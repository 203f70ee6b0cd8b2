#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/Array.h"
#include "platform/foundation/Value.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

class JDDictionary;

// Walks a JDDictionary's keys in table order, holding the dictionary alive.
class JDDictionaryEnumerator {
public:
    explicit JDDictionaryEnumerator(std::shared_ptr<const JDDictionary> collection)
        : collection_(std::move(collection)) {}

    // nil after the last key.
    Value nextObject();
    // The keys not handed out yet.
    ArrayRef allObjects();

private:
    std::shared_ptr<const JDDictionary> collection_;
    std::size_t nextObject_ = 0;
};

}  // namespace velora::formats::json
