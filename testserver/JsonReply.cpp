#include "testserver/JsonReply.h"

#include <cstdio>

#include "testserver/Namespace.h"

namespace velora::testserver {

std::string JsonReply::array(const std::vector<std::string>& texts) {
    std::string json = "[";
    for (const auto& text : texts) json += (json.size() > 1 ? "," : "") + quoted(text);
    return json + "]";
}

std::string JsonReply::object(const Fields& fields) {
    Fields quotedValues;
    for (const auto& [name, text] : fields) quotedValues.emplace_back(name, quoted(text));
    return members(quotedValues);
}

std::string JsonReply::members(const Fields& jsonValues) {
    std::string json = "{";
    for (const auto& [name, value] : jsonValues) json += (json.size() > 1 ? "," : "") + quoted(name) + ":" + value;
    return json + "}";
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
