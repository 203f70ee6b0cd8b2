#include "Classes/session/crash/UncaughtExceptionHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Array.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::platform::ui;

namespace {

void* backtraceOnAShallowStack(void* lines) {
    *static_cast<std::vector<std::string>*>(lines) = UncaughtExceptionHandler::backtrace();
    return nullptr;
}

}  // namespace

TEST(UncaughtExceptionHandlerTest, BacktraceGivesFiveFramesBelowTheReader) {
    std::vector<std::string> lines = UncaughtExceptionHandler::backtrace();
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& line : lines) EXPECT_THAT(line, ::testing::HasSubstr("[0x"));
}

TEST(UncaughtExceptionHandlerTest, BacktraceOfAShallowStackStopsAtItsLastFrame) {
    // A bare thread: the reader, its caller and the thread's start, about five frames.
    std::vector<std::string> lines(9, "unset");
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, backtraceOnAShallowStack, &lines), 0);
    pthread_join(thread, nullptr);
    EXPECT_LT(lines.size(), 5u);
    for (const std::string& line : lines) EXPECT_THAT(line, ::testing::HasSubstr("[0x"));
}

TEST(UncaughtExceptionHandlerTest, HandledExceptionGoesToTheConsoleWithItsAddresses) {
    UncaughtExceptionHandler handler;
    auto addresses = Array::make({Value("0x1000"), Value("0x2000")});
    Exception exception(NSInternalInconsistencyException, "queue broken",
                        Dict::make({{UncaughtExceptionHandler::kAddressesKey, Value(addresses)}}));
    ::testing::internal::CaptureStderr();
    handler.handleException(exception);
    std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(console, "崩溃日志Signal=======queue broken\n" + Value(addresses).description() + "\n");
}

TEST(UncaughtExceptionHandlerTest, OnlyTheFirstButtonDismisses) {
    auto handler = std::make_shared<UncaughtExceptionHandler>();
    for (int button : {1, 0}) {
        auto alert = std::make_shared<UIAlertView>("", "crashed", handler, "Quit", std::vector<std::string>{"Go on"});
        alert->show();
        alert->tapButtonAtIndex(button);
        RunLoop::main().runUntil([&] { return !alert->isVisible(); }, std::chrono::seconds(5));
        EXPECT_EQ(handler->dismissed(), button == 0) << button;
    }
    velora::testsupport::dismissVisibleAlerts();
}
