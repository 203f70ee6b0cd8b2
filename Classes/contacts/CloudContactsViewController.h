#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/contacts/sync/QueryContactsEngine.h"
#include "Classes/contacts/sync/SyncDelegateForwarder.h"
#include "Classes/contacts/sync/SyncNetworkEngineDelegate.h"
#include "Classes/session/content/ContactModel.h"
#include "Classes/uikit/ProgressHUD.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

class PersonView;

// The cloud contact book: the query engine's list grouped "A" to "Z" and
// "#" by the initial of each display name, with a letter index; a tapped
// contact shows in a PersonView beside the list. The screen takes no touches
// until the list (or its failure) comes. A deletion removes only its row: the
// list is not fetched again. Make it with std::make_shared. Main thread.
class CloudContactsViewController : public UIViewController,
                                    public UITableViewDataSource,
                                    public UITableViewDelegate,
                                    public SyncNetworkEngineDelegate {
public:
    using Contact = std::shared_ptr<ContactModel>;
    using Section = std::vector<Contact>;

    static constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ#";
    static constexpr const char* kUnknownName = "未知联系人";
    static constexpr const char* kFailedMessage = "获取云端联系人失败!";
    static constexpr const char* kLoading = "加载中...";
    static constexpr CGRect kTableFrame{{40, 176}, {320, 416}};
    static constexpr CGRect kPersonFrame{{440, 100}, {320, 520}};
    static constexpr CGFloat kRowHeight = 40;
    static constexpr CGFloat kHeaderHeight = 30;

    CloudContactsViewController() = default;
    ~CloudContactsViewController() override;

    // The name the list, the sections and the detail show.
    static std::string displayName(const ContactModel& contact);
    // The position in kLetters of the name's section: the first UTF-16 unit
    // through hanziInitialLetter, upper-cased; "#" for an empty name or a
    // byte that is not an ASCII letter.
    static std::size_t sectionOf(const std::string& name);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void synContactSucess(const std::string& result) override;
    void synContactFail(std::int32_t code, const std::string& errorMsg) override;
    void setTableDataAll();
    void backAction();
    // After PersonView deleted the shown contact.
    void deleteModel();

    int numberOfSectionsInTableView(UITableView& tableView) override;
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView& tableView) override;
    bool tableViewCanEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return false; }
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForHeaderInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    const std::shared_ptr<UITableView>& table() const { return table_; }
    const std::shared_ptr<UIButton>& popBtn() const { return popBtn_; }
    const std::shared_ptr<UIToolbar>& navToolbar() const { return navToolbar_; }
    const std::shared_ptr<PersonView>& person() const { return person_; }
    const std::vector<Section>& sectionArray() const { return sectionArray_; }
    const std::vector<std::string>& titleArr() const { return titleArr_; }
    const std::vector<Contact>& contactList() const { return contactList_; }
    // The overlay shown and the navigation view without touches, or the reverse.
    void setBusy(bool busy);

private:
    std::vector<Contact> contactList_;
    std::vector<std::string> contactNameArray_;
    std::vector<Section> sectionArray_;
    std::vector<std::string> titleArr_;
    std::shared_ptr<UITableView> table_;
    std::shared_ptr<UIView> tableBorder_;
    std::shared_ptr<UIToolbar> navToolbar_;
    std::shared_ptr<UIButton> popBtn_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::shared_ptr<QueryContactsEngine> queryContacts_;
    std::shared_ptr<SyncDelegateForwarder> forwarder_;
    std::shared_ptr<PersonView> person_;
    int indexSection_ = 0;
    int indexRow_ = 0;

    std::weak_ptr<CloudContactsViewController> weakSelf();
    void creatToolbarX();
    void showBars();
    void removePerson();
    void endQuery();
    // setBusy, and the screen's view and the first window with it.
    void setLoading(bool loading);
};

}  // namespace velora::app
