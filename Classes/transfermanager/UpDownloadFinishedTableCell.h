#pragma once

#include <memory>
#include <string>

#include "platform/ui/UILabel.h"
#include "Classes/transfermanager/TransferTableCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One finished transfer record: besides what both transfer cells show
// (TransferTableCell), the record line ("下载完成于…" / "上传完成于…"). It
// never shows a state picture. Main thread only.
class UpDownloadFinishedTableCell : public TransferTableCell {
public:
    UpDownloadFinishedTableCell(UITableViewCellStyle style, std::string reuseIdentifier);

    void setTaskRecord(const std::string& record);

    const std::shared_ptr<UILabel>& taskRecordLabel() const { return taskRecordLabel_; }

private:
    std::shared_ptr<UILabel> taskRecordLabel_;
};

}  // namespace velora::app
