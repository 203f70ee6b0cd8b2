#pragma once

#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The archives of both transfer queues in the data folder (Paths), as the
// queues leave them: `count` download tasks and `count` upload tasks of
// documents, none started, and as many finished records of each queue, a few
// minutes apart in no order. For the transfer manager's benchmarks; reload
// the queues to read them.
class TransferArchives {
public:
    static void write(int count, const std::string& user);
};

}  // namespace velora::testsupport
