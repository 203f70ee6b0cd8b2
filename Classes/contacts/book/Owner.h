#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The contact-sync session as the server hands it out at the first step of a
// sync: its session text, uuid and sync flag, read back into every later
// request; the phone number, user id, token and online count stay empty in
// this system. One shared instance lives in GlobalDataManager's
// Global_owner slot. A plain record, used on the main thread.
struct Owner {
    Owner() = default;
    // initWithUserInfo:session:userid:
    Owner(std::string phonenumber, std::string session, std::string userid)
        : phonenumber(std::move(phonenumber)), session(std::move(session)), _742userid(std::move(userid)) {}

    std::string phonenumber;
    std::string session;
    std::string _742userid;
    std::string uuid;
    std::string token;
    bool enableSync = false;
    std::string onlineContactCount;
};

}  // namespace velora::app
