#pragma once

#include <ostream>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// What `velora` shows of the contact sync until its screens exist: the
// number of contacts in the cloud book (OnLineContactsEngine), then a merge
// of the device book with the cloud book (SynContactEngine) and its
// counters. Runs on the main thread, whose run loop it pumps while it waits.
class ContactSyncReport {
public:
    ContactSyncReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // 0 when both were shown; 1 after a failure, told on the error stream.
    int run(const std::string& session);

private:
    std::ostream& out_;
    std::ostream& err_;

    int showCount(const std::string& session);
    int showMerge(const std::string& session);
};

}  // namespace velora::app
