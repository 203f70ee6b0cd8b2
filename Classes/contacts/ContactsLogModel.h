#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// One entry of the contact-sync log as four texts.
class ContactsLogModel {
public:
    ContactsLogModel(std::string time, std::string status, std::string discharge, std::string operate)
        : time(std::move(time)), status(std::move(status)), discharge(std::move(discharge)), operate(std::move(operate)) {}

    std::string time;
    std::string status;
    std::string discharge;
    std::string operate;
};

}  // namespace velora::app
