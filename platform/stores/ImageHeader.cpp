/*
 * Finds an image's format and pixel size from its leading bytes alone, choosing a parser by
 * signature. readFile() fills a buffer from disk and hands it to read(), which looks at fixed
 * offsets for PNG and GIF but walks segment by segment for JPEG, whose size has no fixed place.
 * Fields are filled as they are reached, so input cut short keeps the format already recognised.
 */
#include "platform/stores/ImageHeader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace velora::platform::stores {

namespace {

std::uint32_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[at + i];
    return value;
}

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Frame headers (SOF0..SOF15) other than DHT (C4), JPG (C8) and DAC (CC).
bool isFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

void readJpeg(std::span<const std::uint8_t> bytes, ImageHeader& header) {
    // The explicit length keeps the two zero bytes, at which a plain literal would end.
    constexpr std::string_view kExifPrefix("Exif\0\0", 6);
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return;
        std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return;  // end, or the scan: no header follows
        std::size_t length = bigEndian(bytes, at + 2, 2);
        // The length counts its own two bytes, so less than 2 would wrap the subtraction below. A
        // length of 16 at offset 2 gives a 14-byte payload from 6 and the next marker at 20.
        if (length < 2 || at + 2 + length > bytes.size()) return;
        auto payload = bytes.subspan(at + 4, length - 2);
        // Only the first EXIF block is kept, and only when it comes before the frame header, where
        // the walk ends.
        if (marker == 0xE1 && header.exif.empty() && startsWith(payload, kExifPrefix))
            header.exif.assign(payload.begin(), payload.end());
        if (isFrameHeader(marker) && payload.size() >= 5) {
            // Byte 0 is the sample precision; height comes before width. Payload 08 0B B8 0F A0
            // gives height 3000, width 4000.
            header.height = bigEndian(payload, 1, 2);
            header.width = bigEndian(payload, 3, 2);
            return;
        }
        at += 2 + length;
    }
}

}  // namespace

ImageHeader ImageHeader::read(std::span<const std::uint8_t> head) {
    ImageHeader header;
    if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        header.format = Format::Jpeg;
        readJpeg(head, header);
    } else if (startsWith(head, "\x89PNG\r\n\x1A\n")) {
        header.format = Format::Png;
        // IHDR's type follows the 8-byte signature and a 4-byte length, hence offset 12.
        if (head.size() >= 24 && std::memcmp(head.data() + 12, "IHDR", 4) == 0) {
            header.width = bigEndian(head, 16, 4);
            header.height = bigEndian(head, 20, 4);
        }
    } else if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a")) {
        header.format = Format::Gif;
        if (head.size() >= 10) {
            // GIF stores sizes low byte first: 40 01 is 320.
            header.width = head[6] | (head[7] << 8);
            header.height = head[8] | (head[9] << 8);
        }
    }
    return header;
}

ImageHeader ImageHeader::readFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    Bytes head(kHeadSize);
    std::size_t filled = 0;
    // A read may return less than asked, so it repeats until the buffer is full, the file ends or
    // an error stops it.
    while (filled < head.size()) {
        ssize_t got = ::read(fd, head.data() + filled, head.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return read(std::span<const std::uint8_t>(head.data(), filled));
}

}  // namespace velora::platform::stores
