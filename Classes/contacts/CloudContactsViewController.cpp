/*
 * Loads the cloud address book once and shows it as a table grouped by initial letter. viewDidLoad
 * builds the views, locks input and starts the query; whichever reply handler runs then ends the
 * query, unlocks input and enables the Back button. A good reply fills contactList_, from which
 * setTableDataAll derives the sections and their titles, and the table callbacks read only those
 * derived arrays. Choosing a row remembers its indexes and opens a PersonView, and deleteModel
 * later uses the same indexes to drop that contact.
 */
#include "Classes/contacts/CloudContactsViewController.h"

#include <cctype>

#include "Classes/contacts/ContactsBarParts.h"
#include "Classes/contacts/PersonView.h"
#include "Classes/contacts/book/PinyinInitialLookup.h"
#include "Classes/session/core/AppContextManagement.h"
#include "formats/json/StdJsonParser.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/nib/UINib.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace velora::app {

namespace {

// The letters A to Z take 0 to 25, so this is the bucket after them. setTableDataAll sizes its
// buckets by kLetters, which therefore needs at least 27 characters.
constexpr std::size_t kOtherSection = 26;
constexpr CGRect kBorderFrame{{39, 175}, {322, 418}};
constexpr const char* kContactCellIdentifier = "BaseCell";

// The first UTF-16 unit of a UTF-8 text; none for an empty or broken one.
std::optional<char16_t> firstUnit(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // The high bits of the lead byte give the sequence length. A continuation byte such as 0x80
    // matches no pattern, yields 0 and is rejected below.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || text.size() < length) return std::nullopt;
    // The shift leaves just the payload bits of the lead byte. For E5 BC A0 the length is 3 and
    // the mask 0x0F, giving 5; the loop then makes 0x17C and finally 0x5F20, the character 张.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    // Beyond the 16-bit range only the high surrogate is returned: U+1F600 gives 0xD83D. That is
    // enough for a lookup by first unit but does not identify the character.
    if (point > 0xFFFF) return static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
    return static_cast<char16_t>(point);
}

std::shared_ptr<UIView> firstWindow() {
    const auto windows = UIApplication::sharedApplication().windows();
    return windows.empty() ? nullptr : windows.front();
}

}  // namespace

CloudContactsViewController::~CloudContactsViewController() {
    // Cut off first, so that a late reply cannot reach a screen that is being taken apart.
    endQuery();
    if (queryContacts_) queryContacts_->setDelegate(nullptr);
    if (navToolbar_) navToolbar_->removeFromSuperview();
    if (progressHUD_) progressHUD_->removeFromSuperview();
    // The navigation view and the window outlive this screen. If it goes while loading still has
    // them locked, nothing else here would unlock them.
    if (auto navigation = navigationController()) navigation->view()->setUserInteractionEnabled(true);
    if (auto window = firstWindow()) window->setUserInteractionEnabled(true);
}

// Works only while a shared_ptr owns the screen, so it must not be called from the constructor or
// destructor.
std::weak_ptr<CloudContactsViewController> CloudContactsViewController::weakSelf() {
    return std::static_pointer_cast<CloudContactsViewController>(shared_from_this());
}

// The full name wins whenever it is present, even as an empty string. Otherwise family and given
// name are joined without a space, so 张 and 伟 give 张伟.
std::string CloudContactsViewController::displayName(const ContactModel& contact) {
    if (contact.contactName()) return *contact.contactName();
    if (contact.familyName()) return *contact.familyName() + contact.givenName().value_or("");
    if (contact.givenName()) return *contact.givenName();
    return kUnknownName;
}

std::size_t CloudContactsViewController::sectionOf(const std::string& name) {
    const auto unit = firstUnit(name);
    if (!unit) return kOtherSection;
    // The cast to unsigned char comes first because isalpha is undefined for negative values. An
    // initial of b or B ends as 1, z as 25; anything that is not an ASCII letter goes to the last
    // section.
    const auto letter = static_cast<unsigned char>(hanziInitialLetter(*unit));
    if (!std::isalpha(letter) || letter >= 0x80) return kOtherSection;
    return static_cast<std::size_t>(std::toupper(letter) - 'A');
}

bool CloudContactsViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

void CloudContactsViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setFrame(UIScreen::mainScreen().bounds());
    for (const auto& [frame, image] : {std::pair{CGRect{{0, 33}, {817, 670}}, "background"},
                                       std::pair{CGRect{{-5, 60}, {817, 670}}, "contactbackground.png"}}) {
        auto picture = std::make_shared<UIImageView>(frame);
        picture->setImage(UIImage::imageNamed(image));
        picture->setUserInteractionEnabled(true);
        view()->addSubview(picture);
    }
    // Has to run before showBars, which uses the toolbar and the overlay without testing them for
    // null.
    creatToolbarX();

    table_ = std::make_shared<UITableView>(kTableFrame, UITableViewStyle::Plain);
    table_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table_->setBackgroundColor(UIColor::clearColor());
    table_->setDataSource(weakSelf());
    table_->setDelegate(weakSelf());
    view()->addSubview(table_);

    progressHUD_ = std::make_shared<ProgressHUD>(CGRect{{0, 0}, {817, 700}});
    progressHUD_->setLabelText(kLoading);
    showBars();
    setLoading(true);

    if (!queryContacts_) queryContacts_ = std::make_shared<QueryContactsEngine>();
    // The engine reports to this go-between and not to the screen itself, which lets endQuery
    // break the connection from the screen's side.
    forwarder_ = std::make_shared<SyncDelegateForwarder>(std::static_pointer_cast<SyncNetworkEngineDelegate>(
        std::static_pointer_cast<CloudContactsViewController>(shared_from_this())));
    queryContacts_->setDelegate(forwarder_);
    // The delegate is in place before the start, so no reply can be missed. Without a token the
    // query still runs, with an empty string.
    queryContacts_->startWithMSession(AppContextManagement::shareAppContextManagement().aasToken().value_or(""));
}

void CloudContactsViewController::creatToolbarX() {
    navToolbar_ = ContactsBarParts::toolbar({{0, 76}, {818, 48}}, {{0, 0}, {818, 48}});
    popBtn_ = ContactsBarParts::button({{10, 8}, {80, 30}}, "butBack2.png", "返回");
    // The screen owns the button and the button keeps this handler; capturing a strong pointer
    // would form a cycle and the screen would never be freed.
    popBtn_->addTarget(weakSelf(), [self = weakSelf()](UIControl&) {
        if (auto screen = self.lock()) screen->backAction();
    });
    // Back stays off until synContactSucess or synContactFail turns it on.
    popBtn_->setEnabled(false);
    navToolbar_->addSubview(popBtn_);
    navToolbar_->addSubview(ContactsBarParts::title({{344, 5}, {100, 30}}, "云端通讯录"));
}

// The bar and the overlay live on the navigation view, above the screen.
void CloudContactsViewController::showBars() {
    auto navigation = navigationController();
    // Without a navigation controller the screen's own view is the host. If one is there by the
    // time viewDidAppear calls again, the parts move over, since a view has only one superview.
    UIView& host = navigation ? *navigation->view() : *view();
    if (navToolbar_->superview().get() != &host) host.addSubview(navToolbar_);
    if (progressHUD_->superview().get() != &host) host.addSubview(progressHUD_);
}

void CloudContactsViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    showBars();
}

void CloudContactsViewController::viewWillDisappear(bool animated) {
    setBusy(false);
    // The toolbar hangs on the navigation view and would otherwise stay on top of the next screen;
    // viewDidAppear puts it back.
    navToolbar_->removeFromSuperview();
    UIViewController::viewWillDisappear(animated);
}

void CloudContactsViewController::setBusy(bool busy) {
    // Without fading: a fade-out still running would hide the next showing.
    busy ? progressHUD_->show(false) : progressHUD_->hide(false);
    if (auto navigation = navigationController()) navigation->view()->setUserInteractionEnabled(!busy);
}

// Locks more than setBusy does: the overlay and navigation view, then this view, then the first
// window. Every true needs a later false, which both reply handlers give.
void CloudContactsViewController::setLoading(bool loading) {
    setBusy(loading);
    view()->setUserInteractionEnabled(!loading);
    if (auto window = firstWindow()) window->setUserInteractionEnabled(!loading);
}

// Can be called repeatedly: after the first call forwarder_ is empty and nothing more happens.
// Both reply handlers and the destructor rely on that.
void CloudContactsViewController::endQuery() {
    if (forwarder_) forwarder_->detach();
    forwarder_.reset();
}

void CloudContactsViewController::backAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// A reply that is not the expected list fails as a failed query does: an
// empty book would read as "no contacts".
void CloudContactsViewController::synContactSucess(const std::string& result) {
    const Value reply = formats::json::StdJsonParser::JSONValue(Value(result));
    // A reply that is no dictionary leaves an empty Value here, so the single array test below
    // covers broken JSON, a wrong top level and a missing list.
    const Value list = reply.isDict() ? reply.dict()->get("contactList") : Value();
    if (!list.isArray()) return synContactFail(SyncNetworkEngine::kLocalFailure, {});
    endQuery();
    popBtn_->setEnabled(true);
    setLoading(false);
    for (const Value& element : *list.array()) {
        // Elements that are not dictionaries are skipped, so one bad entry does not cost the user
        // the rest of the book.
        if (element.isDict()) contactList_.push_back(BasicModel::initFromDictionary<ContactModel>(element.dict()));
    }
    setTableDataAll();
}

// The code and message of the failure are ignored and the user sees one fixed text. The alert gets
// no delegate, so nothing follows its button.
void CloudContactsViewController::synContactFail(std::int32_t, const std::string&) {
    endQuery();
    popBtn_->setEnabled(true);
    setLoading(false);
    std::make_shared<UIAlertView>("提示", kFailedMessage, std::weak_ptr<UIAlertViewDelegate>(), "确定",
                                  std::vector<std::string>{})
        ->show();
}

// Rebuilds all derived arrays from contactList_. With initials B, A, B the result is two sections,
// A with one contact and B with two, the latter in the order they arrived.
void CloudContactsViewController::setTableDataAll() {
    sectionArray_.clear();
    titleArr_.clear();
    contactNameArray_.clear();
    for (const Contact& contact : contactList_) contactNameArray_.push_back(displayName(*contact));
    std::vector<Section> buckets(std::string_view(kLetters).size());
    // contactNameArray_ runs parallel to contactList_, so index i means the same contact in both.
    for (std::size_t i = 0; i < contactList_.size(); ++i) buckets[sectionOf(contactNameArray_[i])].push_back(contactList_[i]);
    for (std::size_t letter = 0; letter < buckets.size(); ++letter) {
        // Empty letters are left out, so a section number is a position in sectionArray_ and not a
        // letter's number. Title and section are added together to keep both arrays aligned.
        if (buckets[letter].empty()) continue;
        sectionArray_.push_back(std::move(buckets[letter]));
        titleArr_.emplace_back(1, kLetters[letter]);
    }
    // Made once and kept through later rebuilds. It lies above the table, but an image view
    // ignores touches by default, so taps still reach the rows.
    if (!tableBorder_) {
        tableBorder_ = std::make_shared<UIImageView>(kBorderFrame);
        tableBorder_->setBackgroundColor(UIColor::clearColor());
        tableBorder_->layer().setBorderColor(UIColor::grayColor());
        tableBorder_->layer().setBorderWidth(1);
        tableBorder_->setClipsToBounds(true);
        view()->addSubview(tableBorder_);
    }
    table_->reloadData();
    setBusy(false);
}

int CloudContactsViewController::numberOfSectionsInTableView(UITableView&) { return static_cast<int>(sectionArray_.size()); }

int CloudContactsViewController::tableViewNumberOfRowsInSection(UITableView&, int section) {
    // An unknown section counts as empty instead of reading past the array.
    return section < 0 || static_cast<std::size_t>(section) >= sectionArray_.size()
               ? 0
               : static_cast<int>(sectionArray_[static_cast<std::size_t>(section)].size());
}

std::optional<CGFloat> CloudContactsViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::optional<CGFloat> CloudContactsViewController::tableViewHeightForHeaderInSection(UITableView&, int) {
    return kHeaderHeight;
}

std::shared_ptr<UITableViewCell> CloudContactsViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                            const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kContactCellIdentifier);
    // Only the look shared by all rows is set here. The text is set below on every call, because a
    // reused cell still carries the name of another row.
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kContactCellIdentifier);
        cell->setBackgroundView(
            std::make_shared<UIImageView>(UIImage::imageNamed("line(3).png")->stretchableImageWithLeftCapWidth(0, 5)));
        cell->setSelectedBackgroundView(std::make_shared<UIImageView>(UIImage::imageNamed("bg01")));
        cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(16));
        cell->textLabel()->setTextColor(UIColor::blackColor());
        // The chosen row's ground is pale: white would hardly show on it.
        cell->textLabel()->setHighlightedTextColor(UIColor::blackColor());
        // A long name keeps its start and its end.
        cell->textLabel()->setLineBreakMode(UILineBreakMode::MiddleTruncation);
    }
    const Contact& contact = sectionArray_.at(static_cast<std::size_t>(indexPath.section()))
                                 .at(static_cast<std::size_t>(indexPath.row()));
    cell->textLabel()->setText("  " + displayName(*contact));
    return cell;
}

std::shared_ptr<UIView> CloudContactsViewController::tableViewViewForHeaderInSection(UITableView&, int section) {
    // The header is taken to be the last top-level object in the nib, and the label inside it is
    // found by tag 101.
    auto header = UINib::loadNibNamed("HeaderView", nullptr).back();
    if (auto label = std::dynamic_pointer_cast<UILabel>(header->viewWithTag(101)))
        label->setText(titleArr_.at(static_cast<std::size_t>(section)));
    return header;
}

// The strip at the side uses the section titles themselves, so entry n leads to section n.
std::vector<std::string> CloudContactsViewController::sectionIndexTitlesForTableView(UITableView&) { return titleArr_; }

void CloudContactsViewController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Stored because deleteModel takes no argument and finds its contact through these two values.
    indexSection_ = indexPath.section();
    indexRow_ = indexPath.row();
    // Takes away the panel of an earlier choice, so at most one is open.
    removePerson();
    person_ = PersonView::create(kPersonFrame);
    view()->addSubview(person_);
    person_->getModel(sectionArray_.at(static_cast<std::size_t>(indexSection_)).at(static_cast<std::size_t>(indexRow_)),
                      weakSelf());
}

void CloudContactsViewController::removePerson() {
    if (person_) person_->removeFromSuperview();
    person_.reset();
}

// The section stays, even when it empties.
void CloudContactsViewController::deleteModel() {
    removePerson();
    // Converted to unsigned, a negative index becomes huge and fails the test, so one comparison
    // covers both ends. Keeping an emptied section leaves sectionArray_ and titleArr_ aligned.
    // contactList_ is not touched, so running setTableDataAll again would bring the contact back.
    if (static_cast<std::size_t>(indexSection_) < sectionArray_.size()) {
        Section& section = sectionArray_[static_cast<std::size_t>(indexSection_)];
        if (static_cast<std::size_t>(indexRow_) < section.size()) section.erase(section.begin() + indexRow_);
    }
    table_->reloadData();
}

}  // namespace velora::app
