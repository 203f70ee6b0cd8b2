#pragma once

#include <memory>
#include <ostream>

#include "Classes/Namespace.h"

namespace velora::app {

// What `velora` shows of the signed-in account's message records: the first
// page of its SMS and MMS records (records 1 to 8, as the record screen asks
// them) through the pager, each with its time, sender and text, and an MMS
// with the names of its attachment files, stored under Documents. A text
// that fails its check (ShownValue) makes a bad reply, not printed. Runs on
// the main thread, whose run loop it pumps while the pager works.
class MessageReport {
public:
    static constexpr unsigned kFirstRecord = 1;
    static constexpr unsigned kLastRecord = 8;

    MessageReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // 0 when the page was shown; 1 after a failure or a bad reply, told on
    // the error stream.
    int run();

private:
    class Page;

    std::ostream& out_;
    std::ostream& err_;

    int fail(const std::string& why);
};

}  // namespace velora::app
