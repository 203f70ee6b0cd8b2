#pragma once

#include <httplib.h>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The routes of a test server: a handler per method and path, the path given
// exactly, as a prefix or as a regular expression over the whole path. An
// exact route wins; otherwise the first matching prefix or expression route in
// the order added. HEAD requests use the GET routes. Routes may be added while
// requests are being dispatched, from any thread.
class RouteTable {
public:
    using Handler = httplib::Server::Handler;
    enum class Match { Exact, Prefix, Regex };

    void add(std::string method, Match match, const std::string& pattern, Handler handler);
    // Runs the route for the request; false when none matches. A regular
    // expression route sees its capture groups in the request's `matches`.
    bool dispatch(const httplib::Request& request, httplib::Response& response) const;

private:
    struct Route {
        std::string method;
        Match match;
        std::string pattern;
        std::regex expression;
        Handler handler;
    };

    mutable std::mutex mutex_;
    std::vector<Route> routes_;

    const Route* find(const std::string& method, const std::string& path) const;
    static bool matches(const Route& route, const std::string& path);
};

}  // namespace velora::testserver
