#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/contacts/sync/DeleteContactEngine.h"
#include "Classes/contacts/sync/SyncDelegateForwarder.h"
#include "Classes/contacts/sync/SyncNetworkEngineDelegate.h"
#include "Classes/session/content/ContactModel.h"
#include "platform/foundation/Url.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

class CloudContactsViewController;

// One cloud contact beside the list: its name, up to four phone rows, two
// e-mail rows and the instant-messaging row, each with a button that starts
// an SMS to it, and "删除联系人", which deletes the contact from the cloud
// after a confirmation. Make it with create(). Main thread.
class PersonView : public UIView, public UIAlertViewDelegate, public SyncNetworkEngineDelegate {
public:
    static constexpr const char* kNibName = "PersomView";
    static constexpr int kNameTag = 101;
    static constexpr int kDeleteTag = 10;
    static constexpr int kConfirmTag = 222;
    static constexpr const char* kConfirmMessage = "确定删除此联系人?";
    static constexpr const char* kDeleteFailed = "删除失败";

    static std::shared_ptr<PersonView> create(CGRect frame);
    explicit PersonView(CGRect frame) : UIView(frame) {}
    ~PersonView() override;

    // Keeps the first contact and list screen given, and lays the detail out.
    void getModel(std::shared_ptr<ContactModel> contact, std::weak_ptr<CloudContactsViewController> cloud);
    void getPersonDetail();
    void buttonPress(int tag);
    // The address a row's button opens: "sms://" and the entry, escaped;
    // none for a tag without an entry or an address that does not parse.
    std::optional<Url> smsAddress(int tag) const;

    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    void synContactSucess(const std::string& result) override;
    void synContactFail(std::int32_t code, const std::string& errorMsg) override;

    const std::shared_ptr<ContactModel>& contact() const { return contact_; }
    const std::shared_ptr<UIView>& hView() const { return hView_; }
    const std::shared_ptr<DeleteContactEngine>& deleteCon() const { return deleteCon_; }

private:
    std::shared_ptr<ContactModel> contact_;
    std::weak_ptr<CloudContactsViewController> cloud_;
    std::shared_ptr<DeleteContactEngine> deleteCon_;
    std::shared_ptr<SyncDelegateForwarder> forwarder_;
    std::shared_ptr<UIView> hView_;

    std::weak_ptr<PersonView> weakSelf();
    std::shared_ptr<UIButton> rowButton(CGRect frame, int tag, const std::string& image);
    CGFloat addPhoneRows();
    CGFloat addMailRows(CGFloat phonesHeight);
    void addMessagingRow(CGFloat top);
    void addDeleteButton(CGFloat top);
    void endDeletion();
};

}  // namespace velora::app
