/*
 * Runs a compose screen that reposts given content as a microblog message, with an optional
 * picture and position. viewDidLoad builds the panels, fills them from the caller's dictionary and
 * asks the engine for friend and topic lists, which are merged into cache files on background
 * queues; the list pickers read those files when opened. Button, text, picker, sheet and location
 * callbacks change a small shared state: the text view, curSelectedRange_, imageReadyPost_ and
 * myLocation_. sendPost turns that state into one engine request and reports through callbacks
 * taken from the dictionary. Callbacks handed to the engine, the notification centre and the run
 * loop hold the screen weakly, so a late one finds it gone and does nothing.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"

#include <cmath>
#include <cstdio>

#include "Classes/SDK/MicroblogLog.h"
#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/ComposeTopBar.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/NetworkOutage.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBFriendViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBTopicViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UIImageRotate.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBCarriedValue.h"
#include "formats/regex/RXRegexAdditions.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/stores/LibraryImage.h"
#include "platform/ui/RectValue.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImageRepresentation.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/picker/UIImageFromLibrary.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// A link needs a scheme, so a bare "example.com" is counted as ordinary text. After it comes a
// dotted host name or four groups of digits, then an optional port and path. The path accepts
// ASCII characters alone, so a link ends where Chinese text or a space follows it directly.
constexpr const char* kLinkPattern =
    "((news|telnet|nttp|file|http|ftp|https)://){1}(([-A-Za-z0-9]+(\\.[-A-Za-z0-9]+)*(\\.[-A-Za-z]{2,5}))|"
    "([0-9]{1,3}(\\.[0-9]{1,3}){3}))(:[0-9]*)?(/[-A-Za-z0-9_\\$\\.\\+\\!\\*\\(\\),;:@&=\\?/~\\#\\%]*)*";
// Twelve ASCII letters weigh twelve half-words, so a link costs 6 words however long it is.
// Changing the length of this string changes the price of a link.
constexpr const char* kLinkStandIn = "aaaaaaaaaaaa";
constexpr const char* kRebroadcastStringTable = "Language";
constexpr double kPositionWindowSeconds = 3.0;
constexpr double kKeyboardAnimationSeconds = 0.3;

// Shared by successive screens, not held per instance. It must match the height the current panel
// frames were laid out for, since keyboardHeightChanged moves them by the difference from it. The
// frames in buildPanels belong to kStartKeyboardHeight, which is why the destructor puts that
// value back.
CGFloat lastKeyboardHeightValue = TMBRebroadcastMsgViewController::kStartKeyboardHeight;

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every occurrence of `needle`, compared without ASCII case, becomes `replacement`.
void replaceIgnoringCase(std::string& text, const std::string& needle, const std::string& replacement) {
    // An empty needle would match at each position without moving i forward, and the loop would
    // not end.
    if (needle.empty()) return;
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        bool found = i + needle.size() <= text.size();
        for (std::size_t j = 0; found && j < needle.size(); ++j) found = asciiLower(text[i + j]) == asciiLower(needle[j]);
        if (found) {
            // The replacement goes to a separate string and is not scanned again, so a replacement
            // containing the needle cannot cause a second match.
            result += replacement;
            i += needle.size();
        } else {
            result += text[i++];
        }
    }
    text = std::move(result);
}

// Half-words of the step that starts at this byte, and the bytes it advances.
std::size_t stepHalfWords(unsigned char byte) { return byte < 0x80 ? 1 : 2; }
// The text is walked as UTF-8: an ASCII byte is one step of one byte and half a word, while a
// higher byte is taken as the start of a three-byte character, as Chinese ones are, and weighs a
// full word. Both step functions must split at the same byte value.
std::size_t stepBytes(unsigned char byte) { return byte < 0x80 ? 1 : 3; }

// The first `units` UTF-16 units of the text, a surrogate pair the end would split left out.
std::string leadingUnits(const std::string& text, std::size_t units) {
    // Lengths here are UTF-16 units, the measure the text view's ranges use, so the text is
    // converted before it is cut.
    std::u16string wide = Text::toUtf16(text);
    if (units >= wide.size()) return text;
    // A high surrogate in last place has lost its partner. For "a" followed by an emoji, which is
    // three units, asking for 2 units gives just "a".
    if (units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) --units;
    return Text::fromUtf16(std::u16string_view(wide).substr(0, units));
}

// The member pointer chooses longitude or latitude. With no location the result is "0.000000", a
// form that sendPost recognises and clears.
std::string positionText(const std::optional<stores::Location>& location, double stores::Location::*field) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", location ? (*location).*field : 0.0);
    return text;
}

}  // namespace

// The screen keeps its own Dict, so keys the caller sets or removes later do not reach it. A null
// parameter becomes an empty Dict, which lets the later lookups go without a null check. The
// engine must not be null, as the destructor uses it unconditionally.
TMBRebroadcastMsgViewController::TMBRebroadcastMsgViewController(std::shared_ptr<TMBEngine> engine,
                                                                 DictRef parameter)
    : weiboEngine_(std::move(engine)), myDict_(parameter ? std::make_shared<Dict>(*parameter) : Dict::make()) {}

TMBRebroadcastMsgViewController::~TMBRebroadcastMsgViewController() {
    if (locationManager_) {
        locationManager_->stopUpdatingLocation();
        locationManager_->setDelegate({});
    }
    lastKeyboardHeightValue = kStartKeyboardHeight;
    // The weak reference saved by requestLists identifies the list requests. It has to be a saved
    // one, because no new reference to this object can be obtained once its destructor runs.
    weiboEngine_->cancelSpecifiedDelegateAllRequest(requestDelegate_);
    // The keyboard observers were registered under this pointer, so they are removed under it
    // before the address can be reused.
    NotificationCenter::defaultCenter().removeObserver(this);
}

std::string TMBRebroadcastMsgViewController::cutToKeptUnits(const std::string& text) {
    return leadingUnits(text, kMostUnitsKept);
}

CGFloat TMBRebroadcastMsgViewController::lastKeyboardHeight() { return lastKeyboardHeightValue; }

// Links are found in the original text and replaced in a copy, then half-words are added up and
// rounded up to whole words. "abc" gives 3 half-words and so 2 words; "ab" plus one Chinese
// character gives 4 and also 2. If a link occurs twice, its first replacement handles both places
// and the second finds nothing. A failed match counts as no links.
std::int32_t TMBRebroadcastMsgViewController::calcStrWordCount(const std::string& text) {
    std::string copy = text;
    const auto links = formats::regex::RXRegexAdditions::componentsMatchedByRegex(text, kLinkPattern);
    for (const std::string& link : links.value_or(std::vector<std::string>{})) {
        replaceIgnoringCase(copy, link, kLinkStandIn);
    }
    std::size_t halfWords = 0;
    for (std::size_t at = 0; at < copy.size(); at += stepBytes(static_cast<unsigned char>(copy[at]))) {
        halfWords += stepHalfWords(static_cast<unsigned char>(copy[at]));
    }
    return static_cast<std::int32_t>((halfWords + 1) / 2);
}

// Returns the longest beginning of the text that weighs no more than limit words, counting links
// character by character. With limit 2 the budget is 4 half-words: "ab" and two Chinese characters
// weigh 1, 2, 4, then 6, so three steps are kept, "ab" and the first Chinese character. No text
// stays no text, and a text under two units is returned whole whatever the limit.
std::optional<std::string> TMBRebroadcastMsgViewController::getSubString(const std::optional<std::string>& text,
                                                                        std::int32_t limit) {
    if (!text) return std::nullopt;
    if (Text::utf16Length(*text) < 2) return text;
    std::size_t halfWords = 0;
    std::size_t steps = 0;
    // A negative limit is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned budget.
    const std::size_t most = 2 * static_cast<std::size_t>(std::max(limit, 0));
    for (std::size_t at = 0; at < text->size(); ++steps) {
        const auto byte = static_cast<unsigned char>((*text)[at]);
        halfWords += stepHalfWords(byte);
        // Leaving here skips the ++steps of the loop header, so the step that broke the budget is
        // not counted.
        if (halfWords > most) break;
        at += stepBytes(byte);
    }
    // Steps are used as UTF-16 units, which agrees for ASCII and three-byte characters, as each of
    // those is one unit.
    return leadingUnits(*text, steps);
}

bool TMBRebroadcastMsgViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait;
}

void TMBRebroadcastMsgViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    view()->setBackgroundColor(UIColor::whiteColor());
    // The order matters: the tool strip adds its views to viewMidBase_, which buildPanels creates,
    // and the word count, text and thumbnail below need the views made by these three calls.
    buildPanels();
    buildToolStrip();
    buildTopBar();
    viewWordNum_->setWordsNum(kMostWords);
    textView_->setText(myDict_->get(kContentKey).string());
    // The caret starts behind the prefilled text. viewWillAppear then applies this range when it
    // gives the text view the focus.
    curSelectedRange_ = NSRange{Text::utf16Length(textView_->text()), 0};
    showInitialPicture();

    // Added after the panels and bars so that notes are drawn above them, and created before
    // noteIfOffline, which needs it.
    noteView_ = std::make_shared<UINoteView>(CGRect{{80, 50}, {160, 160}});
    noteView_->setTag(kNoteTag);
    view()->addSubview(noteView_);

    NotificationCenter& center = NotificationCenter::defaultCenter();
    auto weak = self<TMBRebroadcastMsgViewController>();
    // Showing and hiding share one handler, which looks at the height of the keyboard's end frame
    // and not at which notification came.
    for (const char* name : {UIKeyboard::kDidShowNotification, UIKeyboard::kWillHideNotification}) {
        center.addObserver(this, name, nullptr, [weak](const Notification& notification) {
            if (auto screen = weak.lock()) screen->keyboardHeightChanged(notification.userInfo);
        });
    }
    locationManager_ = std::make_shared<stores::LocationManager>();
    locationManager_->setDelegate(self<stores::LocationManagerDelegate>());
    locationManager_->setDesiredAccuracy(0);
    locationManager_->setDistanceFilter(1000);
    requestLists();
    NetworkOutage::noteIfOffline(*noteView_, kNoNetworkNoteDelaySeconds);
}

void TMBRebroadcastMsgViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // This also runs on return from a full-screen picker, bringing back the keyboard and the caret
    // that was saved when the picker opened.
    setTextViewIsFirstResponser(true);
}

void TMBRebroadcastMsgViewController::buildTopBar() {
    auto bar = ComposeTopBar::make(NSLocalizedStringFromTable("Rebroadcast", kRebroadcastStringTable));
    view()->addSubview(bar);
    auto weak = self<TMBRebroadcastMsgViewController>();
    ComposeTopBar::addButton(*bar, ComposeTopBar::kLeftButtonFrame,
                             NSLocalizedStringFromTable("Cancel", kRebroadcastStringTable), "composequxiaobtn.png",
                             weak, [weak] {
                                 if (auto screen = weak.lock()) screen->cancelCompose();
                             });
    sendButton_ = ComposeTopBar::addButton(*bar, ComposeTopBar::kRightButtonFrame,
                                           NSLocalizedStringFromTable("Send", kRebroadcastStringTable),
                                           "composesentbtn.png", weak, [weak] {
                                               if (auto screen = weak.lock()) screen->DoneCompose();
                                           });
    sendButton_->setTag(kSendTag);
    sendButton_->setBackgroundImage(UIImage::imageNamed("composesentbtnhover.png"), UIControlStateHighlighted);
}

// The upper panel ends at 44 + 214 = 258, exactly where the middle strip starts.
// keyboardHeightChanged changes the panel's height and the strip's y by the same amount, so the
// two stay joined; a change to one frame here needs the matching change in the other.
void TMBRebroadcastMsgViewController::buildPanels() {
    const CGFloat width = TMBEngine::kComposeSheetSize.width;
    viewUpBase_ = std::make_shared<UIView>(CGRect{{0, 44}, {width, 214}});
    textView_ = std::make_shared<UITextView>(CGRect{{0, 0}, {320, 210}});
    textView_->setTag(kTextViewTag);
    textView_->setFont(UIFont::systemFontOfSize(18));
    textView_->setDelegate(self<UITextViewDelegate>());
    viewUpBase_->addSubview(textView_);
    view()->addSubview(viewUpBase_);

    viewDownBase_ = std::make_shared<UIView>(CGRect{{0, 332}, {width, 216}});
    viewDownBase_->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("composeEmotionBg")));
    view()->addSubview(viewDownBase_);

    // The strip is added last, so it is drawn over the other two panels where they overlap.
    viewMidBase_ = std::make_shared<UIView>(CGRect{{0, 258}, {320, 59}});
    view()->addSubview(viewMidBase_);
}

std::shared_ptr<UIButton> TMBRebroadcastMsgViewController::toolButton(int tag, CGFloat x, const char* image,
                                                                      const char* highlighted) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame({{x, 42}, {22, 22}});
    button->setTag(tag);
    button->setImage(UIImage::imageNamed(image));
    button->setImage(UIImage::imageNamed(highlighted), UIControlStateHighlighted);
    viewMidBase_->addSubview(button);
    return button;
}

void TMBRebroadcastMsgViewController::buildToolStrip() {
    // The background goes in before the buttons; added later it would cover them.
    imageViewPlaceBtn_ = std::make_shared<UIImageView>(UIImage::imageNamed("composeiconbg.png"));
    imageViewPlaceBtn_->setFrame({{0, 30}, {320, 45}});
    viewMidBase_->addSubview(imageViewPlaceBtn_);
    viewWordNum_ = std::make_shared<WordsLeftView>(CGRect{{0, 15}, {TMBEngine::kComposeSheetSize.width, 17}});
    imageViewPlaceBtn_->addSubview(viewWordNum_);

    auto weak = self<TMBRebroadcastMsgViewController>();
    toolButton(kFriendButtonTag, 20, "composeAt.png", "composeAthover.png")->addTarget(weak, [weak](UIControl&) {
        if (auto screen = weak.lock()) screen->friendSearchBtnClicked();
    });
    toolButton(kTopicButtonTag, 72, "compose#.png", "compose#hover.png")->addTarget(weak, [weak](UIControl&) {
        if (auto screen = weak.lock()) screen->topicSearchBtnClicked();
    });
    auto camera = toolButton(kCameraButtonTag, 124, "composeCameraEnable.png", "composeCamerahover.png");
    positionButton_ = toolButton(kPositionButtonTag, 176, "composedingwei.png", "composedingwei.png");
    positionButton_->addTarget(weak, [weak](UIControl&) {
        if (auto screen = weak.lock()) screen->positionBtnClicked();
    });
    camera->addTarget(weak, [weak](UIControl&) {
        if (auto screen = weak.lock()) screen->pickImageBtnClick();
    });
    loadingView_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    // The spinner takes the position button's exact place. positionBtnClicked and stopLoading show
    // one and hide the other.
    loadingView_->setFrame(positionButton_->frame());
    loadingView_->setHidden(true);
    viewMidBase_->addSubview(loadingView_);
}

void TMBRebroadcastMsgViewController::showInitialPicture() {
    const UIImageRef picture = TMBCarriedValue<UIImageRef>::from(myDict_->get(kImageKey));
    if (!picture) return;
    // The picture is turned according to its orientation value before it is stored, so the
    // thumbnail, the preview and the JPEG start from the same turned image.
    imageReadyPost_ = UIImageRotate::rotateImage(picture, static_cast<int>(picture->imageOrientation()));
    attachThumbnail();
}

// The thumbnail slides in from the left of the tool strip.
void TMBRebroadcastMsgViewController::attachThumbnail() {
    // The view is made and animated for the first picture; a later picture just replaces the image
    // in it. Deleting the picture resets viewImage_, so the next one slides in again, from x = -38
    // to x = 5.
    if (!viewImage_) {
        viewImage_ = std::make_shared<AttachedPictureView>(CGRect{{-38, -2}, {43, 32}});
        viewImage_->setMyAttachedPictureViewDelegate(self<AttachedPictureViewDelegate>());
        viewMidBase_->addSubview(viewImage_);
        auto thumbnail = viewImage_;
        UIView::animateWithDuration(0.7, [thumbnail] {
            CGRect frame = thumbnail->frame();
            frame.origin.x = 5;
            thumbnail->setFrame(frame);
        });
    }
    viewImage_->setAttachedImage(imageReadyPost_);
}

void TMBRebroadcastMsgViewController::requestLists() {
    auto weak = self<TMBRebroadcastMsgViewController>();
    // Stored before the first request goes out, so the destructor can cancel them by the same
    // reference.
    requestDelegate_ = weak;
    requestMutualPage(0);
    weiboEngine_->getFriendIntimateListWithFormat(
        "json", kIntimateCount, nullptr, weak,
        [weak](const Value& result) {
            if (auto screen = weak.lock()) screen->didRequestIntimateFriend(result);
        },
        failedRequest);
    requestTopicPage(nRecentHtIndex_);
}

// startIndex is an entry offset, not a page number, while nMutualIndex_ counts the pages asked
// for. The counter goes up after the call, so the reply has to arrive later than that: a reply
// delivered inside the call would see the old count and ask for the same page again.
void TMBRebroadcastMsgViewController::requestMutualPage(std::int32_t startIndex) {
    auto weak = self<TMBRebroadcastMsgViewController>();
    weiboEngine_->getFriendMutualListWithFormat(
        "json", weiboEngine_->name(), weiboEngine_->openId(), kMutualPageSize, startIndex, 0, nullptr, weak,
        [weak](const Value& result) {
            if (auto screen = weak.lock()) screen->didRequestMutualList(result);
        },
        failedRequest);
    ++nMutualIndex_;
}

// Unlike requestMutualPage this passes a page number, taken from nRecentHtIndex_ itself. Here too
// the counter moves on after the call, so the reply must not be delivered inside it.
void TMBRebroadcastMsgViewController::requestTopicPage(std::int32_t page) {
    auto weak = self<TMBRebroadcastMsgViewController>();
    weiboEngine_->gethtRecentUsedWithFormat(
        "json", kTopicPageSize, page, 0, nullptr, weak,
        [weak](const Value& result) {
            if (auto screen = weak.lock()) screen->didRequestTopic(result);
        },
        failedRequest);
    ++nRecentHtIndex_;
}

// Gives the entry list of a successful reply, or nothing if "ret" is missing or not 0, or if the
// data has another shape. A missing "ret" is refused explicitly and not read as a zero. An empty
// list still counts as a valid result.
std::optional<Value> TMBRebroadcastMsgViewController::replyEntries(const Value& result) {
    if (result["ret"].isNil() || result["ret"].intValue() != 0 || !result["data"].isDict()) return std::nullopt;
    const Value entries = result["data"]["info"];
    if (!entries.isArray()) return std::nullopt;
    return entries;
}

void TMBRebroadcastMsgViewController::didRequestMutualList(const Value& result) {
    const auto entries = replyEntries(result);
    if (!entries) return;
    std::vector<Value> friends;
    for (std::size_t i = 0; i < entries->array()->size(); ++i) {
        const Value entry = entries->array()->get(i);
        if (!entry.isDict()) continue;
        // The entry is copied because a "head" key is added to it, which leaves the reply itself
        // unchanged.
        DictRef copy = std::make_shared<Dict>(*entry.dict());
        copy->set("head", entry["headurl"]);
        friends.emplace_back(copy);
    }
    mergeIntoCache(mutualQueue_, FileStreame::getMutualFriendPath(weiboEngine_->name()), std::move(friends), "name");
    const Value hasNext = result["data"]["hasnext"];
    // A "hasnext" of 0 is taken to mean that more entries follow. A missing flag, an empty page or
    // the kMostPages limit ends the chain. With nMutualIndex_ at 2, the next request starts at
    // entry 2 * kMutualPageSize.
    if (!hasNext.isNil() && hasNext.intValue() == 0 && nMutualIndex_ < kMostPages && entries->array()->size() > 0) {
        requestMutualPage(kMutualPageSize * nMutualIndex_);
    }
}

void TMBRebroadcastMsgViewController::didRequestIntimateFriend(const Value& result) {
    const auto entries = replyEntries(result);
    if (!entries) return;
    std::vector<Value> friends;
    for (std::size_t i = 0; i < entries->array()->size(); ++i) {
        // Deep copies let the merge job on the queue work on data that it does not share with the
        // reply.
        if (entries->array()->get(i).isDict()) friends.push_back(entries->array()->get(i).deepCopy());
    }
    mergeIntoCache(intimateQueue_, FileStreame::getIntimateFriendPath(weiboEngine_->name()), std::move(friends),
                   "name");
}

void TMBRebroadcastMsgViewController::didRequestTopic(const Value& result) {
    const auto entries = replyEntries(result);
    if (!entries) return;
    std::vector<Value> topics;
    for (std::size_t i = 0; i < entries->array()->size(); ++i) {
        const Value text = entries->array()->get(i)["text"];
        if (text.isString()) topics.emplace_back(text.string());
    }
    mergeIntoCache(topicQueue_, FileStreame::getTopicPath(weiboEngine_->name()), std::move(topics), "");
    const Value count = result["data"]["succnum"];
    // A page filled to kTopicPageSize suggests more topics, so the next one is requested up to the
    // page limit; a shorter page ends the chain.
    if (count.isNumber() && count.intValue() == kTopicPageSize && nRecentHtIndex_ <= kMostPages) {
        requestTopicPage(nRecentHtIndex_);
    }
}

// Shared by the list requests and the location manager. A failure is logged and nothing is
// retried, so the pickers go on with what the cache files hold.
void TMBRebroadcastMsgViewController::failedRequest(const ErrorRef& error) {
    MicroblogLog::write("error = " + (error ? error->description() : std::string("(null)")));
}

// Appends entries the file does not yet have, comparing them by the value under key, or as whole
// entries if key is empty. A stored entry wins over a new one with the same key, so its other
// fields are not refreshed. The job reads, changes and rewrites the file, so jobs for one file
// must run one after another, which is why each list has its own queue. It captures copies and
// does not need the screen.
void TMBRebroadcastMsgViewController::mergeIntoCache(const DispatchQueueRef& queue, std::optional<std::string> path,
                                                     std::vector<Value> entries, const std::string& key) const {
    if (!path) return;
    queue->async([path = *path, entries = std::move(entries), key] {
        const Value stored = PropertyList::readFromFile(path);
        // The file must already hold an array, if only an empty one; otherwise the new entries are
        // dropped and nothing is written.
        if (!stored.isArray()) return;
        auto merged = std::make_shared<Array>(*stored.array());
        // Noted before the loop adds entries. Into an empty file the batch goes unchecked, so [b,
        // b] is stored as [b, b]; with [a] stored, the second b is found among the merged entries
        // and the result is [a, b].
        const bool wasEmpty = merged->size() == 0;
        const auto keyOf = [&key](const Value& entry) { return key.empty() ? entry.stringValue() : entry[key].stringValue(); };
        for (const Value& entry : entries) {
            bool known = false;
            for (std::size_t i = 0; !wasEmpty && !known && i < merged->size(); ++i) {
                known = keyOf(merged->get(i)) == keyOf(entry);
            }
            if (!known) merged->push(entry);
        }
        PropertyList::writeToFile(Value(merged), path);
    });
}

// Puts a marker job on each merge queue and calls done once, on the main loop, when the three have
// come through. This relies on the queues running jobs in order, so that a marker follows the
// merges queued before it; merges added later are not waited for.
void TMBRebroadcastMsgViewController::afterPendingMerges(std::function<void()> done) const {
    // The count must equal the number of queues in the loop below. It is lowered on the main loop
    // alone, so a plain int needs no lock.
    auto remaining = std::make_shared<int>(3);
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    for (const auto& queue : {mutualQueue_, intimateQueue_, topicQueue_}) {
        queue->async([remaining, finished] {
            RunLoop::main().post([remaining, finished] {
                if (--*remaining == 0) (*finished)();
            });
        });
    }
}

void TMBRebroadcastMsgViewController::insertTextAtCurrentIndex(const std::string& text) {
    const std::string& current = textView_->text();
    if (!current.empty()) {
        std::u16string wide = Text::toUtf16(current);
        // The saved position may lie beyond the end if the text has become shorter since, so it is
        // limited to the text's length.
        const std::size_t location = std::min(curSelectedRange_.location, wide.size());
        const std::u16string inserted = Text::toUtf16(text);
        wide.insert(location, inserted);
        textView_->setText(Text::fromUtf16(wide));
        // The caret moves behind the inserted text: putting "#x#" at 1 in "ab" gives "a#x#b" with
        // the caret at 4.
        curSelectedRange_.location = location + inserted.size();
    } else {
        textView_->setText(text);
        curSelectedRange_.location = Text::utf16Length(text);
    }
    textView_->setSelectedRange(curSelectedRange_);
}

// Taking the focus away saves the selection and giving it back restores it, so text chosen in a
// picker lands where the user was typing. The selection is saved only while the view really has
// the focus, so a second call with false does not overwrite it.
void TMBRebroadcastMsgViewController::setTextViewIsFirstResponser(bool first) {
    if (first) {
        textView_->becomeFirstResponder();
        if (!textView_->text().empty()) textView_->setSelectedRange(curSelectedRange_);
        return;
    }
    if (textView_->isFirstResponder() && !textView_->text().empty()) curSelectedRange_ = textView_->selectedRange();
    textView_->resignFirstResponder();
}

// Appends at the end whatever the caret position, unlike insertTextAtCurrentIndex, and leaves
// curSelectedRange_ as it was.
void TMBRebroadcastMsgViewController::topicViewsubTitle(const std::string& text) {
    textView_->setText(textView_->text() + text);
}

void TMBRebroadcastMsgViewController::cancelCompose() { dismissViewControllerAnimated(true); }

void TMBRebroadcastMsgViewController::DoneCompose() {
    // Disabled before anything else, so a second tap cannot send the post twice.
    sendButton_->setEnabled(false);
    // Exactly kMostWords is still accepted. Above it nothing is sent, and the sheet offers to cut
    // the text, which actionSheetClickedButtonAtIndex does.
    if (calcStrWordCount(textView_->text()) > kMostWords) {
        auto sheet = std::make_shared<UIActionSheet>(kTooLongTitle, self<UIActionSheetDelegate>(), kCancelButton,
                                                     kCutButton, std::vector<std::string>{});
        sheet->showInView(view());
        return;
    }
    sendPost();
}

// Returns the factor for each side of the picture, or nothing if the JPEG is small enough. The
// root is taken because the pixel count falls with the square of the side: 2000 KiB gives sqrt(500
// / 2000) = 0.5, so a quarter of the pixels. kLargestJpeg must be at least 500 KiB for the factor
// to stay at 1 or below.
std::optional<double> TMBRebroadcastMsgViewController::jpegScaleFor(std::size_t bytes) {
    if (bytes < kLargestJpeg) return std::nullopt;
    return std::sqrt(500.0 / static_cast<double>(bytes / 1024));
}

Bytes TMBRebroadcastMsgViewController::jpegForPosting() const {
    // A failed encoding becomes empty data, which is below the limit and is returned as it is.
    Bytes jpeg = UIImageJPEGRepresentation(imageReadyPost_, 1.0).value_or(Bytes{});
    const auto scale = jpegScaleFor(jpeg.size());
    if (!scale) return jpeg;
    const double factor = *scale;
    const CGSize size = imageReadyPost_->size();
    const CGSize scaled{size.width * factor, size.height * factor};
    UIGraphicsBeginImageContext(scaled);
    imageReadyPost_->drawInRect({{0, 0}, scaled});
    // The image has to be fetched before the context is ended. The redrawn picture is encoded once
    // and not measured again, so 500 KiB is an aim, not a guarantee.
    const UIImageRef redrawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return UIImageJPEGRepresentation(redrawn, 1.0).value_or(Bytes{});
}

void TMBRebroadcastMsgViewController::sendPost() {
    std::string longitude = positionText(myLocation_, &stores::Location::longitude);
    std::string latitude = positionText(myLocation_, &stores::Location::latitude);
    // Whole degrees are compared, and both must be 0 for the position to be cleared, which covers
    // the "0.000000" pair of a missing location. Longitude "0.400000" with latitude "51.500000" is
    // kept, as the latitude is not 0.
    if (std::atoi(longitude.c_str()) == 0 && std::atoi(latitude.c_str()) == 0) longitude = latitude = "";
    const bool withPicture = imageReadyPost_ != nullptr || bImageLocal_;
    if (withPicture) {
        dataImage_ = jpegForPosting();
        bImageLocal_ = false;
    }
    dismissViewControllerAnimated(true);

    const DelegateObject target = TMBCarriedValue<DelegateObject>::from(myDict_->get(kRequestDelegateKey));
    const auto start = TMBCarriedValue<std::function<void()>>::from(myDict_->get(kPostStartKey));
    // The start callback runs only if the caller's delegate is still there, and before the request
    // is handed to the engine.
    if (target.delegate() && start) start();
    const auto onSuccess = TMBCarriedValue<TMBSuccessCallback>::from(myDict_->get(kSuccessKey));
    const auto onFailure = TMBCarriedValue<TMBFailureCallback>::from(myDict_->get(kFailureKey));
    const DictRef reserved = Dict::make({{"appfrom", kAppFrom}});
    const std::string& text = textView_->text();
    if (withPicture) {
        // The post goes out under the caller's delegate and callbacks, not under requestDelegate_,
        // which is what the destructor cancels; the screen can therefore close while the post is
        // under way.
        weiboEngine_->postPictureTweetWithFormat("json", text.empty() ? kEmptyPictureText : text, "", Value(dataImage_),
                                                 "0", longitude, latitude, reserved, target.delegate(), onSuccess,
                                                 onFailure);
    } else {
        weiboEngine_->postTextTweetWithFormat("json", text, "", longitude, latitude, reserved, target.delegate(),
                                              onSuccess, onFailure);
    }
}

void TMBRebroadcastMsgViewController::pickImageBtnClick() {
    using Source = UIImagePickerController::SourceType;
    // Without a camera there is nothing to choose between, so the photo library opens at once.
    if (!UIImagePickerController::isSourceTypeAvailable(Source::Camera)) return openPicker(Source::PhotoLibrary);
    auto sheet = std::make_shared<UIActionSheet>(std::nullopt, self<UIActionSheetDelegate>(), kCancelButton,
                                                 std::nullopt, std::vector<std::string>{kCameraButton, kAlbumButton});
    // Remembered because the too-long sheet uses the same delegate method, which tells the two
    // apart by this pointer.
    pictureSheet_ = sheet;
    sheet->showInView(view());
}

void TMBRebroadcastMsgViewController::friendSearchBtnClicked() {
    const std::string& account = weiboEngine_->name();
    // A missing path, or a file that holds no array, gives an empty list, so the picker does not
    // receive null. The files are read as they are now, without waiting for merges still queued.
    const auto listAt = [](std::optional<std::string> path) {
        const ArrayRef list = path ? PropertyList::readFromFile(*path).array() : nullptr;
        return list ? list : Array::make();
    };
    auto picker = std::make_shared<TMBFriendViewController>();
    picker->setUserName(account);
    picker->setRebroadcatstMsgViewController(self<TMBRebroadcastMsgViewController>().lock());
    picker->setFriend(listAt(FileStreame::getMutualFriendPath(account)), listAt(FileStreame::getIntimateFriendPath(account)));
    presentListPicker(picker);
}

void TMBRebroadcastMsgViewController::topicSearchBtnClicked() {
    const auto path = FileStreame::getTopicPath(weiboEngine_->name());
    const ArrayRef list = path ? PropertyList::readFromFile(*path).array() : nullptr;
    std::vector<std::string> topics;
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        if (list->get(i).isString()) topics.push_back(list->get(i).string());
    }
    auto picker = std::make_shared<TMBTopicViewController>();
    picker->setRebroadcatstMsgViewController(self<TMBRebroadcastMsgViewController>().lock());
    picker->setTopic(std::move(topics));
    presentListPicker(picker);
}

void TMBRebroadcastMsgViewController::presentListPicker(const std::shared_ptr<UIViewController>& picker) {
    // Giving up the focus first stores the caret position, which insertTextAtCurrentIndex needs
    // when the picker hands back its choice.
    setTextViewIsFirstResponser(false);
    presentViewController(std::make_shared<UINavigationController>(picker), true);
}

void TMBRebroadcastMsgViewController::openPicker(UIImagePickerController::SourceType source) {
    setTextViewIsFirstResponser(false);
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(source);
    picker->setDelegate(self<UIImagePickerControllerDelegate>());
    presentViewController(picker, true);
}

void TMBRebroadcastMsgViewController::imagePickerController(UIImagePickerController& picker, const DictRef& info) {
    imageReadyPost_ = nullptr;
    const auto picked = info ? info->get(UIImagePickerController::kOriginalImageKey).objectAs<stores::LibraryImage>()
                             : nullptr;
    if (picked) {
        const UIImageRef image = UIImageFromLibrary::image(*picked);
        // Must be tested before attachThumbnail, which creates viewImage_ and would make the
        // condition false.
        if (!viewImage_) bImageLocal_ = true;
        imageReadyPost_ = UIImageRotate::rotateImage(image, static_cast<int>(image->imageOrientation()));
        attachThumbnail();
        // A picture is enough for a post, so sending is allowed even if the text is empty.
        sendButton_->setEnabled(true);
    }
    picker.dismissViewControllerAnimated(true);
}

void TMBRebroadcastMsgViewController::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

void TMBRebroadcastMsgViewController::actionSheetClickedButtonAtIndex(UIActionSheet& sheet, int index) {
    if (&sheet == pictureSheet_.lock().get()) {
        // The picture sheet is decided by button title; its cancel button matches neither title
        // and does nothing.
        const auto title = sheet.buttonTitleAtIndex(index);
        if (title == kCameraButton) openPicker(UIImagePickerController::SourceType::Camera);
        if (title == kAlbumButton) openPicker(UIImagePickerController::SourceType::PhotoLibrary);
        return;
    }
    // On the too-long sheet the destructive button is the one that cuts. Cancelling leaves the
    // text as it is.
    if (index != sheet.destructiveButtonIndex()) return;
    textView_->setText(getSubString(textView_->text(), kMostWords).value_or(""));
    curSelectedRange_ = NSRange{Text::utf16Length(textView_->text()), 0};
    // Setting the text from code does not trigger textViewDidChange, so the count is refreshed
    // here.
    updateWordsLeft();
}

void TMBRebroadcastMsgViewController::updateWordsLeft() {
    // The number becomes negative once the text is over the limit, since typing is allowed beyond
    // kMostWords.
    viewWordNum_->setWordsNum(kMostWords - calcStrWordCount(textView_->text()));
}

void TMBRebroadcastMsgViewController::updateSendButton() {
    sendButton_->setEnabled(!textView_->text().empty() || imageReadyPost_ != nullptr);
}

// Too long a text is cut to kMostUnitsKept units; the count shown is that of the text before the cut.
void TMBRebroadcastMsgViewController::textViewDidChange(UITextView& textView) {
    if (textView.tag() != kTextViewTag) return;
    updateWordsLeft();
    // The test counts words but the cut counts UTF-16 units. Latin letters weigh half a word, so
    // plain Latin text has to pass twice kMostUnitsKept letters before it is cut, and is then cut
    // down to kMostUnitsKept.
    if (calcStrWordCount(textView.text()) > static_cast<std::int32_t>(kMostUnitsKept)) {
        textView.setText(cutToKeptUnits(textView.text()));
    }
    updateSendButton();
}

// Text set from code, such as the prefilled content or a topic inserted from a picker, does not
// pass through textViewDidChange, so its count and cut are made when editing begins.
void TMBRebroadcastMsgViewController::textViewDidBeginEditing(UITextView& textView) {
    updateWordsLeft();
    if (calcStrWordCount(textView.text()) > static_cast<std::int32_t>(kMostUnitsKept)) {
        textView.setText(cutToKeptUnits(textView.text()));
    }
}

// The first tap builds the large preview in the lower panel and puts the keyboard away; later taps
// switch between preview and keyboard. The image is attached again on each tap, so a picture
// replaced in the meantime shows up.
void TMBRebroadcastMsgViewController::AttachedPictureViewClicked(AttachedPictureView&) {
    if (!ctrlimageView_) {
        ctrlimageView_ = std::make_shared<AttachedPictureCtrlView>(CGRect{{80, 16}, {180, 180}});
        ctrlimageView_->setMyAttachedPictureCtrlViewDelegate(self<AttachedPictureCtrlViewDelegate>());
        ctrlimageView_->attachImage(imageReadyPost_);
        viewDownBase_->addSubview(ctrlimageView_);
        setTextViewIsFirstResponser(false);
        return;
    }
    ctrlimageView_->attachImage(imageReadyPost_);
    const bool hide = !ctrlimageView_->isHidden();
    ctrlimageView_->setHidden(hide);
    setTextViewIsFirstResponser(hide);
}

// Resets both picture views to null, so that a new picture counts as the first one again in
// attachThumbnail and imagePickerController. The argument should stay unused, because dropping
// ctrlimageView_ may destroy the view it refers to.
void TMBRebroadcastMsgViewController::picCtrlViewDelBtnClicked(AttachedPictureCtrlView&) {
    imageReadyPost_ = nullptr;
    bImageLocal_ = false;
    if (ctrlimageView_) ctrlimageView_->removeFromSuperview();
    ctrlimageView_ = nullptr;
    if (viewImage_) viewImage_->removeFromSuperview();
    viewImage_ = nullptr;
    if (textView_->text().empty()) sendButton_->setEnabled(false);
    setTextViewIsFirstResponser(true);
}

void TMBRebroadcastMsgViewController::keyboardHeightChanged(const DictRef& userInfo) {
    const auto frame = userInfo ? RectValue::from(userInfo->get(UIKeyboard::kFrameEndUserInfoKey)) : std::nullopt;
    if (!frame) return;
    // A rise from 216 to 252 gives 36: the upper panel and the text view lose 36 in height and the
    // strip moves up by 36. A hide notification that reports the same height gives 0 and moves
    // nothing.
    const CGFloat delta = frame->size.height - lastKeyboardHeightValue;
    lastKeyboardHeightValue = frame->size.height;
    if (static_cast<int>(delta) == 0) return;
    auto up = viewUpBase_;
    auto text = textView_;
    auto middle = viewMidBase_;
    UIView::animateWithDuration(kKeyboardAnimationSeconds, [up, text, middle, delta] {
        for (const std::shared_ptr<UIView>& panel : {up, std::static_pointer_cast<UIView>(text)}) {
            CGRect frame = panel->frame();
            frame.size.height -= delta;
            panel->setFrame(frame);
        }
        CGRect frame = middle->frame();
        frame.origin.y -= delta;
        middle->setFrame(frame);
    });
}

// bShowPosition_ true means that a tap starts a search; false means that a position is attached
// and a tap removes it. While a search runs the button is hidden, so a second one cannot be
// started on top of it.
void TMBRebroadcastMsgViewController::positionBtnClicked() {
    if (!bShowPosition_) {
        locationManager_->stopUpdatingLocation();
        positionButton_->setImage(UIImage::imageNamed("composedingwei.png"));
        myLocation_.reset();
        bShowPosition_ = true;
        return;
    }
    positionButton_->setHidden(true);
    loadingView_->setHidden(false);
    loadingView_->startAnimating();
    locationManager_->startUpdatingLocation();
    auto weak = self<TMBRebroadcastMsgViewController>();
    // The spinner stays for the fixed time whether or not a position arrives. Updates are not
    // stopped at its end, so a more accurate position can still replace the first before the post
    // is sent.
    RunLoop::main().performAfter(std::chrono::duration_cast<Duration>(
                                     std::chrono::duration<double>(kPositionWindowSeconds)),
                                 [weak] {
                                     if (auto screen = weak.lock()) screen->stopLoading();
                                 });
}

void TMBRebroadcastMsgViewController::stopLoading() {
    loadingView_->stopAnimating();
    loadingView_->setHidden(true);
    positionButton_->setHidden(false);
    // If no position came in time, the icon and bShowPosition_ stay as they were and the next tap
    // starts a new search.
    if (!myLocation_) return;
    positionButton_->setImage(UIImage::imageNamed("composedingweihover.png"));
    bShowPosition_ = false;
}

void TMBRebroadcastMsgViewController::locationManagerDidUpdateToLocation(stores::LocationManager&,
                                                                         const stores::Location& newLocation,
                                                                         const std::optional<stores::Location>&) {
    // A smaller horizontalAccuracy is a tighter radius. With 65 stored, a reading of 30 replaces
    // it and a later one of 100 is ignored; on a tie the earlier reading stays.
    if (!myLocation_ || newLocation.horizontalAccuracy < myLocation_->horizontalAccuracy) myLocation_ = newLocation;
}

void TMBRebroadcastMsgViewController::locationManagerDidFailWithError(stores::LocationManager&,
                                                                      const ErrorRef& error) {
    // The button needs no reset here, because the delayed stopLoading call brings it back after a
    // failure too.
    failedRequest(error);
}

}  // namespace velora::app
