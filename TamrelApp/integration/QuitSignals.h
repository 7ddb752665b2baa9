#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tamrel {

// Turns SIGTERM (what a session sends at logout), SIGINT and SIGHUP into an orderly quit: the
// handler only writes the signal's number into a pipe, and the event loop reads it and calls
// `quit`, so work under way ends as it does on Quit. One per process; the signals return to their
// defaults when it goes.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Whether the handlers are in place (a pipe could be made).
    bool isInstalled() const { return notifier_ != nullptr; }

private:
    void readSignals();

    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tamrel
