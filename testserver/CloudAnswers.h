#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "testserver/XmlRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// Answers a request body of the loopback cloud service by its root element's
// name. Each service (catalogs, contents, transfers) adds its answers here,
// and builds its replies with XmlReply and these helpers.
class CloudAnswers {
public:
    using Answer = std::function<std::string(const XmlRequest& request)>;
    static constexpr int kUnknownRequestCode = 9000;
    static constexpr int kNotXmlCode = 9002;

    // A failure whose description names the code.
    static std::string refused(int code);
    // An empty success reply, or refused() for a code other than 0.
    static std::string outcome(int code);
    static std::string ids(const std::vector<std::string>& ids);

    void add(const std::string& rootName, Answer answer);
    // Adds each member of the service under its root element's name.
    template <class Service>
    void addAll(Service& service,
                std::initializer_list<std::pair<const char*, std::string (Service::*)(const XmlRequest&)>> members) {
        for (const auto& entry : members) {
            add(entry.first, [&service, member = entry.second](const XmlRequest& request) {
                return (service.*member)(request);
            });
        }
    }
    bool knows(const std::string& rootName) const;
    // The reply XML; a failure reply for text that is not XML or a root no
    // service knows.
    std::string answer(const std::string& body) const;

private:
    std::map<std::string, Answer> answers_;
};

}  // namespace velora::testserver
