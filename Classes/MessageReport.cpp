/*
 * Asks a MessageRequest for one fixed range of records and prints the answer. Page is the delegate
 * that stores the answer while run() pumps the main run loop; run() then checks arrival, status
 * and content in that order. linesOf() turns one message into text, and output is written only
 * when the whole page has been converted.
 */
#include "Classes/MessageReport.h"

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/ShownValue.h"
#include "Classes/messages/MessageRequest.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr auto kMessageRecordsPatience = std::chrono::seconds(60);

// The message's line and its attachments' line.
std::string linesOf(const UniMessage& message) {
    std::ostringstream lines;
    lines << "  " << ShownValue::decodedText(message.dateTime().value_or("")) << "  "
          << ShownValue::decodedText(message.sender().value_or("")) << ": "
          << ShownValue::decodedText(message.content().value_or("")) << "\n";
    // A message without attachments ends here with its single line.
    if (!message.hasPDUAttached()) return lines.str();
    lines << "    attachments:";
    // A missing name list is treated as an empty one and leaves just the "attachments:" label.
    for (const auto& name : message.attachFileNameArray().value_or(std::vector<std::string>())) {
        lines << " " << ShownValue::decodedText(name);
    }
    lines << "\n";
    return lines.str();
}

}  // namespace

// The pager's one answer, as the record screen hears it.
class MessageReport::Page : public MessageRequestDelegate {
public:
    bool arrived = false;
    int totalCount = 0;
    int status = -1;
    std::vector<UniMessageRef> messages;

    void messageResponse(const std::optional<std::vector<UniMessageRef>>& page, int total, int,
                         int replyStatus) override {
        // A missing page leaves the list empty; the status then tells whether that means a failure
        // or an account without records.
        if (page) messages = *page;
        totalCount = total;
        status = replyStatus;
        arrived = true;
    }
};

int MessageReport::run() {
    // Held here for the whole wait, since the pager's answer is written into it.
    auto page = std::make_shared<Page>();
    MessageRequest pager;
    pager.setDelegate(page);
    pager.SMSMMSRecords(kFirstRecord, kLastRecord);
    if (!RunLoop::main().runUntil([&] { return page->arrived; }, kMessageRecordsPatience)) return fail("message records got no answer");
    // Checked before the list, so that a failed request is not shown as "no SMS or MMS records".
    if (page->status != 0) return fail("message records not available (" + std::to_string(page->status) + ")");
    std::ostringstream lines;
    if (page->messages.empty()) {
        lines << "no SMS or MMS records\n";
    } else {
        // The last number comes from what arrived, not from what was asked: 5 messages give 1 + 5
        // - 1, so "1 to 5". An empty page would read "1 to 0", hence its own branch.
        lines << "SMS and MMS records " << kFirstRecord << " to " << kFirstRecord + page->messages.size() - 1
              << " of " << page->totalCount << "\n";
    }
    for (const auto& message : page->messages) lines << linesOf(*message);
    out_ << lines.str() << std::flush;
    return 0;
}

int MessageReport::fail(const std::string& why) {
    err_ << "velora: " << why << std::endl;
    return 1;
}

}  // namespace velora::app
