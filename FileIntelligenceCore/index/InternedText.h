#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace tamrel {

// A text that repeats across many records (a connected folder's path, an extraction status),
// stored once for the whole process and shared by pointer. Interned texts live until the process
// ends, so only texts drawn from a small set belong here.
class InternedText {
public:
    InternedText() : text_(&emptyText()) {}
    InternedText(std::string_view text) : text_(&intern(text)) {} // NOLINT: implicit on purpose
    InternedText(const std::string& text) : text_(&intern(text)) {}
    InternedText(const char* text) : text_(&intern(text)) {}

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; } // NOLINT: reads like a string
    bool empty() const { return text_->empty(); }
    std::size_t size() const { return text_->size(); }
    const char* c_str() const { return text_->c_str(); }

    // Equal texts share one pointer.
    friend bool operator==(const InternedText& a, const InternedText& b) {
        return a.text_ == b.text_;
    }
    friend bool operator==(const InternedText& a, std::string_view b) { return *a.text_ == b; }
    friend bool operator==(const InternedText& a, const std::string& b) { return *a.text_ == b; }
    friend bool operator==(const InternedText& a, const char* b) { return *a.text_ == b; }
    friend std::ostream& operator<<(std::ostream& out, const InternedText& text) {
        return out << *text.text_;
    }

private:
    static const std::string& emptyText();
    static const std::string& intern(std::string_view text);

    const std::string* text_;
};

} // namespace tamrel

template <> struct std::hash<tamrel::InternedText> {
    std::size_t operator()(const tamrel::InternedText& text) const noexcept {
        return std::hash<const void*>()(&text.str());
    }
};
