#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/media/DocViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The e-book screen of the detail pane, laid out in code: the account's
// e-book folder (asked whole) or the files of Documents/docFile, with the
// documents screen's rows and actions; only the formats of docSuffixs open.
// Main thread.
class EBookViewController : public DocViewController {
public:
    static constexpr const char* kCloudTitle = "云端电子书";
    static constexpr const char* kLocalTitle = "本地电子书";
    static constexpr const char* kMoreText = "        获取更多";
    static constexpr const char* kUnsupportedText = "暂不支持该格式打开";
    static constexpr int kListRequestType = 3004;
    // Runs past the foot of the screen, under the list.
    static constexpr CGRect kTableBackgroundFrame{{0, 73}, {320, 673}};

    EBookViewController();

    void loadView() override;
    void viewDidLoad() override;

    const std::vector<std::string>& docSuffixs() const { return docSuffixs_; }
    const std::vector<std::string>& docLocSuffixs() const { return docLocSuffixs_; }

protected:
    std::vector<std::string> segmentTitles() const override { return {kCloudTitle, kLocalTitle}; }
    void requestCloudPage(const std::string& start, const std::string& end) override;
    void didRequestCloudPage() override;
    bool mayTapCloudRows() const override;
    bool opensLocal(int row) override;
    bool opensCloud(const ContentModel& item) override;
    std::string moreRowText() const override { return kMoreText; }
    std::shared_ptr<DocTabelCell> makeCell() const override;
    std::optional<std::string> uploadCatalogID() const override { return app_->EBookeCatalogID(); }
    void willListLocalFiles() override { docLocSuffixs_.clear(); }
    void didListLocalFile(const std::string& name) override;
    void setUpToolbarItems(const std::vector<UIBarButtonItemRef>& items) override;

private:
    std::vector<std::string> docSuffixs_{"txt", "pdf", "doc", "xls", "ppt", "html", "rtf"};
    std::vector<std::string> docLocSuffixs_;

    bool isDocSuffix(const std::string& suffix) const;
    void refuseFormat();
};

}  // namespace velora::app
