#include "integration/QuickSearchShortcut.h"

#include <QtGlobal>
#include <utility>

namespace tamrel {

QuickSearchShortcut::QuickSearchShortcut(std::unique_ptr<HotKeyBackend> backend, QObject* parent)
    : QObject(parent), hotKey_(std::move(backend)) {}

bool QuickSearchShortcut::configure(const QString& choice) {
    if (!isAvailable() && !std::exchange(unavailableLogged_, true))
        qInfo("%s", kUnavailableText);
    const bool wasRegistered = isRegistered();
    const bool succeeded = hotKey_.registerChoice(choice, [this] { emit triggered(); });
    // Without X11 there is nothing to be "in use": the settings say the hot key is unavailable.
    const bool alert =
        !succeeded && isAvailable() && (!lastChoice_ || *lastChoice_ != choice || lastSucceeded_);
    lastChoice_ = choice;
    lastSucceeded_ = succeeded;
    if (wasRegistered != isRegistered())
        emit registeredChanged();
    if (alert)
        emit failed(QString::fromUtf8(kInUseText));
    return succeeded;
}

} // namespace tamrel

#include "moc_QuickSearchShortcut.cpp"
