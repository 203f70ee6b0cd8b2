#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIWebView;

// Why a web view is about to load a page.
enum class UIWebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// Hears a web view's loads, on the main thread. Every operation is optional:
// the defaults allow every load and ignore the rest.
class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;

    // Asked before each load: the first, each redirect (Other) and each link
    // or form the user follows. A refused load does not start; a refused
    // redirect ends its load, which then fails as interrupted.
    virtual bool webViewShouldStartLoadWithRequest(UIWebView&, const net::URLRequest&, UIWebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView&) {}
    virtual void webViewDidFinishLoad(UIWebView&) {}
    virtual void webViewDidFailLoadWithError(UIWebView&, const ErrorRef&) {}
};

}  // namespace velora::platform::ui
