#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLResponse.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIView.h"
#include "platform/ui/controls/NibConnections.h"
#include "platform/ui/web/OfficeConversion.h"
#include "platform/ui/web/UIWebViewDelegate.h"
#include "platform/ui/web/WebDocumentKind.h"
#include "platform/ui/web/WebPage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class WebPageLoad;
class WebPagePictureFile;

// Shows a web page: loads it through the URL loading system (registered
// protocols and cookies apply, "file:" URLs too) or from a string, reads it
// (HTMLPageReader; plain text as lines) into a page of text, links, images
// and form fields laid out as wide as the view, and keeps a history to go
// back and forward in. The page draws as laid out (drawRect): text as its
// styles say, links in blue, images as their pictures (fetched or read after
// the page shows, each within the image limits; a file only from the
// document's folder or the data folder, see WebPagePictureFile, and a
// fetched picture never through a redirect to another scheme), else as grey
// boxes with their alternative text, fields and buttons as framed boxes. A tap on a link follows it, a tap on a button
// submits its form; tests do that through the driver or followLink /
// submitForm.
//
// What a loaded document shows follows its kind (WebDocumentKind): HTML and
// text as above (of a text, its first kLargestText bytes at most), a
// picture (decoded within the image limits) or a PDF's pages as wide as
// the view, each page drawn as it comes into view. Word, Excel, PowerPoint
// and RTF documents are converted to PDF by LibreOffice in a child process
// first, the load staying in progress meanwhile; the
// converted PDF is kept under Caches by the document's SHA-256. A document
// the view cannot show (an archive, unknown bytes, a damaged or locked PDF,
// a picture beyond the limits, a failed conversion) fails the load with
// kCannotShowContentError rather than finishing blank; for a conversion, its
// underlying error of kConversionErrorDomain tells whether it failed or took
// too long.
//
// Loads: the delegate is asked first (see UIWebViewDelegate); an allowed
// load stops the one in progress (silently, as stopLoading does), tells the
// delegate it started and, on a later pass of the run loop, finished (the
// page and the history then change) or failed (they do not). A reply with
// an error status is still a page that finished. Scripts do not run;
// stringByEvaluatingJavaScriptFromString answers the few questions about
// the page it knows (its title, its text, its address), else the empty text.
//
// Main thread; the delegate is not owned.
class UIWebView : public UIView, public NibConnectable {
public:
    static constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
    static constexpr int kCannotShowContentError = 100;
    static constexpr int kFrameLoadInterruptedError = 102;
    static constexpr const char* kConversionErrorDomain = "VeloraOfficeConversionErrorDomain";
    static constexpr int kConversionFailedError = 1;
    static constexpr int kConversionTimedOutError = 2;
    // How long converting an Office document may take.
    static constexpr std::chrono::seconds kConversionLimit{60};
    // How long one step of laying out a long page holds the run loop.
    static constexpr std::chrono::milliseconds kLayoutStep{10};
    // A fetched picture longer than this stays a box.
    static constexpr std::size_t kLargestPictureBytes = 16 << 20;
    // Of a longer text only this much is read and shown: all of it would
    // hold the memory and the window for as long as it takes to lay out.
    static constexpr std::size_t kLargestText = 2 << 20;

    explicit UIWebView(CGRect frame = {});
    ~UIWebView() override;

    std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIWebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // The "delegate" outlet of interface files.
    void declareNibConnections(NibConnections& connections) override { connections.outlet("delegate", delegate_); }
    // The view the page scrolls in; its content size is the page's.
    UIScrollView& scrollView() const { return *scrollView_; }

    void loadRequest(const net::URLRequest& request);
    // The page is read as if it came from `baseURL` ("about:blank" without one).
    void loadHTMLString(const std::string& html, const std::optional<Url>& baseURL);
    // A document of this type (and text of this encoding) shown as a loaded
    // one of that type is, from `baseURL` as above: "text/plain" shows
    // as its lines, never as markup.
    void loadData(const Bytes& data, const std::string& MIMEType, const std::string& textEncodingName,
                  const std::optional<Url>& baseURL);
    void stopLoading();
    void reload();
    bool isLoading() const { return loading_; }
    // Tests shorten it to see a conversion fail.
    void setConversionLimit(Duration limit) { conversionLimit_ = limit; }
    // Whether pictures of the page shown are still coming; the page shows
    // each as it comes.
    bool isLoadingPictures() const { return !pictureLoads_.empty() || !pictureFiles_.empty(); }
    // Whether the page shown is still being laid out below what shows: a
    // long page is, a step at a time between the run loop's other work.
    bool isLayingOut() const { return !page_.isLaidOut(); }
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    // The request of the page shown (after redirects), none before the first.
    const std::optional<net::URLRequest>& request() const { return request_; }
    const WebPage& page() const { return page_; }
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;

    // The user's side: follows the first link of the page with this text
    // (false when there is none); submits a form with some of its fields
    // filled in (false when there is no such form).
    bool followLink(std::string_view text);
    bool submitForm(std::size_t form, const std::vector<std::pair<std::string, std::string>>& values = {});

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void touchesEnded(const UITouches& touches, const UIEvent& event) override;

private:
    // A page of the history: a request to load, or a document handed over.
    struct Entry {
        net::URLRequest request;
        std::optional<Bytes> data;
        std::string mimeType;
        std::string textEncodingName;

        static Entry loading(net::URLRequest request) { return {std::move(request), std::nullopt, {}, {}}; }
    };

    std::weak_ptr<UIWebViewDelegate> delegate_;
    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<WebPageLoad> load_;
    std::shared_ptr<OfficeConversion> conversion_;
    Duration conversionLimit_ = kConversionLimit;
    // The pictures being fetched, by their element of the page.
    std::map<std::size_t, std::shared_ptr<WebPageLoad>> pictureLoads_;
    std::map<std::size_t, std::shared_ptr<WebPagePictureFile>> pictureFiles_;
    // The width the page is laid out (or being laid out) for.
    std::optional<CGFloat> laidOutWidth_;
    bool restLayoutPosted_ = false;
    // Counts loads, so that a late report of a stopped one is ignored.
    unsigned generation_ = 0;
    bool loading_ = false;
    std::optional<net::URLRequest> request_;
    WebPage page_;
    std::vector<Entry> history_;
    std::size_t historyIndex_ = 0;  // of the page shown, when the history is not empty
    // Where the load in progress puts its page in the history: a new entry
    // after the current one, or an existing one.
    std::optional<std::size_t> loadingHistoryIndex_;

    void navigate(Entry entry, UIWebViewNavigationType type, std::optional<std::size_t> historyIndex);
    void startLoad(const Entry& entry);
    // `isWhole` is false for a long text's beginning.
    void finish(unsigned generation, Entry entry, const net::URLResponseRef& response, const Bytes& body,
                bool isWhole);
    void convert(unsigned generation, Entry entry, const std::string& mimeType, const Bytes& body);
    void finishConversion(unsigned generation, Entry entry, const OfficeConversion::Outcome& outcome);
    // Shows the loaded page and puts it in the history.
    void complete(Entry entry, WebPage page);
    void fail(unsigned generation, const ErrorRef& error);
    static ErrorRef cannotShowError(const std::string& reason);
    void show(WebPage page, const Url& documentURL);
    void layOutAgain();
    // The rest of a long page, a step on each pass of the run loop.
    void layOutRestLater();
    // Fetches or reads the pictures of the page's images.
    void loadPictures(const Url& documentURL);
    void fetchPicture(std::size_t element, const Url& url);
    void readPicture(std::size_t element, const std::string& path);
    void showFetchedPicture(std::size_t element, const net::URLResponseRef& response, const Bytes& body);
    void showPicture(std::size_t element, UIImageRef picture);
    void stopPictures();
    void follow(const WebPageElement& element);
    // None when the document cannot be shown.
    static std::optional<WebPage> pageOf(WebDocumentKind kind, const std::string& charset, const Bytes& body,
                                         const Url& url, bool isWhole);
    static std::optional<WebPage> pdfPageOf(const Bytes& body);
};

}  // namespace velora::platform::ui
