#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;

namespace tamrel {

// One Tamrel per user and data folder. The first launch holds a lock on `tamrel.lock` in the data
// folder for its whole run, so two processes never write one index and one journal, and listens
// on a local socket whose name it keeps in that lock file: a name of its own, which only the
// folder's owner can read, whatever path or environment reached the folder. A later launch finds
// the lock taken, asks the running Tamrel through that socket to show its window, and ends once
// it answers. A Tamrel that is quitting no longer answers; the later launch then waits for its
// lock and runs as the first.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // How a later launch ended its hand-over.
    enum class HandOver {
        shown,       // the running Tamrel answered: this launch ends
        becameFirst, // the running Tamrel ended and this launch took its lock: it runs
        noLock,      // the lock stayed taken by a Tamrel that does not answer
    };

    struct Timing {
        // How long a running Tamrel may take to answer one request (it may be starting).
        int answerMilliseconds = 5'000;
        // How long a later launch waits, in all, for an answer or for the lock.
        int deadlineMilliseconds = 30'000;
    };

    // Takes the lock of `dataDirectory` (made when missing), or learns that another Tamrel holds
    // it. Whatever stands at the lock's path and is not a plain file (a folder, a link, a pipe) is
    // kept aside as a damaged file is, and the lock taken on a new one.
    explicit SingleInstance(const QString& dataDirectory, QObject* parent = nullptr);
    SingleInstance(const QString& dataDirectory, Timing timing, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Whether this launch holds the lock and runs.
    bool isFirst() const { return first_; }
    // Whether another Tamrel holds the lock: this launch hands over.
    bool isHeldElsewhere() const { return !first_ && !refusal_; }
    // Why this launch could take no lock (one sentence), when it could not: it then opens no
    // library for writing.
    const std::optional<QString>& refusal() const { return refusal_; }

    // For a later launch: asks the running Tamrel to show its window, raised with the launcher's
    // `activationToken`. A Tamrel that does not answer (quitting, or not yet listening) is asked
    // again until the deadline, and this launch takes the lock as soon as it is free. `waiting` is
    // called once, when the first request went unanswered.
    HandOver handOver(const QByteArray& activationToken, const std::function<void()>& waiting = {});

    // Stops answering later launches; the lock stays held until this object goes. Called when the
    // event loop ends, so a launch during the teardown waits for the lock instead of handing its
    // request to a Tamrel that is going.
    void stopListening();

    // The token a launcher hands a new process so its window may take the focus
    // (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11), when it is one that can be
    // passed on.
    static QByteArray launcherActivationToken();

signals:
    // A later launch asked for the window, with its launcher's token (possibly empty).
    void showRequested(const QByteArray& activationToken);

private:
    void takeLock();
    bool tryLock();
    void listen();
    std::optional<QByteArray> socketName() const;

    QString dataDirectory_;
    Timing timing_;
    int lockFile_ = -1;
    bool first_ = false;
    std::optional<QString> refusal_;
    QLocalServer* server_ = nullptr;
};

} // namespace tamrel
