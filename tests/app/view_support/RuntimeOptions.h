#pragma once

#include "integration/HotKeyBackend.h"
#include "integration/SystemColorScheme.h"
#include "support/ModelHarness.h"
#include "window/TamrelRuntime.h"

#include <functional>
#include <memory>

namespace tamrel::test {

// System-wide keys that are there or not, and that take the key or refuse it.
class ScriptedHotKeyBackend final : public HotKeyBackend {
public:
    ScriptedHotKeyBackend(bool available, bool grants) : available_(available), grants_(grants) {}
    bool isAvailable() const override { return available_; }
    bool installHandler(std::function<void()>) override { return available_; }
    void removeHandler() override {}
    void registerKey(std::uint16_t, Answer answer) override {
        answer(grants_ ? Outcome::registered : Outcome::refused, {});
    }
    void unregisterKey() override {}

private:
    bool available_;
    bool grants_;
};

// The whole application over the harness's home: it scans only when the test says so, in a fixed
// colour scheme, on a desktop with neither system-wide keys nor a tray unless the test gives them.
inline TamrelRuntime::Options runtimeOptions(ModelHarness& h,
                                             ColorScheme scheme = ColorScheme::light) {
    TamrelRuntime::Options options;
    options.model.dataDirectory = h.dataDirectory;
    options.model.automaticallyScan = false;
    options.platform = h.platform();
    options.colorScheme = std::make_unique<FixedColorScheme>(scheme);
    options.hotKeyBackend = std::make_unique<ScriptedHotKeyBackend>(false, false);
    options.trayAvailable = [] { return false; };
    return options;
}

} // namespace tamrel::test
