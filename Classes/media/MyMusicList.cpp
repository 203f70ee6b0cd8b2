/*
 * Builds music rows from the interface file and switches their parts on and off. Registration at
 * program start lets the nib loader make the class by name, declareNibConnections ties the outlets
 * to the members, and dequeueOrLoad hands out cells. The show and hide methods share some buttons,
 * so the order of their calls decides what is seen.
 */
#include "Classes/media/MyMusicList.h"

#include "platform/foundation/Exception.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/nib/UINib.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

[[maybe_unused]] const bool kMusicListRegistered = [] {
    UINib::registerClass(MyMusicList::kNibName, [] { return std::make_shared<MyMusicList>(); });
    return true;
}();

constexpr CGRect kSeparatorFrame{{0, 44}, {315, 1}};
constexpr CGFloat kSeparatorAlpha = 0.3;

void setShown(const std::shared_ptr<UIView>& view, bool shown) {
    // An outlet that is not connected stays null and is passed over.
    if (view) view->setHidden(!shown);
}

}  // namespace

std::shared_ptr<MyMusicList> MyMusicList::fromNib() {
    // The cell is the last object of the file; an object of another type there makes the cast null
    // and leads to the exception.
    auto cell = std::dynamic_pointer_cast<MyMusicList>(UINib::loadNibNamed(kNibName, nullptr).back());
    if (!cell) throw Exception("NSInternalInconsistencyException", "MyMusicList.nib does not end with its cell");
    return cell;
}

std::shared_ptr<MyMusicList> MyMusicList::dequeueOrLoad(UITableView& table, const std::string& identifier) {
    if (auto reused = std::dynamic_pointer_cast<MyMusicList>(table.dequeueReusableCellWithIdentifier(identifier))) return reused;
    auto cell = fromNib();
    cell->setReuseIdentifier(identifier);
    // Added to new cells only: a reused cell has its line already and would gain another with each
    // reuse.
    auto separator = std::make_shared<UIImageView>(UIImage::imageNamed("doc_tablecell_seperator.png"));
    separator->setFrame(kSeparatorFrame);
    separator->setAlpha(kSeparatorAlpha);
    cell->addSubview(separator);
    return cell;
}

void MyMusicList::declareNibConnections(NibConnections& connections) {
    UITableViewCell::declareNibConnections(connections);
    connections.outlet("musicImag", musicImag);
    connections.outlet("musicName", musicName);
    connections.outlet("musicMake", musicMake);
    connections.outlet("musicTime", musicTime);
    connections.outlet("musicSize", musicSize);
    connections.outlet("upDownBtn", upDownBtn);
    connections.outlet("deleBtn", deleBtn);
    connections.outlet("showActionBtn", showActionBtn);
    connections.outlet("toolDeleBtn", toolDeleBtn);
    connections.outlet("playIcon", playIcon);
    connections.outlet("actionImageBg", actionImageBg);
}

void MyMusicList::showBtnForDown(bool show) {
    setShown(showActionBtn, show);
    setShown(toolDeleBtn, show);
    setShown(upDownBtn, show);
    setShown(actionImageBg, show);
}

void MyMusicList::isShowlocalMusic(bool) {
    // Leaves actionImageBg as it is, unlike showBtnForDown.
    setShown(showActionBtn, true);
    setShown(toolDeleBtn, true);
    setShown(upDownBtn, true);
}

void MyMusicList::isHidMore(bool hide) {
    // False shows upDownBtn again, so a collapsed row needs showBtnForDown(false) after this call
    // to hide it.
    setShown(musicImag, !hide);
    setShown(deleBtn, !hide);
    setShown(upDownBtn, !hide);
    setShown(musicSize, !hide);
}

void MyMusicList::showDeleForMusiclList() { setShown(deleBtn, true); }

void MyMusicList::showPlayIcon() { setShown(playIcon, true); }

void MyMusicList::hidePlayIcon() { setShown(playIcon, false); }

}  // namespace velora::app
