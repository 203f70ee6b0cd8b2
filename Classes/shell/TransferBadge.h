#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The red count on the master list's transfer row: downloads, uploads that
// are not backup tasks and the photos the automatic backup still has to
// send. It follows the queues' count notifications, which may come on the
// transport's network thread: the views change on the main thread only, and
// a poster never waits for it.
//
// "UpDownloaderCount" carries its count text as the sender, a
// `const std::string*`; "0" hides the badge.
//
// Make it with create(). Main thread, except setUpDownloaderBadge.
class TransferBadge : public std::enable_shared_from_this<TransferBadge> {
public:
    static constexpr const char* kUpDownloaderCountNotification = "UpDownloaderCount";
    static constexpr const char* kImageName = "redcolor";
    static constexpr int kMostShown = 99;

    // Observing the count notifications from now on.
    static std::shared_ptr<TransferBadge> create();
    ~TransferBadge();
    TransferBadge(const TransferBadge&) = delete;
    TransferBadge& operator=(const TransferBadge&) = delete;

    // A new badge on the cell, in place of the one before (the list asks
    // for the transfer row's cell again at each reload), showing what that
    // one showed: hidden at first.
    void attachToCell(UITableViewCell& cell);
    // Takes the badge off a cell that now shows another row.
    void leaveCell(UITableViewCell& cell);

    // Any thread: the count is taken and shown on the main thread later.
    void setUpDownloaderBadge();
    void UpDownloaderProcessingMethodBadge();
    void setUpDownloaderCount(const std::string& countText);

    // The uploads that are not backup tasks.
    static int correctionOfQueryResults(const Uploader::Tasks& tasks);
    // "0", the number below 100, else "99+".
    static std::string badgeText(int count);

    const std::shared_ptr<UIImageView>& countImage() const { return countImage_; }
    const std::shared_ptr<UILabel>& countLabel() const { return countLabel_; }
    const std::string& upDownCount() const { return upDownCount_; }

private:
    TransferBadge() = default;

    std::shared_ptr<UIImageView> countImage_;
    std::shared_ptr<UILabel> countLabel_;
    std::string upDownCount_;

    void observeCounts();
    static int backupCount();
    void show(const std::string& text);
};

}  // namespace velora::app
