/*
 * Loads web pages and documents, keeps their history, and draws and follows them without running
 * scripts. Page loads pass through navigate, which asks the delegate first; finish then picks the
 * kind of document, sends Office files through a conversion to PDF, and the load ends in complete
 * or fail. A generation number, raised whenever loading stops, lets late results of an earlier
 * load be recognised and dropped. History changes only once a page is complete. Pages are laid out
 * in steps and drawn by this view itself, shifted by the scroll view's offset.
 */
#include "platform/ui/web/UIWebView.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/ui/web/HTMLPageReader.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/nib/UINib.h"
#include "platform/ui/web/OfficeConversion.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/web/WebPageLoad.h"
#include "platform/ui/web/WebPagePictureFile.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// The toolkit below knows no web view: interface files name it as a class
// of the platform's, and the screen is read through the page it shows, once
// this part is loaded.
[[maybe_unused]] const bool kKnownToTheToolkit = [] {
    UINib::registerClass("UIWebView", [] { return std::make_shared<UIWebView>(); });
    // Views of other classes get no answer here, which leaves their text to be found in other
    // ways.
    ViewText::addReader([](const UIView& view) -> std::optional<std::string> {
        if (auto webView = dynamic_cast<const UIWebView*>(&view)) return webView->page().text();
        return std::nullopt;
    });
    return true;
}();

constexpr const char* kBlankPage = "about:blank";
constexpr const char* kFormContentType = "application/x-www-form-urlencoded";
// Escaped in form fields besides the default set, so that no field runs into the next.
constexpr const char* kFormSpecials = "%&=+?#;/:@,$!'()*[]";

bool isWebAddress(const Url& url) {
    const std::string scheme = Text::lowercase(url.scheme());
    return scheme == "http" || scheme == "https";
}

// Lets a question be compared as a whole: " document.title; \n" becomes "document.title". A script
// of nothing but these characters becomes empty.
std::string trimmedScript(const std::string& script) {
    std::string trimmed = script;
    while (!trimmed.empty() && (trimmed.back() == ';' || trimmed.back() == ' ' || trimmed.back() == '\n')) {
        trimmed.pop_back();
    }
    trimmed.erase(0, trimmed.find_first_not_of(" \n"));
    return trimmed;
}

// The "charset" of a "Content-Type", empty without one.
std::string charsetOf(const net::URLResponseRef& response) {
    const std::string type = Text::lowercase(response->valueForHTTPHeaderField("Content-Type").value_or(""));
    const std::size_t at = type.find("charset=");
    if (at == std::string::npos) return {};
    // The value starts 8 characters on, after "charset=", and runs to the next semicolon. Without
    // one, npos less the offset is still far longer than the string, and substr stops at its end:
    // 'text/html; charset="utf-8"' gives '"utf-8"', which loses its quotes below.
    std::string charset = type.substr(at + 8, type.find(';', at) - at - 8);
    std::erase(charset, '"');
    return charset;
}

}  // namespace

UIWebView::UIWebView(CGRect frame) : UIView(frame), scrollView_(std::make_shared<UIScrollView>()) {
    // Pages show on white unless they say otherwise.
    setBackgroundColor(UIColor::whiteColor());
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(scrollView_);
    layoutSubviews();
}

// Callbacks hold only weak references to the view, so none can reach it from here on; cancelling
// spares the work still under way.
UIWebView::~UIWebView() {
    stopPictures();
    if (load_) load_->cancel();
}

void UIWebView::loadRequest(const net::URLRequest& request) {
    navigate(Entry::loading(request), UIWebViewNavigationType::Other, std::nullopt);
}

void UIWebView::loadHTMLString(const std::string& html, const std::optional<Url>& baseURL) {
    loadData(Bytes(html.begin(), html.end()), "text/html", TextEncoding::kUtf8, baseURL);
}

void UIWebView::loadData(const Bytes& data, const std::string& MIMEType, const std::string& textEncodingName,
                         const std::optional<Url>& baseURL) {
    // Without a base address the page counts as being at about:blank, which also becomes its
    // address in the history. The data is kept in the entry, so that going back or reloading needs
    // no network.
    navigate({net::URLRequest(baseURL.value_or(*Url::parse(kBlankPage))), data, MIMEType, textEncodingName},
             UIWebViewNavigationType::Other, std::nullopt);
}

void UIWebView::stopLoading() {
    assertMainThread();
    // Callbacks already posted or under way carry the old number, so finish, fail and
    // finishConversion ignore them even when cancelling comes too late.
    ++generation_;
    stopPictures();
    if (load_) load_->cancel();
    load_.reset();
    conversion_.reset();
    loading_ = false;
    loadingHistoryIndex_.reset();
}

void UIWebView::reload() {
    if (history_.empty()) return;
    const Entry& entry = history_[historyIndex_];
    // A reload of a posted form sends its data again, so the delegate is told by a type of its own
    // and can refuse it.
    const bool resubmits = entry.request.httpMethod() == "POST";
    navigate(entry, resubmits ? UIWebViewNavigationType::FormResubmitted : UIWebViewNavigationType::Reload,
             historyIndex_);
}

bool UIWebView::canGoBack() const { return !history_.empty() && historyIndex_ > 0; }

// Written as a sum on the left, as size() - 1 would wrap round for an empty history.
bool UIWebView::canGoForward() const { return !history_.empty() && historyIndex_ + 1 < history_.size(); }

void UIWebView::goBack() {
    // The index only travels along with the load: historyIndex_ itself moves in complete, so a
    // step back that fails leaves the history where it was.
    if (canGoBack()) navigate(history_[historyIndex_ - 1], UIWebViewNavigationType::BackForward, historyIndex_ - 1);
}

void UIWebView::goForward() {
    if (canGoForward()) navigate(history_[historyIndex_ + 1], UIWebViewNavigationType::BackForward, historyIndex_ + 1);
}

// Common path of page loads. A history index means that the entry there is loaded again and
// replaced in place; none means a new entry after the current one.
void UIWebView::navigate(Entry entry, UIWebViewNavigationType type, std::optional<std::size_t> historyIndex) {
    assertMainThread();
    // Kept through the delegate's calls, which may let the view go.
    auto self = std::static_pointer_cast<UIWebView>(shared_from_this());
    // Asked before anything is stopped: when the delegate refuses, a load already under way goes
    // on undisturbed.
    if (auto delegate = delegate_.lock(); delegate && !delegate->webViewShouldStartLoadWithRequest(*this, entry.request, type)) {
        return;
    }
    // Must come before the lines below, as it clears loading_ and the history index, and raises
    // the generation that startLoad captures.
    stopLoading();
    loading_ = true;
    loadingHistoryIndex_ = historyIndex;
    startLoad(entry);
    if (auto delegate = delegate_.lock()) delegate->webViewDidStartLoad(*this);
}

void UIWebView::startLoad(const Entry& entry) {
    const unsigned generation = generation_;
    std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(shared_from_this());
    if (entry.data) {
        // Posted instead of called, so that the delegate hears of the start before the finish, as
        // it would for a load over the network.
        RunLoop::current().post([weak, generation, entry] {
            if (auto view = weak.lock()) view->finish(generation, entry, nullptr, *entry.data, true);
        });
        return;
    }
    WebPageLoad::Handlers handlers;
    // Each redirect is put to the delegate like a navigation of its own. Without a delegate it is
    // followed.
    handlers.shouldRedirect = [weak](const net::URLRequest& request) {
        auto view = weak.lock();
        auto delegate = view ? view->delegate_.lock() : nullptr;
        return !delegate || delegate->webViewShouldStartLoadWithRequest(*view, request, UIWebViewNavigationType::Other);
    };
    handlers.finished = [weak, generation, entry](const net::URLResponseRef& response, Bytes body, bool isWhole) {
        if (auto view = weak.lock()) view->finish(generation, entry, response, body, isWhole);
    };
    handlers.failed = [weak, generation](const ErrorRef& error) {
        if (auto view = weak.lock()) view->fail(generation, error);
    };
    handlers.textLimit = kLargestText;
    // Judged by the same function as in finish, so that what is limited as text here is also shown
    // as text there.
    handlers.isText = [](const net::URLResponseRef& response, const Bytes& leading) {
        const std::string extension = response->url().pathExtension();
        return webDocumentKindOf(response->mimeType(), extension, leading) == WebDocumentKind::Text;
    };
    load_ = WebPageLoad::start(entry.request, std::move(handlers));
}

// Turns a body into a page, or gives none when it cannot be shown, which finish reports as a
// failure. Text is the lenient case: whole text that its stated charset cannot decode gives an
// empty page instead of an error.
std::optional<WebPage> UIWebView::pageOf(WebDocumentKind kind, const std::string& charset, const Bytes& body,
                                         const Url& url, bool isWhole) {
    const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
    switch (kind) {
        case WebDocumentKind::Html: return HTMLPageReader::read(bytes, url, charset);
        case WebDocumentKind::Text: {
            std::optional<std::string> text = charset.empty() ? TextEncoding::decodeUnlabelledText(bytes)
                                                              : TextEncoding::decode(bytes, charset);
            // The cut may have split the last character.
            if (!isWhole && (charset.empty() || !text)) text = TextEncoding::decodeUnlabelledLeadingText(bytes);
            return WebPage::fromPlainText(text.value_or(""));
        }
        case WebDocumentKind::Image:
            if (UIImageRef picture = UIImage::imageWithData(body)) return WebPage::fromPicture(std::move(picture));
            return std::nullopt;
        case WebDocumentKind::Pdf: return pdfPageOf(body);
        // Office files do not get here from finish, which hands them to convert first, as their
        // page comes later and from a PDF.
        case WebDocumentKind::Office:
        case WebDocumentKind::Unsupported: break;
    }
    return std::nullopt;
}

std::optional<WebPage> UIWebView::pdfPageOf(const Bytes& body) {
    graphics::PdfDocument::Opened opened = graphics::PdfDocument::open(body);
    if (!opened.document) return std::nullopt;
    return WebPage::fromPdf(std::move(opened.document));
}

ErrorRef UIWebView::cannotShowError(const std::string& reason) {
    return Error::make(kWebKitErrorDomain, kCannotShowContentError, reason);
}

// Receives the body of a load, or data handed to the view, in which case there is no response and
// the type and charset come from the entry. A result whose generation has passed is dropped before
// it touches any state.
void UIWebView::finish(unsigned generation, Entry entry, const net::URLResponseRef& response, const Bytes& body,
                       bool isWhole) {
    if (generation != generation_) return;
    load_.reset();
    // The page's address is where the last redirect led.
    if (response) entry.request.setURL(response->url());
    const Url& url = entry.request.url();
    // A document handed to the view is of the type it was handed with.
    const WebDocumentKind kind = response ? webDocumentKindOf(response->mimeType(), url.pathExtension(), body)
                                          : webDocumentKindOf(entry.mimeType, "", body);
    if (kind == WebDocumentKind::Office) {
        convert(generation, std::move(entry), response ? response->mimeType() : entry.mimeType, body);
        return;
    }
    const std::string charset = response ? charsetOf(response) : Text::lowercase(entry.textEncodingName);
    std::optional<WebPage> page = pageOf(kind, charset, body, url, isWhole);
    if (!page) {
        fail(generation, cannotShowError("Cannot show this document"));
        return;
    }
    complete(std::move(entry), std::move(*page));
}

void UIWebView::convert(unsigned generation, Entry entry, const std::string& mimeType, const Bytes& body) {
    std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(shared_from_this());
    auto format = OfficeFormat::of(mimeType, entry.request.url().pathExtension(), body);
    if (!format) {
        // An unknown format takes the same way out as a failed conversion: the empty outcome has
        // no PDF, so finishConversion reports the error.
        finishConversion(generation, std::move(entry), {});
        return;
    }
    // Held in conversion_ so that stopLoading can let go of it. The callback captures the entry,
    // which complete needs for the history once the PDF is there.
    conversion_ = OfficeConversion::start(body, std::move(*format), conversionLimit_,
                                          [weak, generation, entry = std::move(entry)](OfficeConversion::Outcome outcome) {
                                              if (auto view = weak.lock()) view->finishConversion(generation, entry, outcome);
                                          });
}

void UIWebView::finishConversion(unsigned generation, Entry entry, const OfficeConversion::Outcome& outcome) {
    if (generation != generation_) return;
    conversion_.reset();
    // A PDF that does not open counts as a failed conversion too.
    std::optional<WebPage> page = outcome.pdf ? pdfPageOf(*outcome.pdf) : std::nullopt;
    if (!page) {
        const ErrorRef why = outcome.timedOut
                                 ? Error::make(kConversionErrorDomain, kConversionTimedOutError, "The conversion took too long")
                                 : Error::make(kConversionErrorDomain, kConversionFailedError, "The conversion failed");
        // The outer error is the one for any document that cannot be shown; the inner one tells a
        // timeout from a failure, for callers that want to know the difference.
        fail(generation, Error::make(kWebKitErrorDomain, kCannotShowContentError, "The document could not be converted", why));
        return;
    }
    complete(std::move(entry), std::move(*page));
}

// Puts the finished page on show before the history and the delegate learn of it, so that the
// delegate finds the new page, request and history in place when it is called.
void UIWebView::complete(Entry entry, WebPage page) {
    loading_ = false;
    show(std::move(page), entry.request.url());
    request_ = entry.request;
    // Going back, going forward and reloading replace their own entry and leave the others, so the
    // pages ahead stay reachable.
    if (loadingHistoryIndex_) {
        historyIndex_ = *loadingHistoryIndex_;
        history_[historyIndex_] = std::move(entry);
    } else {
        // A new page drops the pages ahead of the one shown.
        if (!history_.empty()) history_.erase(history_.begin() + static_cast<long>(historyIndex_) + 1, history_.end());
        history_.push_back(std::move(entry));
        historyIndex_ = history_.size() - 1;
    }
    loadingHistoryIndex_.reset();
    auto self = std::static_pointer_cast<UIWebView>(shared_from_this());
    if (auto delegate = delegate_.lock()) delegate->webViewDidFinishLoad(*this);
}

// Leaves the page shown, its request and the history as they were; only the loading state is
// cleared before the delegate is told.
void UIWebView::fail(unsigned generation, const ErrorRef& error) {
    if (generation != generation_) return;
    load_.reset();
    loading_ = false;
    loadingHistoryIndex_.reset();
    auto self = std::static_pointer_cast<UIWebView>(shared_from_this());
    if (auto delegate = delegate_.lock()) delegate->webViewDidFailLoadWithError(*this, error);
}

void UIWebView::show(WebPage page, const Url& documentURL) {
    // Pictures are tracked by their element's index, so a late one from the old page would land on
    // whatever element has that index in the new page.
    stopPictures();
    page_ = std::move(page);
    loadPictures(documentURL);
    scrollView_->setContentOffset({0, 0});
    layOutAgain();
}

void UIWebView::loadPictures(const Url& documentURL) {
    const auto& elements = page_.elements();
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const WebPageElement& element = elements[index];
        // Passes over elements that are no pictures, those that have theirs already and those
        // without an address.
        if (element.kind != WebPageElement::Kind::Image || element.image || !element.url) continue;
        if (isWebAddress(*element.url)) {
            fetchPicture(index, *element.url);
        } else if (auto path = WebPagePictureFile::readablePath(*element.url, documentURL)) {
            readPicture(index, *path);
        }
    }
}

void UIWebView::fetchPicture(std::size_t element, const Url& url) {
    std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(shared_from_this());
    WebPageLoad::Handlers handlers;
    // Else a picture could lead the view to any local file.
    handlers.shouldRedirect = [](const net::URLRequest& request) { return isWebAddress(request.url()); };
    handlers.finished = [weak, element](const net::URLResponseRef& response, Bytes body, bool) {
        if (auto view = weak.lock()) view->showFetchedPicture(element, response, body);
    };
    // A picture that fails does not fail the page: the load is forgotten and the grey box stays.
    handlers.failed = [weak, element](const ErrorRef&) {
        if (auto view = weak.lock()) view->pictureLoads_.erase(element);
    };
    handlers.maxBodySize = kLargestPictureBytes;
    pictureLoads_[element] = WebPageLoad::start(net::URLRequest(url), std::move(handlers));
}

void UIWebView::readPicture(std::size_t element, const std::string& path) {
    std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(shared_from_this());
    pictureFiles_[element] = WebPagePictureFile::start(path, kLargestPictureBytes, [weak, element](UIImageRef picture) {
        auto view = weak.lock();
        if (!view) return;
        view->pictureFiles_.erase(element);
        view->showPicture(element, std::move(picture));
    });
}

void UIWebView::showFetchedPicture(std::size_t element, const net::URLResponseRef& response, const Bytes& body) {
    pictureLoads_.erase(element);
    // An error answer can carry a picture of its own, which must not appear in place of the one
    // asked for.
    if (response && (response->statusCode() < 200 || response->statusCode() >= 300)) return;
    showPicture(element, UIImage::imageWithData(body));
}

void UIWebView::showPicture(std::size_t element, UIImageRef picture) {
    if (!picture) return;
    page_.setImage(element, std::move(picture));
    // A picture can change the size of its element and so move what follows it, hence a new layout
    // of the page and not just a new drawing.
    layOutAgain();
    setNeedsDisplay();
}

void UIWebView::stopPictures() {
    for (auto& [element, load] : pictureLoads_) load->cancel();
    pictureLoads_.clear();
    for (auto& [element, read] : pictureFiles_) read->cancel();
    pictureFiles_.clear();
}

// Starts the layout afresh only when the width changes; otherwise it carries on from where it was.
// It lays out just enough to show at once and leaves the remainder to layOutRestLater.
void UIWebView::layoutSubviews() {
    scrollView_->setFrame(bounds());
    const CGFloat width = std::max<CGFloat>(bounds().size.width, 1);
    if (laidOutWidth_ != width) {
        laidOutWidth_ = width;
        page_.beginLayOut(width);
    }
    // What shows, and a screenful below it to scroll to.
    page_.layOutMore(scrollView_->contentOffset().y + 2 * bounds().size.height);
    scrollView_->setContentSize({width, page_.laidOutHeight()});
    if (!page_.isLaidOut()) layOutRestLater();
}

void UIWebView::layOutAgain() {
    // Without a remembered width the next layout starts from the top even though the width is the
    // same, as it must when the page or one of its pictures has changed.
    laidOutWidth_.reset();
    layoutSubviews();
}

void UIWebView::layOutRestLater() {
    // At most one step is waiting at a time, however often layoutSubviews asks for one.
    if (std::exchange(restLayoutPosted_, true)) return;
    std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(shared_from_this());
    RunLoop::main().post([weak] {
        auto view = weak.lock();
        if (!view) return;
        // Cleared before the work, as the call at the end could not post the next step otherwise.
        view->restLayoutPosted_ = false;
        const auto end = std::chrono::steady_clock::now() + kLayoutStep;
        // The height sets no bound here, only the clock does. A step that runs out of time posts
        // another instead of looping, so touches and drawing get their turn in between. The
        // content grows with each step.
        const bool done = view->page_.layOutMore(std::numeric_limits<CGFloat>::max(),
                                                 [end] { return std::chrono::steady_clock::now() >= end; });
        view->scrollView_->setContentSize({view->scrollView_->contentSize().width, view->page_.laidOutHeight()});
        if (!done) view->layOutRestLater();
    });
}

// Draws in the view's own coordinates: elements have their frames on the page, and the scroll
// offset is taken off each. An element at 250 with a height of 20 and an offset of 300 lies from
// -50 to -30, and is skipped for a rectangle starting at 0.
void UIWebView::drawRect(CGRect rect) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGPoint offset = scrollView_->contentOffset();
    // A PDF's white pages stand apart on a darker backdrop.
    if (page_.pdf()) {
        context->setFillColor(UIColor::colorWithRed(0.8, 0.8, 0.8, 1).CGColor());
        context->fillRect(rect);
    }
    const auto& elements = page_.elements();
    // Elements beyond this count have not been laid out yet, so their frames cannot be relied on.
    for (std::size_t index = 0; index < page_.laidOutCount(); ++index) {
        const WebPageElement& element = elements[index];
        const CGRect frame{{element.frame.origin.x - offset.x, element.frame.origin.y - offset.y}, element.frame.size};
        // Only the lines in the rectangle asked for.
        if (frame.origin.y + frame.size.height < rect.origin.y || frame.origin.y > rect.origin.y + rect.size.height) {
            continue;
        }
        std::string text = element.text;
        if (element.style.background && element.style.background->alpha() > 0) {
            context->setFillColor(element.style.background->CGColor());
            context->fillRect(frame);
        }
        switch (element.kind) {
            case WebPageElement::Kind::Text: context->setFillColor(element.style.color.CGColor()); break;
            case WebPageElement::Kind::Link: context->setFillColor(UIColor::colorWithRed(0, 0, 0.93, 1).CGColor()); break;
            case WebPageElement::Kind::DocumentPage:
                context->setFillColor(UIColor::whiteColor().CGColor());
                context->fillRect(frame);
                if (page_.pdf()) page_.pdf()->drawPage(element.page, *context, frame);
                // Inside the switch, continue moves on to the next element, while break goes on to
                // draw the element's text below it.
                continue;
            case WebPageElement::Kind::Image:
                if (element.image) {
                    element.image->drawInRect(frame);
                    continue;
                }
                // Until its picture arrives, or when it never does, the element is a grey box with
                // its text on it.
                context->setFillColor(UIColor::lightGrayColor().CGColor());
                context->fillRect(frame);
                context->setFillColor(UIColor::blackColor().CGColor());
                break;
            case WebPageElement::Kind::Field:
            case WebPageElement::Kind::Button:
                if (element.inputType == "hidden") continue;
                // One star for each UTF-16 unit, so a character outside the basic plane shows as
                // two.
                if (element.inputType == "password") text = std::string(Text::utf16Length(text), '*');
                context->setStrokeColor(UIColor::grayColor().CGColor());
                context->setLineWidth(1);
                context->strokeRect(frame);
                context->setFillColor(UIColor::blackColor().CGColor());
                break;
        }
        UIStringDrawing::drawInRect(text, frame, element.style.font(), UILineBreakMode::CharacterWrap);
    }
}

// Runs no script: it knows a few fixed questions, compared letter by letter after trimming, and
// answers others with an empty string. Addresses are those of the last completed page, so there is
// none before the first, and a load under way does not change the answer.
std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
    const std::string question = trimmedScript(script);
    if (question == "document.title") return page_.title();
    if (question == "document.body.innerText" || question == "document.documentElement.innerText" ||
        question == "document.body.textContent") {
        return page_.text();
    }
    if (request_ && (question == "document.URL" || question == "document.location.href" ||
                     question == "window.location.href" || question == "location.href")) {
        return request_->url().absoluteString();
    }
    return "";
}

bool UIWebView::followLink(std::string_view text) {
    const WebPageElement* link = page_.linkWithText(text);
    if (!link) return false;
    follow(*link);
    return true;
}

// Links without an address, buttons without a form and elements of other kinds do nothing.
void UIWebView::follow(const WebPageElement& element) {
    if (element.kind == WebPageElement::Kind::Link && element.url) {
        navigate(Entry::loading(net::URLRequest(*element.url)), UIWebViewNavigationType::LinkClicked, std::nullopt);
    } else if (element.kind == WebPageElement::Kind::Button && element.form) {
        submitForm(*element.form);
    }
}

// Sends the form's own fields, in their order, with a given value in place of the field's where
// the names match. Given names that the form lacks are ignored, and of several given for one name
// the first counts. False means no such form or an unusable address; true does not say that the
// delegate agreed to the load.
bool UIWebView::submitForm(std::size_t form, const std::vector<std::pair<std::string, std::string>>& values) {
    if (form >= page_.forms().size()) return false;
    const WebPage::Form& target = page_.forms()[form];
    std::string query;
    for (auto field : page_.formFields(form)) {
        const auto given =
            std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == field.first; });
        if (given != values.end()) field.second = given->second;
        // Names and values are escaped before they are joined: q with "a&b" and n with "1" give
        // "q=a%26b&n=1", where the bare ampersand would have started another field.
        query += (query.empty() ? "" : "&") + PercentEscapes::escape(field.first, {}, kFormSpecials) + "=" +
                 PercentEscapes::escape(field.second, {}, kFormSpecials);
    }
    std::optional<net::URLRequest> request;
    if (target.method == "POST") {
        request.emplace(target.action);
        request->setHTTPMethod("POST");
        request->setValueForHTTPHeaderField(std::string(kFormContentType), "Content-Type");
        request->setHTTPBody(Bytes(query.begin(), query.end()));
    } else {
        std::string address = target.action.absoluteString();
        // The fields replace any query the action has, and its fragment goes too: an action ending
        // in "/s?x=1#top" becomes "/s?q=a". Without either, npos keeps the whole address.
        address = address.substr(0, address.find_first_of("?#"));
        std::optional<Url> url = Url::parse(address + "?" + query);
        if (!url) return false;
        request.emplace(*url);
    }
    navigate(Entry::loading(*request), UIWebViewNavigationType::FormSubmitted, std::nullopt);
    return true;
}

void UIWebView::touchesEnded(const UITouches& touches, const UIEvent& event) {
    if (touches.size() == 1) {
        CGPoint point = touches.front()->locationInView(this);
        // Adds the offset that drawRect takes off, to get from the view's coordinates back to the
        // page's, in which elementAt looks.
        point.x += scrollView_->contentOffset().x;
        point.y += scrollView_->contentOffset().y;
        if (const WebPageElement* element = page_.elementAt(point)) {
            // A copy, so that it still stands should the page be replaced while the tap is
            // followed. A tap on any element ends here, even on one that leads nowhere; only
            // touches that hit none, or several at once, go on to UIView.
            const WebPageElement tapped = *element;
            follow(tapped);
            return;
        }
    }
    UIView::touchesEnded(touches, event);
}

}  // namespace velora::platform::ui
