#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/web/UIWebViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One document in a web view, from the interface file
// "DocDetailViewController": a file on the device or a remote address.
// Text files, told by their name, are decoded here (Chinese encodings
// first) and shown as plain text, line by line; anything else is loaded by
// the web view, which tells text by its content. While the view is loaded
// and until the screen disappears, the web view's http loads go through
// the document cache. A remote address that is not http(s) is not loaded.
// Main thread.
class DocDetailViewController : public UIViewController,
                                public UIWebViewDelegate,
                                public SubstitutableDetailViewController {
public:
    static constexpr const char* kNibName = "DocDetailViewController";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kFailedTitle = "Connection failed";
    // The titles of an Office document that could not be converted, or not in time.
    static constexpr const char* kConversionFailedTitle = "文档转换失败";
    static constexpr const char* kConversionTimedOutTitle = "文档转换超时";
    static constexpr const char* kBackTitle = "  返回";
    static constexpr const char* kToolbarTitle = "文档内容";
    static constexpr CGRect kHUDFrame{{0, 150}, {817, 579}};
    static constexpr CGRect kToolbarFrame{{0, 76}, {818, 48}};
    static constexpr CGRect kBackButtonFrame{{10, 8}, {60, 30}};
    static constexpr CGRect kTitleFrame{{344, 5}, {100, 30}};

    DocDetailViewController();
    ~DocDetailViewController() override;

    void setDocURL(std::optional<std::string> docURL) { docURL_ = std::move(docURL); }
    const std::optional<std::string>& docURL() const { return docURL_; }
    void setIsLocalFile(bool isLocalFile) { isLocalFile_ = isLocalFile; }
    bool isLocalFile() const { return isLocalFile_; }
    // 0: the toolbar carries a back button; any other value: none.
    void setButtonType(std::uint8_t buttonType) { buttonType_ = buttonType; }
    std::uint8_t buttonType() const { return buttonType_; }
    bool isStartShow() const { return isStartShow_; }

    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void webViewDidStartLoad(UIWebView& webView) override;
    void webViewDidFinishLoad(UIWebView& webView) override;
    void webViewDidFailLoadWithError(UIWebView& webView, const ErrorRef& error) override;

    void readFile();
    std::shared_ptr<ProgressHUD> loadingView();
    void creatToolbar();
    void back();

    const std::shared_ptr<UIWebView>& webView() const { return webView_; }
    const std::shared_ptr<UIToolbar>& navToolbar() const { return navToolbar_; }
    bool isHUDShown() const { return hudShown_; }

private:
    std::shared_ptr<ProgressHUD> HUD_;
    bool hudShown_ = false;
    std::shared_ptr<UIWebView> webView_;
    bool isLocalFile_ = false;
    std::shared_ptr<UIToolbar> navToolbar_;
    std::uint8_t buttonType_ = 0;
    bool isStartShow_ = false;
    std::optional<std::string> docURL_;

    // The name of the document, which tells whether it is text: a file's,
    // else the title's.
    std::string documentName() const;
    void showFailure(const std::string& title = kFailedTitle);
    void hideHUD();
};

}  // namespace velora::app
