#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// Writes MMS PDUs of type m-retrieve-conf as the MMS encapsulation and the
// WSP value encoding define them: the header fields, then a multipart body
// whose parts carry a content type (well-known numbers where one is
// assigned) with name and charset parameters, Content-Location, Content-ID,
// Content-Disposition with a file name, a Content-Transfer-Encoding
// application header, and nested multipart.alternative bodies. Stateless.
class MmsPduWriter {
public:
    struct Part {
        std::string contentType;
        std::optional<std::string> name;
        // An IANA MIBenum number.
        std::optional<int> charset;
        std::optional<std::string> contentLocation;
        // Written as given, brackets included.
        std::optional<std::string> contentId;
        // An "attachment" disposition with this file name.
        std::optional<std::string> filename;
        // Written as an application header; `data` is then the encoded form.
        std::optional<std::string> transferEncoding;
        Bytes data;
        // When not empty the part is a multipart.alternative of these parts
        // and `data` is ignored.
        std::vector<Part> alternatives;
    };

    struct Message {
        std::string transactionId = "T1";
        std::string messageId = "M1";
        // Seconds since 1970.
        std::uint32_t date = 0;
        std::string from = "13900000000/TYPE=PLMN";
        std::vector<std::string> to;
        std::optional<std::string> subject;
        // The start and type parameters of multipart.related.
        std::optional<std::string> start;
        std::optional<std::string> startType;
        std::vector<Part> parts;
    };

    static constexpr int kUtf8 = 106;

    static Bytes retrieveConf(const Message& message);
    // A multipart body: the count of parts, then each part.
    static Bytes multipart(const std::vector<Part>& parts);

    // Values of the WSP encoding, appended to `out`.
    static void uintvar(Bytes& out, std::uint32_t value);
    static void valueLength(Bytes& out, std::size_t length);
    static void textString(Bytes& out, std::string_view text);
    static void longInteger(Bytes& out, std::uint32_t value);
    static void integerValue(Bytes& out, std::uint32_t value);
    static void encodedString(Bytes& out, std::string_view text, std::optional<int> charset);

private:
    static Bytes part(const Part& part);
    static void contentType(Bytes& out, const std::string& type, const Bytes& parameters);
    static Bytes partParameters(const Part& part);
    static Bytes partHeaders(const Part& part);
};

}  // namespace velora::testserver
