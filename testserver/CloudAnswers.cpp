#include "testserver/CloudAnswers.h"

#include "testserver/ReplyXml.h"

void CloudAnswers::add(const std::string& rootName, Answer answer) { answers_[rootName] = std::move(answer); }

bool CloudAnswers::knows(const std::string& rootName) const { return answers_.contains(rootName); }

std::string CloudAnswers::answer(const std::string& body) const {
    auto request = RequestXml::parse(body);
    if (!request) return ReplyXml::failure(kNotXmlCode, "request is not XML");
    auto found = answers_.find(request->name());
    if (found == answers_.end()) return ReplyXml::failure(kUnknownRequestCode, "unknown request");
    return found->second(*request);
}
