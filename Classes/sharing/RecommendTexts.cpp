/*
 * Builds both invitations from the same two constants; only the mail text carries markup around
 * the address.
 */
#include "Classes/sharing/RecommendTexts.h"

namespace velora::app {

std::string RecommendTexts::microblogText() { return std::string(kInvitation) + "\r https://" + kStorePage; }

std::string RecommendTexts::mailText() {
    return std::string(kInvitation) + "\r <a href=\"" + kStorePage + "\">" + kStorePage + "</a>";
}

}  // namespace velora::app
