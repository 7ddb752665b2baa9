#include "index/DownloadOrigin.h"

#include "common/Unicode.h"

#include <array>
#include <string_view>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tamrel {

namespace {

struct Service {
    std::string_view id;
    std::string_view name;
    std::string_view symbol;
    std::vector<std::string_view> hosts;
};

// The known services in matching order: the first row with a matching host wins. Each row lists
// the service's main web domains and the domains it delivers files from.
const std::vector<Service>& services() {
    static const std::vector<Service> table = {
        {"gmail", "Gmail", "envelope", {"mail.google.com", "gmail.com"}},
        {"slack",
         "Slack",
         "bubble.left.and.bubble.right",
         {"slack.com", "slack-edge.com", "slack-files.com"}},
        {"chatgpt",
         "ChatGPT",
         "sparkles",
         {"chatgpt.com", "chat.openai.com", "oaiusercontent.com"}},
        {"drive",
         "Google Drive",
         "externaldrive",
         {"drive.google.com", "docs.google.com", "drive.usercontent.google.com"}},
        {"canva", "Canva", "paintpalette", {"canva.com"}},
        {"claude",
         "Claude",
         "sun.max",
         {"claude.ai", "claude.com", "anthropic.com", "claudeusercontent.com", "claude.site"}},
        {"instagram", "Instagram", "camera", {"instagram.com", "cdninstagram.com"}},
        {"figma", "Figma", "square.on.square", {"figma.com"}},
        {"github",
         "GitHub",
         "chevron.left.forwardslash.chevron.right",
         {"github.com", "githubusercontent.com"}},
        {"notion", "Notion", "doc.text", {"notion.so", "notion.site"}},
        {"dropbox", "Dropbox", "shippingbox", {"dropbox.com", "dropboxusercontent.com"}},
        {"x", "X", "bubble.left", {"x.com", "twitter.com", "twimg.com"}},
        {"whatsapp", "WhatsApp", "message", {"whatsapp.com", "whatsapp.net"}},
        {"pinterest", "Pinterest", "pin", {"pinterest.com", "pinimg.com"}},
    };
    return table;
}

bool isSchemeCharacter(char c, bool first) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Characters that can never stand unescaped in an address.
bool isForbidden(unsigned char c) {
    return c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
           c == '`' || c == '{' || c == '|' || c == '}';
}

struct ParsedAddress {
    std::string scheme; // lower case
    std::string host;   // as written; empty when the address has none
};

// Splits an absolute address into its scheme and host; nothing when the text is not an address.
std::optional<ParsedAddress> parseAddress(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeCharacter(text[i], i == 0))
            return std::nullopt;
    ParsedAddress parsed;
    parsed.scheme = unicode::lowercased(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//")
        return parsed; // no authority, so no host
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Characters that need escaping are tolerated in the path, query and fragment, as address
    // parsers that escape them on the fly do, but never in the host part.
    for (unsigned char c : authority)
        if (isForbidden(c))
            return std::nullopt;
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            port = after.substr(1);
        }
    } else if (auto portColon = authority.find(':'); portColon != std::string_view::npos) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    for (char c : port)
        if (c < '0' || c > '9')
            return std::nullopt;
    parsed.host = std::string(host);
    return parsed;
}

// A host that draws differently from what it holds: control and format characters, bidi
// controls, characters that are never drawn, line breaks, or bytes that are not UTF-8. Such a host
// could pass for another ("git\u200Bhub.com" for GitHub, a right-to-left override that turns
// "moc.elgoog" around), so it names no origin.
bool hidesCharacters(std::string_view host) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(host.data());
    const auto length = static_cast<std::int32_t>(host.size());
    for (std::int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0)
            return true;
        if (c < 0x80)
            continue; // ASCII controls and spaces never reach the host
        if (unicode::isHiddenCodePoint(static_cast<char32_t>(c)) ||
            u_charType(c) == U_SPACE_SEPARATOR)
            return true;
    }
    return false;
}

bool hostMatches(std::string_view host, std::string_view listed) {
    if (host == listed)
        return true;
    return host.size() > listed.size() && host.ends_with(listed) &&
           host[host.size() - listed.size() - 1] == '.';
}

} // namespace

std::optional<DownloadOrigin> DownloadOrigin::from(const std::optional<std::string>& address) {
    if (!address)
        return std::nullopt;
    auto parsed = parseAddress(*address);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https"))
        return std::nullopt;
    if (hidesCharacters(parsed->host))
        return std::nullopt;
    std::string host = unicode::lowercased(parsed->host);
    if (host.empty())
        return std::nullopt;
    if (host.starts_with("www."))
        host.erase(0, 4);
    for (const auto& service : services())
        for (const auto& listed : service.hosts)
            if (hostMatches(host, listed))
                return DownloadOrigin{std::string(service.id), std::string(service.name),
                                      std::string(service.symbol)};
    return DownloadOrigin{host, host, "globe"};
}

std::optional<std::string> DownloadOrigin::preferredURL(const std::vector<std::string>& entries) {
    std::optional<std::string> firstValid;
    for (const auto& entry : entries) {
        auto origin = from(entry);
        if (!origin)
            continue;
        if (isKnownServiceId(origin->id))
            return entry;
        if (!firstValid)
            firstValid = entry;
    }
    return firstValid;
}

bool DownloadOrigin::isKnownServiceId(const std::string& id) {
    for (const auto& service : services())
        if (service.id == id)
            return true;
    return false;
}

} // namespace tamrel
