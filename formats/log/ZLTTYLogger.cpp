/*
 * Prints log messages to a terminal, each as one gathered write. The terminal check made at
 * construction decides whether anything is written and whether a date formatter exists. Each
 * message is turned into text, escaped, and then written bare or with a prefix, depending on
 * whether a formatter replaced its text.
 */
#include "formats/log/ZLTTYLogger.h"

#include <sys/uio.h>
#include <unistd.h>

#include <array>

#include "platform/foundation/Device.h"
#include "platform/foundation/PrintableText.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

namespace {

const std::string kNewline = "\n";

// The result points into `text`, which must outlive the write, so pass named strings and not
// temporaries. The cast is needed because iovec has no const form; writev only reads.
iovec piece(const std::string& text) { return {const_cast<char*>(text.data()), text.size()}; }

bool endsWithNewline(const std::string& text) { return !text.empty() && text.back() == '\n'; }

}  // namespace

std::shared_ptr<ZLTTYLogger> ZLTTYLogger::sharedInstance() {
    static const auto* instance = new std::shared_ptr<ZLTTYLogger>(new ZLTTYLogger(STDERR_FILENO));
    return *instance;
}

ZLTTYLogger::ZLTTYLogger(int descriptor)
    : ZLAbstractLogger(kLoggerName),
      descriptor_(descriptor),
      isaTTY(isatty(descriptor) == 1),
      app(Device::current().processName()),
      pid(std::to_string(Device::current().processIdentifier())) {
    if (isaTTY) dateFormatter.emplace(kDatePattern);
}

void ZLTTYLogger::logMessage(const ZLLogMessage& message) {
    if (!isaTTY) return;
    ZLLogText text = textFor(message);
    if (!text) return;
    const std::string shown = PrintableText::escapedKeepingLayout(*text);
    // Compares pointers, not contents: a formatter that returns an equal text in a new object
    // still counts as having formatted it. The test needs the original pointer, not the escaped
    // copy.
    if (text != message.logMsg) {
        writeFormatted(shown);
    } else {
        writeWithPrefix(message, shown);
    }
}

void ZLTTYLogger::writeFormatted(const std::string& text) const {
    std::array<iovec, 2> pieces{piece(text), piece(kNewline)};
    // The newline is the last piece, so a count one lower leaves it out when the text already ends
    // the line.
    int count = endsWithNewline(text) ? 1 : 2;
    (void)writev(descriptor_, pieces.data(), count);
}

void ZLTTYLogger::writeWithPrefix(const ZLLogMessage& message, const std::string& text) const {
    static const std::string kBlank = " ", kOpen = "[", kColon = ":", kClose = "] ";
    // The formatter exists only for a terminal; logMessage() has returned before this point
    // otherwise.
    const std::string date = dateFormatter->stringFromDate(message.timestamp);
    const std::string thread = message.threadID();
    std::array<iovec, 10> pieces{piece(date), piece(kBlank), piece(app),    piece(kOpen), piece(pid),
                                 piece(kColon), piece(thread), piece(kClose), piece(text), piece(kNewline)};
    int count = endsWithNewline(text) ? 9 : 10;
    (void)writev(descriptor_, pieces.data(), count);
}

}  // namespace velora::formats::log
