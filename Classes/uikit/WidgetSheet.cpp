/*
 * Lays out one fixed screen of 1024 by 768 points on which the kit's widgets stand side by side,
 * each put by hand into a chosen state. The static create makes the view first and then runs the
 * add methods, which place their groups at hard-coded points from the overlays at the top down to
 * the headers and the GIF. Positions are absolute, so moving or enlarging a group means checking
 * the captions and frames next to it. Two progress widgets are stepped in plain loops, so their
 * values have advanced before create returns. The sheet is also the delegate that supplies the
 * buttons of the segmented row.
 */
#include "Classes/uikit/WidgetSheet.h"

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "Classes/uikit/ColoredProgressView.h"
#include "Classes/uikit/ContactsViewProgressBar.h"
#include "Classes/uikit/CustomSegmentedControl.h"
#include "Classes/uikit/CustomUISwitch.h"
#include "Classes/uikit/GifView.h"
#include "Classes/uikit/MyUIProgressBar.h"
#include "Classes/uikit/NewProgressBar.h"
#include "Classes/uikit/NewProgress_ipad.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/PullRefreshTableHeaderView.h"
#include "Classes/uikit/RefreshView.h"
#include "Classes/uikit/UIColorExtend.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGSize kOverlayHost{230, 150};
// Measured from one host's left edge to the next, not between hosts: with hosts 230 wide it leaves
// 20 points free. The four start at 20, 270, 520 and 770, and the last ends at 1000, inside the
// sheet's 1024.
constexpr CGFloat kOverlayGap = 250;
// The media lists' segments: 64 points wide, as high as their divider.
constexpr CGFloat kSegmentWidth = 64;
// The picture's height sets both the button frame in buttonFor and the segment size given to the
// control, so the two agree whichever picture is used.
constexpr const char* kSegmentDivider = "view-control-divider";
constexpr CGFloat kCaptionHeight = 16;
// Steps of 0.8 from 0 up to the tile's 60, and of 0.5 to the bar's 55: the
// sheet shows them where their timers take them.
constexpr int kTileSweepSteps = 76;
// By the step sizes above, 110 times 0.5 is exactly 55, while the tile's 76 steps are one more
// than the 75 that 60 / 0.8 needs. A new current value in addPanels needs a new count here.
constexpr int kBarFollowSteps = 110;

// One overlay to show. All four fields are handed over whatever the mode, so a row without details
// or progress gives an empty text or 0.
struct OverlaySample {
    std::int32_t mode;
    const char* label;
    const char* details;
    float progress;
};
// The order is the order on screen, and the caption in addOverlays names the kinds in the same
// order, so change both together. A fifth row would start at x 1020, at the very edge of the
// sheet.
constexpr OverlaySample kOverlays[] = {
    {ProgressHUD::kModeIndeterminate, "加载中...", "", 0},
    {ProgressHUD::kModeText, "移动成功", "", 0},
    {ProgressHUD::kModeDeterminate, "上传中", "", 0.25f},
    {ProgressHUD::kModeAnnularDeterminate, "下载中", "3/10", 0.6f},
};

std::shared_ptr<UIView> colouredBox(CGRect frame, const char* colour) {
    auto view = std::make_shared<UIView>(frame);
    view->setBackgroundColor(UIColorExtend::getColor(colour));
    return view;
}

}  // namespace

// Adds no widgets, because the segmented row needs shared_from_this, which works only once a
// shared_ptr owns the sheet. Use create to get a filled one.
WidgetSheet::WidgetSheet() : UIView(kFrame) { setBackgroundColor(UIColorExtend::getColor("E4E8EB")); }

std::shared_ptr<WidgetSheet> WidgetSheet::create(const std::string& gifPath) {
    auto sheet = std::make_shared<WidgetSheet>();
    sheet->addOverlays();
    sheet->addPanels();
    sheet->addBarsAndControls();
    sheet->addHeaders();
    sheet->addGif(gifPath);
    return sheet;
}

// The label is 700 points wide whatever its text, and the clear background keeps its unused part
// from painting over what lies beneath.
void WidgetSheet::addCaption(const std::string& text, CGPoint point) {
    auto caption = std::make_shared<UILabel>(CGRect{point, {700, kCaptionHeight}});
    caption->setText(text);
    caption->setFont(UIFont::systemFontOfSize(12));
    caption->setBackgroundColor(UIColor::clearColor());
    caption->setTextColor(UIColorExtend::getColor("696061"));
    addSubview(caption);
}

void WidgetSheet::addOverlays() {
    addCaption("ProgressHUD: 0 spinner, 4 text, 1 pie, 2 ring", {20, 8});
    CGFloat x = 20;
    for (const auto& sample : kOverlays) {
        // Each overlay is made for a host of its own and placed in it, not in the sheet, so that
        // all of them can be on show at once.
        auto host = colouredBox({{x, 28}, kOverlayHost}, "ABCEE5");
        addSubview(host);
        auto hud = ProgressHUD::initWithView(host);
        hud->setMode(sample.mode);
        hud->setLabelText(sample.label);
        hud->setDetailsLabelText(sample.details);
        hud->setProgress(sample.progress);
        host->addSubview(hud);
        hud->show(false);
        x += kOverlayGap;
    }
}

void WidgetSheet::addPanels() {
    addCaption("NewProgress_ipad 40%, NewProgressBar, ContactsViewProgressBar", {20, 196});
    auto usedSpace = std::make_shared<NewProgress_ipad>(CGRect{{20, 220}, {470, 16}});
    usedSpace->setMaxValue(100);
    usedSpace->setRadius(6);
    usedSpace->setProgressColor(UIColorExtend::getColor("0068D7"));
    usedSpace->setProgressRemainingColor(UIColorExtend::getColor("DFDFDF"));
    usedSpace->setIsRemember(true);
    // Values are given as fractions although the maximum is 100: 0.4 is the 40% of the caption.
    // Current and target are equal, so no distance is left between them.
    usedSpace->setCurrentValue(0.4f);
    usedSpace->setTargetValue(0.4f);
    addSubview(usedSpace);

    // The mini player's strip as the master list shows it: the bar on the
    // strip's picture, its clear track darkened by the track's alpha, the
    // title in white over it.
    auto player = std::make_shared<UIImageView>(UIImage::imageNamed("101_ipad.png"));
    player->setFrame({{20, 250}, {210, 64}});
    addSubview(player);
    // This frame is in the strip's coordinates, since the bar becomes a subview of the strip: 56,
    // 22 there is 76, 272 on the sheet.
    auto bar = NewProgressBar::create({{56, 22}, {160, 21}});
    bar->setMaxValue(100);
    bar->setMinValue(0);
    bar->setProgressRemainingColor(UIColor::clearColor());
    bar->setProgressColor(UIColor::colorWithPatternImage(UIImage::imageNamed("10_ipad.png")));
    bar->setLineColor(UIColor::clearColor());
    bar->setMyMusicTitle("月亮代表我的心");
    bar->setCurrentValue(0.55f);
    // 0.55 of the maximum of 100 is the 55 that the step count is made for. The steps run here in
    // one go, before the bar is put on the strip.
    for (int step = 0; step < kBarFollowSteps; ++step) bar->reloadData1();
    player->addSubview(bar);

    // A contacts tile as the contacts screen shows it, its sweep run to the
    // value it follows.
    auto tile = std::make_shared<ContactsViewProgressBar>(CGRect{{520, 200}, {300, 60}});
    tile->setMinValue(0);
    tile->setMaxValue(100);
    tile->setRadius(6);
    tile->setLineColor(UIColorExtend::getColor("c2c2c2"));
    tile->setProgressRemainingColor(UIColor::colorWithPatternImage(UIImage::imageNamed("list2.png")));
    tile->setProgressColor(UIColor::colorWithPatternImage(UIImage::imageNamed("tiao(2).png")));
    tile->setTitle("合并通讯录", "本机与网络互相更新");
    tile->setbackUpData("2013-05-06");
    tile->setIconImg(UIImage::imageNamed("100"));
    tile->setCurrentValue(0.6f);
    addSubview(tile);
    // The tile is placed on the sheet and its sweep started before the steps are run by hand; the
    // bar above is stepped without such a start.
    tile->startProgressAnimate();
    for (int step = 0; step < kTileSweepSteps; ++step) tile->reloadData1();
}

// The control argument is ignored and index 0 alone is told apart, so a third segment would repeat
// the second one's title.
std::shared_ptr<UIButton> WidgetSheet::buttonFor(CustomSegmentedControl&, unsigned index) {
    auto button = UIButton::buttonWithType(UIButtonType::RoundedRect);
    button->setFrame({{0, 0}, {kSegmentWidth, UIImage::imageNamed(kSegmentDivider)->size().height}});
    button->setTitle(index == 0 ? "本地" : "云端");
    // The chosen segment is filled blue, as a pressed one.
    button->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
    return button;
}

void WidgetSheet::addBarsAndControls() {
    addCaption("CustomSegmentedControl, ColoredProgressView, MyUIProgressBar, CustomUISwitch", {20, 326});
    auto divider = UIImage::imageNamed(kSegmentDivider);
    // The sheet passes itself as the delegate. Called before a shared_ptr owns the sheet, as in
    // the constructor, shared_from_this would throw; the cast turns the base pointer it returns
    // back into the sheet.
    auto segments = CustomSegmentedControl::initWithSegmentCount(
        2, {kSegmentWidth, divider->size().height}, divider, 0, std::static_pointer_cast<WidgetSheet>(shared_from_this()));
    // Moves the row without resizing it: the size is the one the control already has.
    segments->setFrame({{20, 350}, segments->frame().size});
    segments->fastUploadBtn();
    addSubview(segments);

    CGFloat y = 400;
    for (const float progress : {0.3f, 0.75f}) {
        auto tinted = std::make_shared<ColoredProgressView>(UIProgressViewStyle::Default);
        tinted->setFrame({{20, y}, {200, 9}});
        tinted->setProgress(progress);
        addSubview(tinted);
        y += 20;
    }
    auto capsule = std::make_shared<MyUIProgressBar>(CGRect{{250, 400}, {200, 20}});
    capsule->setCurrentValue(0.6f);
    addSubview(capsule);
    auto toggle = CustomUISwitch::initWithFrame({{480, 394}, {0, 0}});
    addSubview(toggle);
}

void WidgetSheet::addHeaders() {
    addCaption("RefreshView pulled past the threshold, PullRefreshTableHeaderView", {20, 446});
    auto owner = std::make_shared<UIScrollView>(CGRect{{20, 466}, {820, 100}});
    owner->setBackgroundColor(UIColor::whiteColor());
    addSubview(owner);
    auto header = RefreshView::loadFromInterfaceFile();
    header->setupWithOwner(owner, {});
    // Plays a drag by hand in its natural order: dragging begins, the content moves, the scroll is
    // reported. The offset has to be set before scrollViewDidScroll, which is given only the
    // scroll view to learn the position from. An offset of -70 means the content is pulled down by
    // 70 points.
    header->scrollViewWillBeginDragging(*owner);
    owner->setContentOffset({0, -70});
    header->scrollViewDidScroll(*owner);

    auto table = std::make_shared<PullRefreshTableHeaderView>(CGRect{{20, 580}, {320, 65}});
    // This header has no scroll view here, so its pulled state is set directly.
    table->setState(PullRefreshTableHeaderView::kPulling);
    addSubview(table);
}

void WidgetSheet::addGif(const std::string& gifPath) {
    // Returns before the caption is added, so that without a GIF no heading stands over an empty
    // place.
    if (gifPath.empty()) return;
    addCaption("GifView", {380, 580});
    addSubview(GifView::initWithFrame({{380, 600}, {100, 100}}, gifPath));
}

}  // namespace velora::app
