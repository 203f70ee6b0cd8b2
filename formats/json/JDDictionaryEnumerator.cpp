/*
 * Hands out a dictionary's keys by walking its slots with one saved slot index. Both methods
 * advance that index, so allObjects() collects what nextObject() has left and then leaves the
 * enumerator at its end.
 */
#include "formats/json/JDDictionaryEnumerator.h"

#include "formats/json/JDDictionary.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

Value JDDictionaryEnumerator::nextObject() {
    const JDDictionary& dictionary = *collection_;
    while (nextObject_ < dictionary.capacity_) {
        const auto& entry = dictionary.table_[nextObject_++];
        if (!entry.object.isNil()) return Value(entry.key->text());
    }
    return {};
}

ArrayRef JDDictionaryEnumerator::allObjects() {
    auto keys = std::make_shared<Array>();
    for (Value key = nextObject(); !key.isNil(); key = nextObject()) keys->push(std::move(key));
    return keys;
}

}  // namespace velora::formats::json
