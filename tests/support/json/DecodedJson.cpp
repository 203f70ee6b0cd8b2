/*
 * Hands the text's bytes and their length to a fresh decoder on each call; the two helpers differ
 * only in whether they ask for mutable containers.
 */
#include "support/json/DecodedJson.h"

#include "formats/json/JSONDecoder.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

Value DecodedJson::mutableObject(const std::string& text) {
    return JSONDecoder().mutableObjectWithUTF8String(text.data(), text.size());
}

Value DecodedJson::immutableObject(const std::string& text) {
    return JSONDecoder().objectWithUTF8String(text.data(), text.size());
}

}  // namespace velora::testsupport
