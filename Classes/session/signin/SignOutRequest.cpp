/*
 * Fills the sign-out request from the session: valueOf turns an absent text into a null Value, and
 * the one real user id serves as both login id and user id.
 */
#include "Classes/session/signin/SignOutRequest.h"

namespace velora::app {

namespace {

Value valueOf(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }

}  // namespace

DictRef SignOutRequest::fields(const AppContextManagement& session) {
    const Value realUser = valueOf(session.realUserID());
    return Dict::make({{"RequestLogoutMsisdn", valueOf(session.userID())},
                       {"RequestLogoutLoginID", realUser},
                       {"RequestLogoutToken", valueOf(session.aasLogoutToken())},
                       {"RequestLogoutUserID", realUser}});
}

}  // namespace velora::app
