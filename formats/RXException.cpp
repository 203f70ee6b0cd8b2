/*
 * Builds the exception, putting an empty dictionary in place of a null userInfo.
 */
#include "formats/RXException.h"

RXException::RXException(std::string name, std::string reason, DictRef userInfo)
    : name_(std::move(name)), reason_(std::move(reason)), userInfo_(userInfo ? std::move(userInfo) : Dict::make()) {}
