#pragma once

#include <optional>

#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

class PullRefreshTableHeaderView;

// What a pull-to-refresh table header asks its owner; every operation is
// optional: an owner that does not answer is not loading and has no date.
class PullRefreshTableHeaderDelegate {
public:
    virtual ~PullRefreshTableHeaderDelegate() = default;
    virtual void pullRefreshTableHeaderDidTriggerRefresh(PullRefreshTableHeaderView& /*header*/) {}
    virtual bool pullRefreshTableHeaderDataSourceIsLoading(PullRefreshTableHeaderView& /*header*/) { return false; }
    virtual std::optional<Date> pullRefreshTableHeaderDataSourceLastUpdated(PullRefreshTableHeaderView& /*header*/) {
        return std::nullopt;
    }
};

}  // namespace velora::app
