#pragma once

#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Reply texts in the shapes the storage service sends: the result code as an
// attribute of the root, entries in nested lists, CDATA names.
class SampleReplies {
public:
    static const std::string& catalogReply();
    // A catalog reply with count content entries, for load tests.
    static std::string catalogReplyWithEntries(int count);
};

}  // namespace velora::testsupport
