/*
 * Lets the terminal logger write to one end of a pseudo-terminal and reads the result from the
 * other. Time, thread, process name and process number are fixed, so that whole lines can be
 * compared. Most tests call logMessage directly, without going through ZLLog, so the output is
 * there to read when the call returns.
 */
#include "formats/log/ZLTTYLogger.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "formats/log/ZLLog.h"
#include "platform/foundation/Device.h"

using namespace velora::formats::log;
using namespace velora::platform;

namespace {

// 2013-03-05 09:07:01.004 in the tests' time zone (Asia/Shanghai).
constexpr double kMarchFifth = 1362445621.004;

// Points the logger at a descriptor the test has chosen, in place of the shared instance.
class TerminalLogger : public ZLTTYLogger {
public:
    explicit TerminalLogger(int descriptor) : ZLTTYLogger(descriptor) {}
};

// Without a replacement it hands back the message's own text, and the logger then still writes its
// prefix. With one, the new text goes out without a prefix.
class SameOrNewText : public ZLLogFormatter {
public:
    explicit SameOrNewText(ZLLogText replacement) : replacement_(std::move(replacement)) {}
    ZLLogText formatLogMessage(const ZLLogMessage& message) override {
        return replacement_ ? replacement_ : message.logMsg;
    }

private:
    ZLLogText replacement_;
};

class ZLTTYLoggerTest : public testing::Test {
protected:
    int terminal = -1;
    int device = -1;

    void SetUp() override {
        ASSERT_EQ(openpty(&terminal, &device, nullptr, nullptr, nullptr), 0);
        termios raw;
        tcgetattr(device, &raw);
        // Raw mode turns off output processing. Otherwise the terminal would turn each newline
        // into a carriage return and a newline, and no expected line would match.
        cfmakeraw(&raw);
        tcsetattr(device, TCSANOW, &raw);
        // Lets written() stop with an error from read once the output is used up, instead of
        // waiting for more.
        fcntl(terminal, F_SETFL, O_NONBLOCK);
        Device::current().setProcessName("Demo");
        Device::current().setProcessIdentifier(42);
    }
    void TearDown() override {
        Device::current().restoreDefaults();
        close(device);
        close(terminal);
    }

    // Overwrites the time and thread stamped by the constructor. The thread number is printed in
    // hex, so 0x1a03 appears as 1a03 in the prefix.
    static ZLLogMessage message(const std::string& text) {
        ZLLogMessage m(text, 0, ZLLogFlagInfo, 0, __FILE__, __func__, __LINE__);
        m.timestamp = Date{kMarchFifth};
        m.machThreadID = 0x1a03;
        return m;
    }

    std::string written() {
        std::string out;
        char buffer[512];
        ssize_t got;
        while ((got = read(terminal, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
        return out;
    }

    void useFormatter(ZLTTYLogger& logger, ZLLogFormatterRef formatter) {
        logger.setLogFormatter(std::move(formatter));
        // The empty block waits for whatever the setter has left on the logging queue, so the
        // formatter is in place before logMessage is called directly.
        ZLLog::loggingQueue()->sync([] {});
    }
};

TEST_F(ZLTTYLoggerTest, WritesLinesToATerminal) {
    const std::string prefixed = "2013-03-05 09:07:01:004 Demo[42:1a03] abc\n";
    struct Case {
        const char* text;
        ZLLogFormatterRef formatter;
        std::string expected;
    };
    auto newText = [](const char* text) {
        return std::make_shared<SameOrNewText>(std::make_shared<const std::string>(text));
    };
    // A newline at the end is not doubled, whether it comes from the message or the formatter.
    // Control characters come out as visible escapes such as \x1b, while a newline inside the text
    // stays as it is.
    const std::vector<Case> cases{
        {"abc", nullptr, prefixed},
        {"abc\n", nullptr, prefixed},
        {"abc", std::make_shared<SameOrNewText>(nullptr), prefixed},
        {"abc", newText("<abc>"), "<abc>\n"},
        {"abc", newText("<abc>\n"), "<abc>\n"},
        // Text from outside cannot steer the terminal.
        {"a\x1b]0;x\x07\nb", nullptr, "2013-03-05 09:07:01:004 Demo[42:1a03] a\\x1b]0;x\\x07\nb\n"},
        {"abc", newText("\x1b[2J<abc>"), "\\x1b[2J<abc>\n"},
    };
    for (const Case& c : cases) {
        // A new logger for each case, so that no formatter carries over from the one before.
        auto logger = std::make_shared<TerminalLogger>(device);
        if (c.formatter) useFormatter(*logger, c.formatter);
        logger->logMessage(message(c.text));
        EXPECT_EQ(written(), c.expected) << c.text;
    }
}

TEST_F(ZLTTYLoggerTest, FormatterAnsweringNullWritesNothing) {
    class Nothing : public ZLLogFormatter {
        ZLLogText formatLogMessage(const ZLLogMessage&) override { return nullptr; }
    };
    auto logger = std::make_shared<TerminalLogger>(device);
    useFormatter(*logger, std::make_shared<Nothing>());
    logger->logMessage(message("abc"));
    EXPECT_EQ(written(), "");
}

TEST_F(ZLTTYLoggerTest, WritesNothingWhenNotATerminal) {
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK), 0);
    auto logger = std::make_shared<TerminalLogger>(pipeEnds[1]);
    logger->logMessage(message("abc"));
    char byte;
    // The writing end is still open, so -1 means that the pipe is empty; a closed and empty pipe
    // would give 0.
    EXPECT_EQ(read(pipeEnds[0], &byte, 1), -1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(ZLTTYLoggerSharedTest, OneSharedInstanceNamedForItsQueue) {
    auto shared = ZLTTYLogger::sharedInstance();
    EXPECT_EQ(shared, ZLTTYLogger::sharedInstance());
    EXPECT_EQ(shared->loggerName(), "zlog.ttyLogger");
    EXPECT_EQ(shared->loggerQueue()->label(), "zlog.ttyLogger");
}

}  // namespace
