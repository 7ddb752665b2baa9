/*
 * Converts bytes to and from padded Base64 through OpenSSL, and creates and normalizes UUID text.
 * The two parsers return nothing for malformed text, whereas newUuid() throws when no random bytes
 * can be had.
 */
#include "common/Encoding.h"

#include <cctype>
#include <cstdio>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace tamrel {

std::string base64Encode(std::string_view bytes) {
    // Every started group of three bytes takes four characters: 4 bytes give 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also writes a terminating zero, which lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                 reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    // EVP_DecodeBlock tolerates white space around the text, so characters outside the alphabet
    // are refused before it runs.
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
            return std::nullopt;
    std::string bytes(3 * (text.size() / 4), '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                 reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock keeps the zero bytes that stand for padding; drop them.
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    // "TQ==" decodes to length 3 with padding 2, which leaves the single byte "M".
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

std::string newUuid() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("The system could not provide random bytes.");
    // The version and variant bits replace random ones: a byte 6 of 0xab becomes 0x4b, and a byte
    // 8 of 0xff becomes 0xbf.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Checks the shape alone: 36 characters, dashes at the four fixed places and hexadecimal digits
// elsewhere. The version and variant digits are not tested.
std::optional<std::string> canonicalUuid(std::string_view text) {
    if (text.size() != 36)
        return std::nullopt;
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash) {
            if (c != '-')
                return std::nullopt;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

} // namespace tamrel
