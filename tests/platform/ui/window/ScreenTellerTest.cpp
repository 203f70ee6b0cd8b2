/*
 * Checks the text description of the screen that a ScreenTeller writes to a file descriptor. The
 * fixture puts a label in a key window and gives the teller the write end of a pipe; each test
 * then calls tellIfChanged() and reads what arrived at the other end. Expected lines hold a
 * rectangle in whole numbers and the text shown there, between a header and an end line.
 */
#include "platform/ui/window/ScreenTeller.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/UIWindow.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::window;
using velora::testsupport::dismissVisibleAlerts;

namespace {

class ScreenTellerTest : public ::testing::Test {
protected:
    int ends[2] = {-1, -1};
    std::shared_ptr<UIWindow> keyWindow;
    std::shared_ptr<UILabel> label = std::make_shared<UILabel>(CGRect{{10, 20}, {200, 30}});

    void SetUp() override {
        // Without O_NONBLOCK the read that finds the pipe empty would wait forever, as the test
        // itself still holds the write end open.
        ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
        keyWindow = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        keyWindow->makeKeyAndVisible();
        label->setText("文件管理");
        keyWindow->addSubview(label);
    }
    void TearDown() override {
        dismissVisibleAlerts();
        keyWindow.reset();
        close(ends[0]);
        close(ends[1]);
    }
    // Empties the pipe, so each call returns just what was written since the one before. The loop
    // ends when read() gives -1 on an empty pipe.
    std::string toldSoFar() const {
        std::string told;
        char chunk[4096];
        for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) told.append(chunk, static_cast<std::size_t>(got));
        return told;
    }
    std::shared_ptr<UITextField> field(CGRect frame, const std::string& text, bool secure) {
        auto made = std::make_shared<UITextField>(frame);
        made->setPlaceholder("请输入动态密码");
        made->setText(text);
        made->setSecureTextEntry(secure);
        keyWindow->addSubview(made);
        return made;
    }
};

TEST_F(ScreenTellerTest, TellsEachShownTextWhereItShowsOncePerChange) {
    // A secure field is told as one asterisk per character, six for "482913", and the empty field
    // after it by its placeholder.
    field({{10, 60}, {100, 40}}, "482913", true);
    field({{10, 110}, {100, 40}}, "", false);
    auto hidden = std::make_shared<UILabel>(CGRect{{0, 0}, {50, 20}});
    hidden->setText("hidden");
    hidden->setHidden(true);
    keyWindow->addSubview(hidden);
    ScreenTeller teller(ends[1]);

    teller.tellIfChanged({3, 4}, 2);
    const std::string told = toldSoFar();
    EXPECT_TRUE(told.starts_with("velora: screen at 3 4 scale 2\n")) << told;
    // The three lines must stand together and in the order in which the views were added.
    EXPECT_NE(told.find("\n10 20 200 30 文件管理\n10 60 100 40 ******\n10 110 100 40 请输入动态密码\n"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("hidden"), std::string::npos);
    EXPECT_TRUE(told.ends_with("velora: screen end\n"));
    teller.tellIfChanged({3, 4}, 2);
    EXPECT_EQ(toldSoFar(), "") << "nothing changed";
    // A line break inside a text is told as a backslash and an n, so that one text stays on one
    // line.
    label->setText("第一行\n第二行");
    teller.tellIfChanged({3, 4}, 2);
    EXPECT_NE(toldSoFar().find("\n10 20 200 30 第一行\\n第二行\n"), std::string::npos);
}

TEST_F(ScreenTellerTest, AnAlertTellsItsMessageAndEachButtonWhereItCanBePressed) {
    auto alert = std::make_shared<UIAlertView>("提示", "发送成功，请查收信息", std::weak_ptr<UIAlertViewDelegate>(),
                                               "确定", std::vector<std::string>{});
    alert->show();
    ScreenTeller teller(ends[1]);
    teller.tellIfChanged({0, 0}, 1);
    const std::string told = toldSoFar();

    const CGRect frame = alert->frame();
    // The button's rectangle is relative to the alert, so the alert's origin is added to get its
    // place on the screen.
    const CGRect button = CGRectOffset(alert->buttonRectAtIndex(0), frame.origin.x, frame.origin.y);
    // Builds the expected line, with each number rounded to the nearest whole one: 10.6 becomes
    // 11.
    auto line = [](CGRect rect, const std::string& text) {
        std::string numbers;
        for (CGFloat value : {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}) {
            numbers += std::to_string(std::lround(value)) + " ";
        }
        return numbers + text + "\n";
    };
    EXPECT_NE(told.find(line(frame, "提示") + line(frame, "发送成功，请查收信息") + line(button, "确定")),
              std::string::npos)
        << told;
}

}  // namespace
