/*
 * Picks the handler for a request by method and path and runs it. dispatch() finds and copies the
 * route under the mutex, then calls the handler unlocked, so a handler may add routes itself and a
 * slow one holds up no other request.
 */
#include "testserver/RouteTable.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

std::string routingMethod(const std::string& method) {
    return method == "HEAD" ? "GET" : method;
}

}  // namespace

void RouteTable::add(std::string method, Match match, const std::string& pattern, Handler handler) {
    // Compiled before the lock is taken; a malformed pattern throws here and leaves the table as
    // it was.
    std::regex expression = match == Match::Regex ? std::regex(pattern) : std::regex();
    std::lock_guard lock(mutex_);
    routes_.push_back({std::move(method), match, pattern, std::move(expression), std::move(handler)});
}

bool RouteTable::dispatch(const httplib::Request& request, httplib::Response& response) const {
    Route route;
    {
        std::lock_guard lock(mutex_);
        const Route* found = find(routingMethod(request.method), request.path);
        if (!found) return false;
        // A copy, because add() may move the vector's elements once the lock is released.
        route = *found;
    }
    if (route.match != Match::Regex) {
        route.handler(request, response);
        return true;
    }
    // The captures point into the path they were matched against, so both live in one copy that
    // lasts through the handler.
    httplib::Request matched = request;
    std::regex_match(matched.path, matched.matches, route.expression);
    route.handler(matched, response);
    return true;
}

const RouteTable::Route* RouteTable::find(const std::string& method, const std::string& path) const {
    const Route* firstPattern = nullptr;
    for (const Route& route : routes_) {
        if (route.method != method || !matches(route, path)) continue;
        // An exact route wins even after a pattern matched: /a/b beats an earlier prefix /a.
        if (route.match == Match::Exact) return &route;
        if (!firstPattern) firstPattern = &route;
    }
    return firstPattern;
}

bool RouteTable::matches(const Route& route, const std::string& path) {
    switch (route.match) {
    case Match::Exact: return path == route.pattern;
    case Match::Prefix: return path.starts_with(route.pattern);
    case Match::Regex: return std::regex_match(path, route.expression);
    }
    return false;
}

}  // namespace velora::testserver
