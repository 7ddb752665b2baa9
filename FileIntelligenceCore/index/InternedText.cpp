#include "index/InternedText.h"

#include <mutex>
#include <unordered_set>

namespace tamrel {

namespace {

struct Pool {
    std::mutex mutex;
    std::unordered_set<std::string> texts; // nodes never move, so pointers to them stay valid
};

Pool& pool() {
    static Pool* instance = new Pool; // never destroyed: records may outlive static teardown
    return *instance;
}

} // namespace

const std::string& InternedText::emptyText() {
    static const std::string& text = intern({});
    return text;
}

const std::string& InternedText::intern(std::string_view text) {
    Pool& shared = pool();
    std::lock_guard lock(shared.mutex);
    return *shared.texts.emplace(text).first;
}

} // namespace tamrel
