#pragma once

#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UISearchBar;

// What a search bar asks and tells its delegate, on the main thread; every
// operation is optional and the defaults allow everything.
class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;

    virtual bool searchBarShouldBeginEditing(UISearchBar& /*searchBar*/) { return true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar& /*searchBar*/) {}
    virtual bool searchBarShouldEndEditing(UISearchBar& /*searchBar*/) { return true; }
    virtual void searchBarTextDidEndEditing(UISearchBar& /*searchBar*/) {}
    virtual bool searchBarShouldChangeTextInRange(UISearchBar& /*searchBar*/, NSRange /*range*/,
                                                  const std::string& /*text*/) {
        return true;
    }
    // After each typed change, with the new text.
    virtual void searchBarTextDidChange(UISearchBar& /*searchBar*/, const std::string& /*searchText*/) {}
    // The keyboard's search (Return) key.
    virtual void searchBarSearchButtonClicked(UISearchBar& /*searchBar*/) {}
    virtual void searchBarCancelButtonClicked(UISearchBar& /*searchBar*/) {}
};

}  // namespace velora::platform::ui
