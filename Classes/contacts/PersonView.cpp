#include "Classes/contacts/PersonView.h"

#include "Classes/contacts/CloudContactsViewController.h"
#include "Classes/contacts/ContactsBarParts.h"
#include "Classes/session/core/AppContextManagement.h"
#include "formats/json/StdJsonWriter.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/nib/UINib.h"

namespace velora::app {

namespace {

constexpr CGFloat kBoxX = 16;
constexpr CGFloat kBoxWidth = 288;
constexpr CGFloat kPhoneRowStep = 40;
constexpr CGFloat kPhoneRowHeight = 42;
constexpr CGFloat kMailRowStep = 53;
constexpr CGFloat kMailRowHeight = 56;
// Two is built into more than this limit: addMailRows() has two captions, and smsAddress() knows
// kMailTag and the tag after it.
constexpr int kMaxMails = 2;
constexpr int kMailTag = 301;
constexpr int kMessagingTag = 401;
// Whatever would change what the address points at.
constexpr std::string_view kEscapedInAddress = "%/?#[]@:;&=$,'\"";

// Ties a list of the contact to its caption and button tag. The rows and smsAddress() read the
// same table, so a button always opens the list its row was drawn from.
struct PhoneField {
    const ArrayRef& (ContactModel::*list)() const;
    const char* caption;
    int tag;
};

constexpr PhoneField kPhoneFields[] = {
    {&ContactModel::mobile, "手机:", 201},
    {&ContactModel::WorkTel, "工作电话:", 202},
    {&ContactModel::homeTel, "家庭电话:", 203},
    {&ContactModel::otherTel, "其它电话:", 204},
};

std::shared_ptr<UIImageView> box(CGRect frame) {
    auto view = std::make_shared<UIImageView>(frame);
    view->setImage(UIImage::imageNamed("whiteBorder.png")->stretchableImageWithLeftCapWidth(15, 15));
    // An image view ignores touches by default, and so would the buttons inside it; without this
    // no row button would react.
    view->setUserInteractionEnabled(true);
    return view;
}

std::shared_ptr<UIImageView> row(CGRect frame, bool divided) {
    auto view = std::make_shared<UIImageView>(frame);
    if (divided) view->setImage(UIImage::imageNamed("line.png")->stretchableImageWithLeftCapWidth(0, 5));
    return view;
}

// None for a missing list as well as for an index past its end, so callers need no check of their
// own.
std::optional<std::string> entryAt(const ArrayRef& list, std::size_t index) {
    if (!list || index >= list->size()) return std::nullopt;
    return list->get(index).stringValue();
}

std::size_t mailCount(const ContactModel& contact) {
    return contact.homeEmail() ? std::min<std::size_t>(contact.homeEmail()->size(), kMaxMails) : 0;
}

}  // namespace

// The nib is loaded here and not in the constructor, because the view is handed over as a shared
// pointer, which does not exist until construction is done. The last top-level object of the nib
// becomes the content view.
std::shared_ptr<PersonView> PersonView::create(CGRect frame) {
    auto view = std::make_shared<PersonView>(frame);
    view->hView_ = UINib::loadNibNamed(kNibName, view).back();
    view->addSubview(view->hView_);
    return view;
}

// The engine is shared and may outlive the view, so both ways back to it are cut: the forwarder
// first, then the engine's delegate.
PersonView::~PersonView() {
    endDeletion();
    if (deleteCon_) deleteCon_->setDelegate(nullptr);
}

std::weak_ptr<PersonView> PersonView::weakSelf() { return std::static_pointer_cast<PersonView>(shared_from_this()); }

void PersonView::getModel(std::shared_ptr<ContactModel> contact, std::weak_ptr<CloudContactsViewController> cloud) {
    // The list screen is held weakly, so one that has gone away is replaced by the next one given.
    // The contact must not be null, as the layout dereferences it.
    if (!cloud_.lock()) cloud_ = std::move(cloud);
    if (!contact_) contact_ = std::move(contact);
    if (!deleteCon_) deleteCon_ = std::make_shared<DeleteContactEngine>();
    getPersonDetail();
}

void PersonView::getPersonDetail() {
    if (auto name = std::dynamic_pointer_cast<UILabel>(hView_->viewWithTag(kNameTag)))
        name->setText(CloudContactsViewController::displayName(*contact_));
    const CGFloat phones = addPhoneRows();
    const CGFloat mails = addMailRows(phones);
    // The messaging row is 56 high with a gap of 10 below it, hence 216 for the button after 150.
    // With two phone rows (84) and one mail (56) the row starts at 290, ends at 346, and the
    // button starts at 356. Without a messaging row the button keeps that place.
    addMessagingRow(150 + phones + mails);
    addDeleteButton(216 + phones + mails);
}

std::shared_ptr<UIButton> PersonView::rowButton(CGRect frame, int tag, const std::string& image) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setTag(tag);
    if (!image.empty()) button->setImage(UIImage::imageNamed(image));
    // The action holds the view weakly: the view owns the button, and a strong pointer here would
    // keep both alive for good.
    button->addTarget(weakSelf(), [self = weakSelf(), tag](UIControl&) {
        if (auto view = self.lock()) view->buttonPress(tag);
    });
    return button;
}

// The phone box's height.
CGFloat PersonView::addPhoneRows() {
    // A field counts as present when its list exists, even an empty one. Such a row shows a blank
    // number, and its button opens nothing because smsAddress() finds no entry.
    std::vector<const PhoneField*> present;
    for (const PhoneField& field : kPhoneFields)
        if ((contact_.get()->*field.list)()) present.push_back(&field);
    const auto count = static_cast<CGFloat>(present.size());
    auto phones = box({{kBoxX, 140}, {kBoxWidth, kPhoneRowHeight * count}});
    for (std::size_t j = 0; j < present.size(); ++j) {
        // Rows are 42 high but 40 apart, so neighbours overlap by 2; three rows start at 0, 40 and
        // 80.
        const CGFloat top = kPhoneRowStep * static_cast<CGFloat>(j);
        auto line = row({{2, top}, {284, kPhoneRowHeight}}, j + 1 < present.size());
        auto number = ContactsBarParts::label({{85, 7}, {180, 30}}, entryAt((contact_.get()->*present[j]->list)(), 0).value_or(""),
                                              16, UIColor::blackColor());
        line->addSubview(number);
        auto caption = ContactsBarParts::label({{10, 7}, {70, 30}}, present[j]->caption, 14, UIColor::grayColor());
        caption->setTextAlignment(UITextAlignment::Right);
        line->addSubview(caption);
        phones->addSubview(line);
        // The button goes into the box, not into the row: the row is an image view that was never
        // set to take touches.
        phones->addSubview(rowButton({{231, top}, {57, kPhoneRowHeight}}, present[j]->tag, "email.png"));
    }
    addSubview(phones);
    return kPhoneRowHeight * count;
}

// The e-mail box's height.
CGFloat PersonView::addMailRows(CGFloat phonesHeight) {
    const std::size_t count = mailCount(*contact_);
    auto mails = box({{kBoxX, 150 + phonesHeight}, {kBoxWidth, kMailRowHeight * static_cast<CGFloat>(count)}});
    for (std::size_t i = 0; i < count; ++i) {
        const CGRect frame{{2, kMailRowStep * static_cast<CGFloat>(i)}, {284, kMailRowHeight}};
        auto line = row(frame, i + 1 < count);
        line->addSubview(ContactsBarParts::label({{10, 5}, {200, 30}}, entryAt(contact_->homeEmail(), i).value_or(""),
                                                 16, UIColor::blackColor()));
        line->addSubview(
            ContactsBarParts::label({{10, 25}, {100, 30}}, i == 0 ? "家庭邮件" : "工作邮件", 14, UIColor::grayColor()));
        mails->addSubview(line);
        // This button has no image and covers the whole row. It is added after the row so that it
        // lies on top and takes the tap.
        mails->addSubview(rowButton(frame, kMailTag + static_cast<int>(i), {}));
    }
    addSubview(mails);
    return kMailRowHeight * static_cast<CGFloat>(count);
}

void PersonView::addMessagingRow(CGFloat top) {
    const auto number = entryAt(contact_->homeFax(), 0);
    if (!number) return;
    auto messaging = box({{kBoxX, top}, {kBoxWidth, kMailRowHeight}});
    messaging->addSubview(ContactsBarParts::label({{10, 5}, {200, 30}}, *number, 16, UIColor::blackColor()));
    messaging->addSubview(ContactsBarParts::label({{10, 25}, {70, 30}}, "Tolvan号", 14, UIColor::grayColor()));
    messaging->addSubview(rowButton({{227, 0}, {57, kMailRowHeight}}, kMessagingTag, "email1.png"));
    addSubview(messaging);
}

void PersonView::addDeleteButton(CGFloat top) {
    auto button = rowButton({{kBoxX, top}, {kBoxWidth, 47}}, kDeleteTag, {});
    button->setBackgroundImage(UIImage::imageNamed("butDel2.png")->stretchableImageWithLeftCapWidth(10, 10));
    button->addSubview(ContactsBarParts::label({{125, 8}, {200, 30}}, "删除联系人", 20, UIColor::whiteColor()));
    addSubview(button);
}

std::optional<Url> PersonView::smsAddress(int tag) const {
    // Stays empty for a tag that belongs to no row, and for a row whose list has no such entry.
    // Tag 302 reads the second mail, since 302 - 301 = 1.
    std::optional<std::string> text;
    for (const PhoneField& field : kPhoneFields)
        if (field.tag == tag) text = entryAt((contact_.get()->*field.list)(), 0);
    if (tag == kMailTag || tag == kMailTag + 1) text = entryAt(contact_->homeEmail(), static_cast<std::size_t>(tag - kMailTag));
    if (tag == kMessagingTag) text = entryAt(contact_->homeFax(), 0);
    if (!text) return std::nullopt;
    return Url::parse("sms://" + PercentEscapes::escape(*text, {}, kEscapedInAddress));
}

void PersonView::buttonPress(int tag) {
    if (tag == 11) return;
    if (tag == kDeleteTag) {
        auto confirm = std::make_shared<UIAlertView>("提示", kConfirmMessage, weakSelf(), "取消", std::vector<std::string>{"确定"});
        confirm->setTag(kConfirmTag);
        confirm->show();
        return;
    }
    if (auto address = smsAddress(tag)) UIApplication::sharedApplication().openURL(*address);
}

void PersonView::alertViewClickedButtonAtIndex(UIAlertView&, int buttonIndex) {
    // Index 0 is the cancel button, 1 is "确定". The tag needs no check, because the failure alert
    // is shown without a delegate and cannot come back here.
    if (buttonIndex != 1) return;
    if (auto cloud = cloud_.lock()) cloud->setBusy(true);
    // A forwarder left from an earlier attempt is detached before the new one is made, so a late
    // answer to that attempt cannot end this one.
    endDeletion();
    forwarder_ = std::make_shared<SyncDelegateForwarder>(
        std::static_pointer_cast<SyncNetworkEngineDelegate>(std::static_pointer_cast<PersonView>(shared_from_this())));
    deleteCon_->setDelegate(forwarder_);
    // Written as JSON: an id with quotes stays one text.
    const Value ids = formats::json::StdJsonWriter::JSONRepresentation(Value(Array::make({contact_->contactId().value_or("")})));
    deleteCon_->startWithMSession(AppContextManagement::shareAppContextManagement().aasToken().value_or(""),
                                  ids.isString() ? ids.string() : "[]");
}

void PersonView::endDeletion() {
    if (forwarder_) forwarder_->detach();
    forwarder_.reset();
}

void PersonView::synContactSucess(const std::string&) {
    // Detached first, so that nothing the engine still reports reaches the view after the result.
    // The success flag is set even if the list screen is gone by now.
    endDeletion();
    AppContextManagement::shareAppContextManagement().setDeleteSuccess(true);
    if (auto cloud = cloud_.lock()) {
        cloud->setBusy(false);
        cloud->deleteModel();
    }
}

void PersonView::synContactFail(std::int32_t, const std::string&) {
    endDeletion();
    AppContextManagement::shareAppContextManagement().setDeleteSuccess(false);
    // Pairs with the setBusy(true) of the confirmation; the contact stays, and the delete button
    // can be pressed again.
    if (auto cloud = cloud_.lock()) cloud->setBusy(false);
    auto failed = std::make_shared<UIAlertView>("提示", kDeleteFailed, std::weak_ptr<UIAlertViewDelegate>(), "确定",
                                                std::vector<std::string>{});
    failed->setTag(kConfirmTag);
    failed->show();
}

}  // namespace velora::app
