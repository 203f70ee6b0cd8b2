// Frames per second of a full 1024 x 768 screen drawn headless, drawn whole
// into a bitmap as the window draws each frame: a form of controls filling
// the screen (labels, buttons, fields, switches, sliders, progress bars),
// and a navigation screen of a table (bars, section headers, value 1 rows
// with accessories, a selected row).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controls/UIProgressView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/controls/UISlider.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewRenderer.h"
#include "support/ui/FileListController.h"

using namespace velora::platform::ui;

namespace {

// With rows 46 apart from y = 10, the last starts at 10 + 15 * 46 = 700 and its 36 high button
// ends at 736, inside the 768 high screen. A seventeenth row would reach 782.
constexpr int kRows = 16;
constexpr CGFloat kRowHeight = 46;

std::shared_ptr<UIWindow> screenOfControls() {
    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window->setBackgroundColor(UIColor::colorWithRed(0.93, 0.94, 0.96, 1));
    for (int row = 0; row < kRows; ++row) {
        const CGFloat y = 10 + row * kRowHeight;
        // The columns keep gaps between them: the label ends at 220, the button spans 240 to 350,
        // the field 370 to 610, and the progress bar ends at 1000 of 1024.
        auto label = std::make_shared<UILabel>(CGRect{{20, y}, {200, 30}});
        label->setText("文件 " + std::to_string(row) + " document_final.docx");
        label->setBackgroundColor(UIColor::clearColor());
        window->addSubview(label);
        auto button = UIButton::buttonWithType(UIButtonType::RoundedRect);
        button->setFrame({{240, y}, {110, 36}});
        button->setTitle("下载");
        window->addSubview(button);
        auto field = std::make_shared<UITextField>(CGRect{{370, y}, {240, 31}});
        field->setBorderStyle(UITextBorderStyle::RoundedRect);
        field->setPlaceholder("备注");
        window->addSubview(field);
        auto toggle = std::make_shared<UISwitch>(CGRect{{630, y}, {}});
        toggle->setOn(row % 2 == 0);
        window->addSubview(toggle);
        auto slider = std::make_shared<UISlider>(CGRect{{730, y}, {140, 23}});
        // The cast avoids integer division, which would give 0 in every row; the values climb from
        // 0 to 15/16 = 0.9375.
        slider->setValue(row / static_cast<float>(kRows));
        window->addSubview(slider);
        auto progress = std::make_shared<UIProgressView>(CGRect{{890, y + 10}, {110, 9}});
        // Runs opposite to the slider, from full in row 0 down to 0.0625 in the last.
        progress->setProgress(1 - row / static_cast<float>(kRows));
        window->addSubview(progress);
    }
    window->makeKeyAndVisible();
    return window;
}

std::shared_ptr<UIWindow> screenOfATable() {
    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    auto list = std::make_shared<velora::testsupport::FileListController>(10);
    list->setTitle("我的文档");
    auto navigation = std::make_shared<UINavigationController>(list);
    navigation->setToolbarHidden(false);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Selected without animation and without scrolling, so the frames start from a settled table.
    list->tableView()->selectRowAtIndexPath(NSIndexPath(3, 0), false, UITableViewScrollPosition::None);
    return window;
}

// Takes no window: it draws what is on the screen, so the caller must have made its window visible
// first and hold it until this returns. One bitmap serves all the frames, which keeps its
// allocation out of the timed loop.
void drawFrames(benchmark::State& state) {
    auto bitmap = velora::platform::graphics::BitmapContext::create(UIScreen::mainScreen().bounds().size, true);
    for (auto _ : state) {
        ViewRenderer::drawScreen(bitmap->context());
    }
    // A rate counter is divided by the measured time, CPU time here since real time is not
    // requested: 120 frames in 2 s show as 60.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void FullScreenOfControls(benchmark::State& state) {
    // Not used by name again, but this reference holds the window while its frames are drawn.
    const auto window = screenOfControls();
    drawFrames(state);
}

void FullScreenOfATable(benchmark::State& state) {
    const auto window = screenOfATable();
    drawFrames(state);
}

}  // namespace

BENCHMARK(FullScreenOfControls)->Unit(benchmark::kMillisecond);
BENCHMARK(FullScreenOfATable)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
