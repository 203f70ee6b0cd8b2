#pragma once

#include <memory>

#include "platform/foundation/Dict.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A row of the contact-sync log, laid out by the interface file
// "ContactsLogCell": the run's time, status, traffic and changed contacts.
// Main thread.
class ContactsLogCell : public UITableViewCell {
public:
    static constexpr const char* kNibName = "ContactsLogCell";
    static constexpr const char* kReuseIdentifier = "ContactsLogCell";

    // A reused cell of the table, else a new one from the interface file.
    static std::shared_ptr<ContactsLogCell> dequeueOrLoad(UITableView& table);

    void declareNibConnections(NibConnections& connections) override;
    // The entry's "TIME", "STATUS", "DISCHARGE" and "OPERATE"; a value that
    // is not text shows empty.
    void showEntry(const Dict& entry);

    std::shared_ptr<UILabel> time;
    std::shared_ptr<UILabel> status;
    std::shared_ptr<UILabel> discharge;
    std::shared_ptr<UILabel> operate;
};

}  // namespace velora::app
