#pragma once

#include <unistd.h>

namespace tamrel::test {

// Permissions bind only ordinary users. When the tests run as the superuser (as CI does), this
// switches the effective user to "nobody" for its lifetime; the saved user id lets it switch back.
// Folders the code under test must enter have to be open to others (0755) meanwhile.
class AsNobody {
public:
    static constexpr uid_t kNobody = 65534;

    AsNobody() {
        if (::geteuid() == 0)
            switched_ = ::seteuid(kNobody) == 0;
    }
    ~AsNobody() { restore(); }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

    // Why a test that needs permissions to bind is skipped when they cannot.
    static constexpr const char* kUnavailable =
        "this machine lacks a user the tests can switch to: running as the superuser, they "
        "could not become \"nobody\"";

    // True when permissions now bind the process.
    bool possible() const { return switched_ || ::geteuid() != 0; }

    // Back to the superuser early (to tidy up or change permissions).
    void restore() {
        if (switched_ && ::seteuid(0) == 0)
            switched_ = false;
    }

private:
    bool switched_ = false;
};

} // namespace tamrel::test
