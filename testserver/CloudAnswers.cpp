/*
 * Finds the answer for a request by its root element's name and builds the plain replies the
 * services share. Text that does not parse and a root nobody registered get different failure
 * codes, so a test can tell them apart.
 */
#include "testserver/CloudAnswers.h"

#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

std::string CloudAnswers::refused(int code) {
    return XmlReply::failure(code, "request refused: " + std::to_string(code));
}

std::string CloudAnswers::outcome(int code) { return code == XmlReply::kSuccess ? XmlReply::result(code) : refused(code); }

std::string CloudAnswers::ids(const std::vector<std::string>& ids) {
    std::vector<std::string> elements;
    for (const auto& id : ids) elements.push_back(XmlReply::element("ID", id));
    return XmlReply::result(XmlReply::kSuccess, XmlReply::list("array", elements));
}

// Adding a root name a second time replaces its earlier answer.
void CloudAnswers::add(const std::string& rootName, Answer answer) { answers_[rootName] = std::move(answer); }

bool CloudAnswers::knows(const std::string& rootName) const { return answers_.contains(rootName); }

std::string CloudAnswers::answer(const std::string& body) const {
    auto request = XmlRequest::parse(body);
    if (!request) return XmlReply::failure(kNotXmlCode, "request is not XML");
    auto found = answers_.find(request->rootName());
    if (found == answers_.end()) return XmlReply::failure(kUnknownRequestCode, "unknown request");
    // The body is parsed once here, and the service receives the parsed request.
    return found->second(*request);
}

}  // namespace velora::testserver
