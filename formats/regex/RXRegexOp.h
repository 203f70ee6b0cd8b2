#pragma once

#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// What an operation collects per match and builds from it.
enum class RXRegexOp {
    Split = 1,           // the piece before each match, then each capture
    Replace = 2,         // ICU replaces with a template
    Range = 3,           // the first match or one capture
    MatchedStrings = 4,  // each match, or the given capture of each
    CaptureLists = 5,    // each match, then its captures, one list per match
    FirstCaptures = 6,   // the first match, then its captures
    FirstDictionary = 7, // keys to captures of the first match
    Dictionaries = 8,    // keys to captures of each match
};

}  // namespace velora::formats::regex
