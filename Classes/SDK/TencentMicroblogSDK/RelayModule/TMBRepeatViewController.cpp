/*
 * Builds the repost screen from a parameter dictionary and sends the edited text through the
 * engine. Loading the view starts two independent paths: the picture is downloaded straight from
 * its address, while the engine is first asked about the video and its reply names the thumbnail
 * to download. Both downloads return through PictureArrival, which reaches the screen by weak
 * pointer. Edits recount the words, and the count left over decides whether more typing is
 * accepted. Confirming closes the screen and posts in the name of the caller's target, not of the
 * screen.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRepeatViewController.h"

#include "Classes/SDK/MicroblogLog.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/ComposeTopBar.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/ImageDownloaderDelegate.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBCarriedValue.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kRepeatStringTable = "Language";
// Centres the 43-point mark on a 182 by 120 page: 70 + 21.5 gives 91.5 against a middle of 91, and
// 39 + 21.5 gives 60.5 against 60. The spinner takes the same frame, so the mark later appears
// where it turned.
constexpr CGRect kPlayMarkFrame{{70, 39}, {43, 43}};

}  // namespace

// Lets both downloaders use one delegate interface: the member pointer given at construction picks
// the screen method that receives the picture.
class TMBRepeatViewController::PictureArrival : public ImageDownloaderDelegate {
public:
    using Arrived = void (TMBRepeatViewController::*)(const UIImageRef&);
    PictureArrival(std::weak_ptr<TMBRepeatViewController> screen, Arrived arrived)
        : screen_(std::move(screen)), arrived_(arrived) {}
    void imageDidFishLoad(const Bytes& data) override {
        const UIImageRef picture = UIImage::imageWithData(data);
        // Bytes that don't decode to an image are dropped without a note, and so is a picture that
        // arrives after the screen has gone. The locked pointer keeps the screen alive during the
        // call.
        if (auto screen = screen_.lock(); screen && picture) ((*screen).*arrived_)(picture);
    }

private:
    std::weak_ptr<TMBRepeatViewController> screen_;
    Arrived arrived_;
};

// Works on its own copy of the dictionary, so entries the caller replaces later don't show up
// here. A null parameter becomes an empty dictionary, which spares later lookups a null check.
TMBRepeatViewController::TMBRepeatViewController(std::shared_ptr<TMBEngine> engine, DictRef parameter)
    : mbEngine_(std::move(engine)), dictRepeat_(parameter ? std::make_shared<Dict>(*parameter) : Dict::make()) {}

TMBRepeatViewController::~TMBRepeatViewController() {
    pictureDownloader_->cancelDownload();
    thumbnailDownloader_->cancelDownload();
    // Uses the weak pointer saved in viewDidLoad, because no shared pointer to the screen can be
    // obtained once its destructor runs. A post from DoneCompose was made under the caller's
    // delegate and isn't named here.
    mbEngine_->cancelSpecifiedDelegateAllRequest(requestDelegate_);
}

bool TMBRepeatViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait;
}

// A value that isn't a string reads as empty text, so callers pass the result on without checking
// its type.
std::string TMBRepeatViewController::parameterText(const char* key) const {
    const Value value = dictRepeat_->get(key);
    return value.isString() ? value.string() : std::string();
}

// The layout is drawn for a view 460 points high.
CGFloat TMBRepeatViewController::scaled(CGFloat value) {
    // On a sheet 230 points high, a drawn 53 would become 53 / 460 * 230 = 26.5. Only vertical
    // measures go through this; horizontal ones are used as drawn.
    return value / kDrawnHeight * TMBEngine::kComposeSheetSize.height;
}

void TMBRepeatViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    view()->setBackgroundColor(UIColor::colorWithRed(199 / 255.0, 203 / 255.0, 205 / 255.0, 1));
    buildTopBar();
    buildText();
    buildPager();
    auto weak = std::weak_ptr<TMBRepeatViewController>(
        std::dynamic_pointer_cast<TMBRepeatViewController>(shared_from_this()));
    requestDelegate_ = weak;
    // Comes after buildPager because both reply handlers stop the spinner made there. The handlers
    // hold the screen weakly, so a pending request doesn't keep it alive.
    mbEngine_->getViedoMsgWith(
        "json", parameterText(kVideoImageRefURLKey), weak,
        [weak](const Value& reply) {
            if (auto screen = weak.lock()) screen->getViedoMiniPicSuccess(reply);
        },
        [weak](const ErrorRef& error) {
            if (auto screen = weak.lock()) screen->getViedoMiniPicFaile(error);
        });
    noteView_ = std::make_shared<UINoteView>(CGRect{{80, scaled(140)}, {220, scaled(135)}});
    view()->addSubview(noteView_);
}

void TMBRepeatViewController::buildTopBar() {
    auto bar = ComposeTopBar::make(NSLocalizedStringFromTable("Relay", kRepeatStringTable));
    view()->addSubview(bar);
    auto weak = std::weak_ptr<TMBRepeatViewController>(
        std::dynamic_pointer_cast<TMBRepeatViewController>(shared_from_this()));
    // The button handlers capture a weak pointer: the screen owns its views, so a strong one would
    // form a cycle and the screen would never be destroyed.
    ComposeTopBar::addButton(*bar, ComposeTopBar::kLeftButtonFrame,
                             NSLocalizedStringFromTable("Cancel", kRepeatStringTable), "composequxiaobtn.png", weak,
                             [weak] {
                                 if (auto screen = weak.lock()) screen->cancelCompose();
                             });
    sendButton_ = ComposeTopBar::addButton(*bar, ComposeTopBar::kRightButtonFrame,
                                           NSLocalizedStringFromTable("Relay", kRepeatStringTable),
                                           "composesentbtn.png", weak, [weak] {
                                               if (auto screen = weak.lock()) screen->DoneCompose();
                                           });
    sendButton_->setBackgroundImage(UIImage::imageNamed("composesentbtnhover.png"), UIControlStateHighlighted);
}

void TMBRepeatViewController::buildText() {
    auto box = std::make_shared<UIView>(CGRect{{9, scaled(53)}, {302, scaled(87.5)}});
    box->setBackgroundColor(UIColor::whiteColor());
    box->layer().setCornerRadius(8);
    view()->addSubview(box);
    // Transparent and 20 drawn points shorter than the white box behind it, which leaves a strip
    // at the bottom for the word counter.
    textView_ = std::make_shared<UITextView>(CGRect{{9, scaled(53)}, {302, scaled(67.5)}});
    textView_->setBackgroundColor(UIColor::clearColor());
    textView_->setFont(UIFont::systemFontOfSize(16));
    textView_->setTextColor(UIColor::colorWithWhite(55 / 255.0, 1));
    textView_->setText(parameterText(kContentKey));
    textView_->setDelegate(std::dynamic_pointer_cast<UITextViewDelegate>(shared_from_this()));
    view()->addSubview(textView_);
    viewWordNum_ = std::make_shared<WordsLeftView>(CGRect{{292, scaled(122.5)}, {30, 30}});
    view()->addSubview(viewWordNum_);
    // Needs both the text view and the counter, and shows the right number for the initial text
    // before any edit.
    countWords();
}

void TMBRepeatViewController::buildPager() {
    frameView_ = std::make_shared<UIImageView>(CGRect{{65.5, scaled(156)}, {189, 127}});
    frameView_->setImage(UIImage::imageNamed("composepic_biankuang.png"));
    // Image views ignore touches by default, which would also keep swipes from the scroll view
    // inside this one.
    frameView_->setUserInteractionEnabled(true);
    view()->addSubview(frameView_);
    // An inset of 3.5 on each side fills the frame exactly: 182 + 7 is 189 and 120 + 7 is 127.
    scroViewPic_ = std::make_shared<UIScrollView>(CGRect{{3.5, 3.5}, kPageSize});
    // Already two pages wide; until the picture arrives, disabled scrolling keeps the empty second
    // page out of reach.
    scroViewPic_->setContentSize({kPageSize.width * 2, kPageSize.height});
    scroViewPic_->setPagingEnabled(true);
    scroViewPic_->setShowsHorizontalScrollIndicator(false);
    scroViewPic_->setScrollEnabled(false);
    scroViewPic_->setClipsToBounds(true);
    scroViewPic_->setDelegate(std::dynamic_pointer_cast<UIScrollViewDelegate>(shared_from_this()));
    frameView_->addSubview(scroViewPic_);

    videoView_ = std::make_shared<UIImageView>(CGRect{{0, 0}, kPageSize});
    videoView_->setImage(UIImage::imageNamed("composevideo_pic.png"));
    scroViewPic_->addSubview(videoView_);
    playMark_ = std::make_shared<UIImageView>(kPlayMarkFrame);
    playMark_->setImage(UIImage::imageNamed("repeatVideoStarticon.png"));
    playMark_->setHidden(true);
    playMark_->setUserInteractionEnabled(false);
    videoView_->addSubview(playMark_);
    activity_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    activity_->setFrame(kPlayMarkFrame);
    activity_->startAnimating();
    videoView_->addSubview(activity_);

    auto self = std::dynamic_pointer_cast<TMBRepeatViewController>(shared_from_this());
    pictureArrival_ = std::make_shared<PictureArrival>(self, &TMBRepeatViewController::pictureArrived);
    pictureDownloader_->setDelegate(pictureArrival_);
    pictureDownloader_->startDownload(parameterText(kImageRefURLKey));
}

// The picture takes the first page and the video moves to the second, at x = 182. The page control
// is created only here, so a null pageControl_ means there is still one page.
void TMBRepeatViewController::pictureArrived(const UIImageRef& picture) {
    scroViewPic_->setScrollEnabled(true);
    videoView_->setFrame({{kPageSize.width, 0}, kPageSize});
    auto page = std::make_shared<UIImageView>(CGRect{{0, 0}, kPageSize});
    page->setImage(picture);
    scroViewPic_->addSubview(page);
    pageControl_ = std::make_shared<UIPageControl>();
    pageControl_->setFrame({{50, 100}, {82, 10}});
    pageControl_->setNumberOfPages(2);
    frameView_->addSubview(pageControl_);
}

void TMBRepeatViewController::getViedoMiniPicSuccess(const Value& reply) {
    MicroblogLog::write(std::string(__func__) + " " + reply.description());
    // Stopped before the reply is examined, so the spinner ends on every path below.
    activity_->stopAnimating();
    const Value data = reply["data"];
    // A reply without a data dictionary ends quietly; only a missing or empty thumbnail address
    // brings up the note.
    if (!data.isDict()) return;
    const Value minipic = data["minipic"];
    if (!minipic.isString() || minipic.string().empty()) return showNoteLater(kNoThumbnailNote);
    auto self = std::dynamic_pointer_cast<TMBRepeatViewController>(shared_from_this());
    thumbnailArrival_ = std::make_shared<PictureArrival>(self, &TMBRepeatViewController::thumbnailArrived);
    thumbnailDownloader_->setDelegate(thumbnailArrival_);
    thumbnailDownloader_->startDownload(minipic.string());
}

void TMBRepeatViewController::thumbnailArrived(const UIImageRef& picture) {
    videoView_->setImage(picture);
    // The mark stays hidden over the placeholder and shows only once a real thumbnail is in place.
    playMark_->setHidden(false);
}

void TMBRepeatViewController::getViedoMiniPicFaile(const ErrorRef& error) {
    MicroblogLog::write(std::string(__func__) + " " + (error ? error->description() : std::string("(null)")));
    activity_->stopAnimating();
    showNoteLater(kTimedOutNote);
}

// Delayed counterpart of showNoteView, used by the reply handlers.
void TMBRepeatViewController::showNoteLater(const std::string& text) {
    noteView_->showNoteViewAfter(text, kNoteDelaySeconds);
}

void TMBRepeatViewController::showNoteView(const std::string& text) {
    noteView_->setNoteText(text);
    noteView_->showNoteView();
}

// Too long a text is cut to its first units; words left come from the text before the cut.
void TMBRepeatViewController::countWords() {
    const std::int32_t count = TMBRebroadcastMsgViewController::calcStrWordCount(textView_->text());
    // The limit is compared in words but the cut is made in UTF-16 units. A count from 141 to 340
    // leaves the text whole and makes the number left negative: 150 words give 140 - 150 = -10.
    if (count > static_cast<std::int32_t>(TMBRebroadcastMsgViewController::kMostUnitsKept)) {
        textView_->setText(TMBRebroadcastMsgViewController::cutToKeptUnits(textView_->text()));
    }
    wordNum_ = TMBRebroadcastMsgViewController::kMostWords - count;
    viewWordNum_->setWordsNum(wordNum_);
}

void TMBRepeatViewController::textViewDidChange(UITextView&) { countWords(); }

bool TMBRepeatViewController::textViewShouldChangeTextInRange(UITextView&, NSRange range, const std::string&) {
    // At 0 left, a pure insertion has an empty range and is refused, while deleting or replacing a
    // selection covers some text and passes. A negative number doesn't block typing.
    return wordNum_ != 0 || range.length != 0;
}

void TMBRepeatViewController::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    if (!pageControl_) return;
    // Offset 0 gives page 0, the picture, and offset 182 over a width of 182 gives page 1, the
    // video.
    pageControl_->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / scrollView.frame().size.width));
}

// Leaves without calling any of the caller's callbacks.
void TMBRepeatViewController::cancelCompose() { dismissViewControllerAnimated(true); }

void TMBRepeatViewController::DoneCompose() {
    // Disabled first so that a second tap during the dismissal can't post again.
    sendButton_->setEnabled(false);
    dismissViewControllerAnimated(true);
    using Keys = TMBRebroadcastMsgViewController;
    const DelegateObject target = TMBCarriedValue<DelegateObject>::from(dictRepeat_->get(Keys::kRequestDelegateKey));
    const auto start = TMBCarriedValue<std::function<void()>>::from(dictRepeat_->get(Keys::kPostStartKey));
    // The start callback runs before the request is made, and only when the dictionary yields both
    // a target and a callback.
    if (target.delegate() && start) start();
    const std::string& text = textView_->text();
    // Empty text is replaced by kEmptyText. The success and failure callbacks go straight to the
    // engine, so the outcome doesn't pass through this screen.
    mbEngine_->repeatMsgWithFormat("json", text.empty() ? kEmptyText : text, "", "", "",
                                   parameterText(kImageRefURLKey), parameterText(kVideoImageRefURLKey), "", "", "", "",
                                   "", Dict::make({{"appfrom", Keys::kAppFrom}}), target.delegate(),
                                   TMBCarriedValue<TMBSuccessCallback>::from(dictRepeat_->get(Keys::kSuccessKey)),
                                   TMBCarriedValue<TMBFailureCallback>::from(dictRepeat_->get(Keys::kFailureKey)));
}

}  // namespace velora::app
