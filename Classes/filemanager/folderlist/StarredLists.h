#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

// The starred files of a file-manager level: its two lists ("重要" and
// "喜爱") asked for together and counted back, the files gathered from both
// shown once the second is back; and the kind of the list's last star
// request, which its success names. Main thread only.
class StarredLists {
public:
    static constexpr int kLists = 2;
    // The list's kind of its last star request: 1 stars, any other takes a
    // star away.
    static constexpr int kStar = 1;

    int requestKind() const { return requestKind_; }
    void setRequestKind(int kind) { requestKind_ = kind; }
    // What a star request's success says.
    const char* starredText() const { return requestKind_ == kStar ? "标星成功" : "取消标星成功"; }

    // Empties the gathered files and asks for both lists again.
    void request();
    // The lists back so far in this cycle.
    int replies() const { return replies_; }
    // Counts a list back. At the last, the shown starred files become the
    // gathered ones, the count starts again and this answers true.
    bool replied();
    // A count started anew, as when the level loads.
    void restart() { replies_ = 0; }

private:
    int requestKind_ = 0;
    int replies_ = 0;
};

}  // namespace velora::app
