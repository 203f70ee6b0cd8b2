/*
 * Builds JSON by plain string joining. array() and object() quote their texts first and then share
 * arrayOfJson() and objectOfJson(), which insert values exactly as given, so raw text must not be
 * passed to those two directly.
 */
#include "testserver/JsonReply.h"

#include <cstdio>

#include "testserver/Namespace.h"

namespace velora::testserver {

std::string JsonReply::array(const std::vector<std::string>& texts) {
    std::vector<std::string> values;
    for (const auto& text : texts) values.push_back(quoted(text));
    return arrayOfJson(values);
}

std::string JsonReply::object(const Fields& fields) {
    Fields members;
    for (const auto& [name, text] : fields) members.emplace_back(name, quoted(text));
    return objectOfJson(members);
}

std::string JsonReply::arrayOfJson(const std::vector<std::string>& values) {
    std::string json = "[";
    // A size above 1 means a value already follows the bracket, so a comma is due: "1" and "2"
    // give [1,2].
    for (const auto& value : values) json += (json.size() > 1 ? "," : "") + value;
    return json + "]";
}

std::string JsonReply::objectOfJson(const Fields& fields) {
    std::string json = "{";
    for (const auto& [name, value] : fields) json += (json.size() > 1 ? "," : "") + quoted(name) + ":" + value;
    return json + "}";
}

std::string JsonReply::decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

std::string JsonReply::quoted(std::string_view text) {
    std::string json = "\"";
    for (char c : text) {
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be taken for
            // control characters without the cast.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[7];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
                json += escape;
            } else {
                json += c;
            }
        }
    }
    return json + "\"";
}

}  // namespace velora::testserver
