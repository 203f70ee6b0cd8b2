/*
 * Asks the user for server or proxy credentials, one form at a time, and hands the answer to the
 * waiting requests it fits. A request arriving while a form is up joins the queue. Login or cancel
 * answers the form's own request and the queued ones that share its address and realm, then
 * dismisses the form; its disappearance frees the shown slot and posts the next request in the
 * queue. The shown form and the queue are shared by the class and used without a lock, so calls
 * belong on the main thread.
 */
#include "transport/ui/TxAuthenticationDialog.h"

#include <algorithm>
#include <numbers>

#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/RectValue.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace velora::transport::ui {

namespace {

// A realm comes from the peer: shown on the header's one line, its control
// characters (C0, DEL and the two-byte C1) become spaces.
std::string oneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // U+0080 to U+009F are encoded as C2 followed by 80 to 9F, and both bytes together become
        // one space: "a", C2, 85, "b" gives "a b". Other characters that start with C2, such as
        // the no-break space C2 A0, are copied unchanged.
        const bool c1 = byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[at + 1]) <= 0x9F;
        if (c1) ++at;
        line += byte < 0x20 || byte == 0x7F || c1 ? ' ' : text[at];
    }
    return line;
}

// Any value but the two portrait ones counts as not portrait, and showTitle then leaves the prompt
// empty.
bool isPortrait(UIDeviceOrientation orientation) {
    return orientation == UIDeviceOrientation::Portrait || orientation == UIDeviceOrientation::PortraitUpsideDown;
}

bool isPortrait(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait || orientation == UIInterfaceOrientation::PortraitUpsideDown;
}

// The screen stands in landscape and shows either landscape upright: an
// upright form in portrait is its view turned a quarter against the screen.
double rotationAngle(UIInterfaceOrientation orientation) {
    switch (orientation) {
        case UIInterfaceOrientation::Portrait: return -std::numbers::pi / 2;
        case UIInterfaceOrientation::PortraitUpsideDown: return std::numbers::pi / 2;
        case UIInterfaceOrientation::LandscapeLeft:
        case UIInterfaceOrientation::LandscapeRight: break;
    }
    return 0;
}

}  // namespace

TxAuthenticationDialog::Shared& TxAuthenticationDialog::shared() {
    // Not freed at exit, so a form still shown then is not destroyed among the other statics,
    // whose notification center its destructor uses.
    static auto* state = new Shared();  // class-wide, for the process
    return *state;
}

bool TxAuthenticationDialog::isPhone() {
    return Device::current().userInterfaceIdiom() == Device::UserInterfaceIdiom::Phone;
}

void TxAuthenticationDialog::presentAuthenticationDialogForRequest(const TxHTTPRequestRef& request) {
    Shared& state = shared();
    if (state.shown) {
        state.queue.push_back(request);
        return;
    }
    // The slot is filled before show() runs, because show() may already cancel: dismiss and
    // viewDidDisappear both compare the slot with the form to know that it is the shown one.
    state.shown = dialogForRequest(request);
    state.shown->show();
}

std::shared_ptr<TxAuthenticationDialog> TxAuthenticationDialog::shownDialog() { return shared().shown; }

void TxAuthenticationDialog::dismissShownDialog() {
    // This copy keeps the form alive through the dismissal, even if viewDidDisappear empties the
    // shared slot meanwhile.
    auto shown = shared().shown;
    if (!shown) return;
    auto presenter = shown->presentingViewController();
    if (!presenter) presenter = shown->parentViewController();
    if (presenter) presenter->dismissModalViewControllerAnimated(true);
}

std::shared_ptr<TxAuthenticationDialog> TxAuthenticationDialog::dialogForRequest(TxHTTPRequestRef request) {
    std::shared_ptr<TxAuthenticationDialog> dialog(new TxAuthenticationDialog(std::move(request)));
    dialog->observeNotifications();
    return dialog;
}

// type_ is worked out from request_, since the parameter has been moved from by then; request_
// must therefore be declared before type_. The request must not be null, and any need other than
// the proxy's gives the server form. The kind is fixed here and does not follow later changes of
// the request.
TxAuthenticationDialog::TxAuthenticationDialog(TxHTTPRequestRef request)
    : request_(std::move(request)),
      type_(request_->authenticationNeeded() == TxAuthNeededProxy ? kProxyCredentials : kServerCredentials) {}

// The orientation notifications this form switched on stay on, as others may
// have come to rely on them meanwhile.
TxAuthenticationDialog::~TxAuthenticationDialog() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // The window also holds the helper's view, which would otherwise stay there after the form is
    // gone.
    if (presentingController_) presentingController_->view()->removeFromSuperview();
}

// Works only while a shared_ptr owns the form, so it cannot be used in the constructor or the
// destructor.
std::shared_ptr<TxAuthenticationDialog> TxAuthenticationDialog::self() {
    return std::static_pointer_cast<TxAuthenticationDialog>(shared_from_this());
}

// The keyboard and the device's turns matter only on a phone, where the
// form fills the screen; a tablet's form sheet follows both by itself.
void TxAuthenticationDialog::observeNotifications() {
    if (!isPhone()) return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The callbacks capture a plain pointer, so they do not keep the form alive; the destructor's
    // removeObserver has to end them before the pointer dangles.
    center.addObserver(this, UIKeyboard::kWillShowNotification, nullptr,
                       [this](const Notification& notification) { keyboardWillShow(notification); });
    UIDevice& device = UIDevice::currentDevice();
    if (!device.isGeneratingDeviceOrientationNotifications()) {
        device.beginGeneratingDeviceOrientationNotifications();
        didEnableRotationNotifications_ = true;
    }
    center.addObserver(this, UIDevice::kOrientationDidChangeNotification, nullptr,
                       [this](const Notification&) { orientationChanged(); });
}

bool TxAuthenticationDialog::usesNTLM() const {
    const std::string& scheme =
        type_ == kProxyCredentials ? request_->proxyAuthenticationScheme() : request_->authenticationScheme();
    return scheme == HTTPAuthentication::kNTLMScheme;
}

// NTLM also needs a domain, which gets the second section, index 1, to itself.
int TxAuthenticationDialog::numberOfSections() const { return usesNTLM() ? 2 : 1; }

// The proxy form speaks of the proxy: the connection to a proxy is never
// encrypted, so Basic credentials for it always travel in the clear.
std::string TxAuthenticationDialog::footerText() const {
    if (type_ == kProxyCredentials) {
        return request_->proxyAuthenticationScheme() == HTTPAuthentication::kBasicScheme ? kSentInTheClearText
                                                                                         : kSentSecurelyText;
    }
    if (request_->authenticationScheme() != HTTPAuthentication::kBasicScheme) return kSentSecurelyText;
    auto url = request_->url();
    // The scheme is lowercased first, so "HTTPS" counts as encrypted too. A request without an
    // address gets the warning text.
    return url && Text::lowercase(url->scheme()) == "https" ? kSentSecurelyText : kSentInTheClearText;
}

std::shared_ptr<UINavigationBar> TxAuthenticationDialog::navigationBar() const {
    // Asking for view() would load it, so this check comes first. The bar is then found by its
    // position, which is why show() must add it before the table.
    if (!isViewLoaded()) return nullptr;
    auto root = const_cast<TxAuthenticationDialog*>(this)->view();
    return root->subviews().empty() ? nullptr : std::dynamic_pointer_cast<UINavigationBar>(root->subviews().front());
}

void TxAuthenticationDialog::show() {
    // Made first, so that the keyboard's window, which the first responder
    // below brings, is never taken for the application's.
    auto presenter = presentingController();
    auto root = view();
    // Loops over a copy, since each removal changes the list of subviews. Starting from an empty
    // view also makes the new bar its first subview, as navigationBar() expects.
    for (const auto& subview : std::vector(root->subviews())) subview->removeFromSuperview();
    const CGSize size = root->bounds().size;

    auto bar = std::make_shared<UINavigationBar>(CGRect{{0, 0}, {size.width, UINavigationBar::kHeight}});
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto url = request_->url();
    auto item = std::make_shared<UINavigationItem>(type_ == kProxyCredentials ? request_->proxyHost()
                                                                              : (url ? url->host() : ""));
    // The form owns the bar and the table, so a strong reference from their buttons or callbacks
    // would form a cycle and the form would not be freed.
    std::weak_ptr<TxAuthenticationDialog> weak = self();
    item->setLeftBarButtonItem(
        std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Cancel, weak, [weak](UIBarButtonItem&) {
            if (auto dialog = weak.lock()) dialog->cancelAuthenticationFromDialog();
        }));
    item->setRightBarButtonItem(
        std::make_shared<UIBarButtonItem>(kLoginTitle, UIBarButtonItemStyle::Done, weak, [weak](UIBarButtonItem&) {
            if (auto dialog = weak.lock()) dialog->loginWithCredentialsFromDialog();
        }));
    bar->pushNavigationItem(item);
    root->addSubview(bar);

    tableView_ = std::make_shared<UITableView>(CGRect{{0, 0}, size}, UITableViewStyle::Grouped);
    tableView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    tableView_->setDelegate(weak);
    tableView_->setDataSource(weak);
    root->addSubview(tableView_);
    // Comes after both the bar and the table are in place: it sets the prompt, and moves the table
    // from the full view to the room below the bar.
    showTitle();
    tableView_->reloadData();
    // The field lives in a table cell, so it can be found only once the table has its data source
    // and has loaded.
    if (auto field = usernameField()) field->becomeFirstResponder();

    if (!isPhone()) setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    presenter->presentModalViewController(self(), true);
    // Without a window to show on, nobody could ever answer: the requests
    // fail as without credentials and the next form may come.
    if (!presenter->presentedViewController()) {
        if (auto field = usernameField()) field->resignFirstResponder();
        cancelAuthenticationFromDialog();
        // The form never appeared, so its disappearance is reported by hand, to free the shown
        // slot and let the queue move on.
        viewDidDisappear(false);
    }
}

void TxAuthenticationDialog::showTitle() {
    auto bar = navigationBar();
    if (!bar || bar->items().empty()) return;
    const bool portrait = isPortrait(UIDevice::currentDevice().orientation());
    bar->items().front()->setPrompt(portrait ? (type_ == kProxyCredentials ? kProxyPrompt : kServerPrompt) : "");
    // The prompt changes the bar's height, so the bar is sized after the prompt is set and before
    // the table is placed.
    bar->sizeToFit();
    if (!tableView_) return;
    const CGRect bounds = view()->bounds();
    const CGFloat barHeight = bar->bounds().size.height;
    // With a view 300 high and a bar of 74, the table starts 74 down and is 226 high. A view lower
    // than the bar gives the table height 0, not a negative one.
    tableView_->setFrame({{bounds.origin.x, bounds.origin.y + barHeight},
                          {bounds.size.width, std::max<CGFloat>(0, bounds.size.height - barHeight)}});
}

void TxAuthenticationDialog::dismiss() {
    // The shown form goes by the class-wide path, which also tries the parent controller when
    // there is no presenting one.
    if (shared().shown.get() == this) return dismissShownDialog();
    if (auto presenter = presentingViewController()) presenter->dismissModalViewControllerAnimated(true);
}

// Makes, once per form, a helper controller to present from, so the form need not know the
// application's own controllers. Its view sits in the first window with no size and takes no
// touches. Without a window the view stays unattached, and show() checks afterwards whether the
// form was really presented.
std::shared_ptr<TxAutorotatingViewController> TxAuthenticationDialog::presentingController() {
    if (presentingController_) return presentingController_;
    presentingController_ = std::make_shared<TxAutorotatingViewController>();
    auto presenterView = presentingController_->view();
    presenterView->setFrame({});
    presenterView->setUserInteractionEnabled(false);
    const auto windows = UIApplication::sharedApplication().windows();
    if (!windows.empty()) windows.front()->addSubview(presenterView);
    return presentingController_;
}

std::shared_ptr<UITextField> TxAuthenticationDialog::textFieldInRow(int row, int section) const {
    // Asking for the domain row without NTLM ends here with null, as does asking before show() has
    // made the table. Login reads a null field as an empty string.
    if (!tableView_ || section >= numberOfSections()) return nullptr;
    auto cell = tableView_->cellForRowAtIndexPath(NSIndexPath(row, section));
    if (!cell) return nullptr;
    // The cell's own labels share its content view.
    for (const auto& subview : cell->contentView()->subviews()) {
        if (auto field = std::dynamic_pointer_cast<UITextField>(subview)) return field;
    }
    return nullptr;
}

int TxAuthenticationDialog::numberOfSectionsInTableView(UITableView&) { return numberOfSections(); }

// Section 0 holds the user name and the password, section 1 the domain.
int TxAuthenticationDialog::tableViewNumberOfRowsInSection(UITableView&, int section) { return section == 0 ? 2 : 1; }

std::shared_ptr<UITableViewCell> TxAuthenticationDialog::tableViewCellForRowAtIndexPath(UITableView&,
                                                                                        const NSIndexPath& indexPath) {
    // Each call builds a new cell with an empty field, so reloading the table after the user has
    // typed would lose the text.
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    const auto& content = cell->contentView();
    auto field = std::make_shared<UITextField>(CGRectOutset(content->bounds(), -kFieldInset, -kFieldInset));
    field->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Credentials must go out exactly as typed, so the keyboard may neither capitalize nor correct
    // them.
    field->setAutocapitalizationType(UITextAutocapitalizationType::None);
    field->setAutocorrectionType(UITextAutocorrectionType::No);
    if (indexPath.section() == 1) {
        field->setPlaceholder(kDomainPlaceholder);
    } else if (indexPath.row() == 0) {
        field->setPlaceholder(kUserPlaceholder);
    } else {
        field->setPlaceholder(kPasswordPlaceholder);
        field->setSecureTextEntry(true);
    }
    content->addSubview(field);
    return cell;
}

std::optional<std::string> TxAuthenticationDialog::tableViewTitleForHeaderInSection(UITableView&, int section) {
    if (section != 0 || request_->authenticationRealm().empty()) return std::nullopt;
    return oneLine(request_->authenticationRealm());
}

std::optional<std::string> TxAuthenticationDialog::tableViewTitleForFooterInSection(UITableView&, int section) {
    // The security note stands under the last section: section 1 with NTLM, section 0 otherwise.
    if (section != numberOfSections() - 1) return std::nullopt;
    return footerText();
}

std::optional<CGFloat> TxAuthenticationDialog::tableViewHeightForHeaderInSection(UITableView&, int section) {
    if (section != 0) return 0;
    return isPhone() ? kRealmHeaderHeight : kTabletRealmHeaderHeight;
}

std::optional<CGFloat> TxAuthenticationDialog::tableViewHeightForFooterInSection(UITableView&, int section) {
    return section == numberOfSections() - 1 ? kFooterHeight : 0;
}

// One answer serves two requests only when both need the same kind of credentials and their host,
// port, scheme and realm are equal. Thus "http" and "https" on one host are asked about
// separately, and a request without an address shares with none.
bool TxAuthenticationDialog::sharesAnswerWith(const TxHTTPRequest& other) const {
    auto mine = request_->url();
    auto theirs = other.url();
    if (other.authenticationNeeded() != request_->authenticationNeeded() || !mine || !theirs) return false;
    return mine->host() == theirs->host() && mine->port() == theirs->port() && mine->scheme() == theirs->scheme() &&
           other.authenticationRealm() == request_->authenticationRealm();
}

// Returns a list of its own, so callers can take requests off the queue while going through it.
// The form's own request comes last and is added without a test, because it left the queue, or
// never entered it, when the form was made.
std::vector<TxHTTPRequestRef> TxAuthenticationDialog::requestsRequiringTheseCredentials() const {
    std::vector<TxHTTPRequestRef> requests;
    for (const auto& queued : shared().queue) {
        if (sharesAnswerWith(*queued)) requests.push_back(queued);
    }
    requests.push_back(request_);
    return requests;
}

void TxAuthenticationDialog::removeFromQueue(const TxHTTPRequestRef& request) {
    auto& queue = shared().queue;
    // Erases every entry for this request; for the form's own request, which is not queued,
    // nothing changes.
    queue.erase(std::remove(queue.begin(), queue.end(), request), queue.end());
}

void TxAuthenticationDialog::loginWithCredentialsFromDialog() {
    auto textOf = [](const std::shared_ptr<UITextField>& field) { return field ? field->text() : std::string(); };
    // The texts are read once, before any request resumes, so all of them get the same answer.
    const std::string user = textOf(usernameField());
    const std::string password = textOf(passwordField());
    const std::string domain = textOf(domainField());
    // With A, B and C queued and only A and C sharing this form's answer, A, C and then the form's
    // own request are retried, while B waits for the next form.
    for (const auto& request : requestsRequiringTheseCredentials()) {
        if (type_ == kProxyCredentials) {
            request->setProxyUsername(user);
            request->setProxyPassword(password);
            if (usesNTLM()) request->setProxyDomain(domain);
        } else {
            request->setUsername(user);
            request->setPassword(password);
            if (usesNTLM()) request->setDomain(domain);
        }
        // The credentials must be set before this call, which sends the request on its way with
        // them.
        request->retryUsingSuppliedCredentials();
        removeFromQueue(request);
    }
    dismiss();
}

void TxAuthenticationDialog::cancelAuthenticationFromDialog() {
    // Covers the same requests as login does, so one cancel spares the user a form for each of
    // them.
    for (const auto& request : requestsRequiringTheseCredentials()) {
        request->cancelAuthentication();
        removeFromQueue(request);
    }
    dismiss();
}

// The form has gone: the next waiting request gets its own on the next turn.
void TxAuthenticationDialog::viewDidDisappear(bool animated) {
    TxAutorotatingViewController::viewDidDisappear(animated);
    // The shared slot may be the last owner of the form; without this reference, emptying it could
    // destroy the form inside its own method.
    auto keep = self();
    // The slot is emptied only if it still holds this form, so a late call does not drop another
    // one.
    if (shared().shown == keep) shared().shown.reset();
    // Posted rather than called, so that this form's dismissal can finish before another form is
    // presented.
    RunLoop::main().post([] { presentNextDialog(); });
}

void TxAuthenticationDialog::presentNextDialog() {
    auto& queue = shared().queue;
    if (queue.empty()) return;
    TxHTTPRequestRef next = queue.front();
    // Taken off before presenting, so the request is not both queued and shown. If another form
    // has taken the slot since the post, the request goes to the back of the queue.
    queue.pop_front();
    presentAuthenticationDialogForRequest(next);
}

void TxAuthenticationDialog::keyboardWillShow(const Notification& notification) {
    if (!tableView_ || !notification.userInfo) return;
    auto frame = RectValue::from(notification.userInfo->get(UIKeyboard::kFrameEndUserInfoKey));
    if (!frame) return;
    // A bottom inset as high as the keyboard lets covered rows scroll above it: a keyboard 216
    // high gives an inset of 216. The table's frame stays as it is.
    const UIEdgeInsets insets{0, 0, frame->size.height, 0};
    tableView_->setContentInset(insets);
    tableView_->setScrollIndicatorInsets(insets);
}

// The application frame gives its sides in the screen's landscape terms.
void TxAuthenticationDialog::orientationChanged() {
    showTitle();
    const UIInterfaceOrientation orientation = UIApplication::sharedApplication().statusBarOrientation();
    const double angle = rotationAngle(orientation);
    const CGRect application = UIScreen::mainScreen().applicationFrame();
    CGSize size = application.size;
    // An application frame of 480 by 320 gives an upright form 320 wide and 480 high; in landscape
    // the sides stay as they are.
    if (isPortrait(orientation)) std::swap(size.width, size.height);
    auto root = view();
    const CGAffineTransform transform = root->transform();
    // A view's frame is only meaningful under the identity transform, so the turn is taken off
    // while the new size is set. It is then put back, so that the animation starts from the old
    // angle.
    root->setTransform(CGAffineTransform::identity());
    root->setFrame({{0, 0}, size});
    root->setTransform(transform);
    UIView::animateWithDuration(kRotationDuration, [root, angle, application] {
        root->setTransform(CGAffineTransform::makeRotation(angle));
        // The view turns about its center, so placing the center in the middle of the application
        // frame makes the turned form cover it.
        root->setCenter({CGRectGetMidX(application), CGRectGetMidY(application)});
    });
}

}  // namespace velora::transport::ui
