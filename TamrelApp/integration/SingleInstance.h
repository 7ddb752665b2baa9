#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace tamrel {

// One Tamrel per user and data folder. The first launch holds a lock on `tamrel.lock` in the data
// folder for its whole run, so two processes never write one index and one journal, and listens
// on a local socket whose name it keeps in that lock file: a name of its own, which only the
// folder's owner can read, whatever path or environment reached the folder. A later launch finds
// the lock taken, asks the running Tamrel through that socket to show its window, and ends once
// it answers. A Tamrel that does not answer at once (frozen, or quitting: it no longer answers)
// leaves the later launch to show its own window, which says so, while it keeps its request
// pending and tries the lock: it ends once the running Tamrel answers, or takes the lock as soon
// as that Tamrel has gone, and runs as the first.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // How a later launch's first request ended.
    enum class HandOver {
        shown,       // the running Tamrel answered: this launch ends
        becameFirst, // the running Tamrel had ended and this launch took its lock: it runs
        waiting,     // no answer yet: this launch shows its window and waits (waitForLock)
    };

    struct Timing {
        // How long a later launch waits for the running Tamrel's first answer before it shows its
        // own window; a Tamrel whose event loop runs answers within moments.
        int answerMilliseconds = 1'000;
        // How often a waiting launch tries the lock, and asks again when its request was refused
        // or its connection closed.
        int retryMilliseconds = 100;
    };

    // Where tests step in while the lock is taken.
    struct Hooks {
        // After the lock file is opened, just before each try to lock it.
        std::function<void()> beforeLock;
    };

    // Takes the lock of `dataDirectory` (made when missing), or learns that another Tamrel holds
    // it; the lock is held only on the file the lock's path names once it is taken. Whatever
    // stands there and is not a plain file (a folder, a link, a pipe) is kept aside as a damaged
    // file is, and the lock taken on a new one; so is a lock file with a second name once this
    // launch holds it, never while another Tamrel does.
    explicit SingleInstance(const QString& dataDirectory, QObject* parent = nullptr);
    SingleInstance(const QString& dataDirectory, Timing timing, Hooks hooks = {},
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // Whether this launch holds the lock and runs.
    bool isFirst() const { return first_; }
    // Whether another Tamrel holds the lock: this launch hands over, or waits for it.
    bool isHeldElsewhere() const { return !first_ && lockFile_ >= 0; }
    // Why this launch may not use the data folder (one sentence), while it may not: no lock can be
    // had there at all, or another Tamrel holds it and did not answer (said once the first
    // request went unanswered). The library is not opened for writing meanwhile.
    const std::optional<QString>& refusal() const { return refusal_; }

    // For a later launch: asks the running Tamrel to show its window, raised with the launcher's
    // `activationToken`, and waits up to the answer time for its answer, or for its lock should it
    // end meanwhile.
    HandOver handOver(const QByteArray& activationToken);

    // For a launch whose hand-over is waiting, from the event loop: keeps a request to show the
    // running Tamrel's window pending (asking again whenever its connection ends) and tries the
    // lock every retry interval, until `shownElsewhere` (this launch then ends) or `lockTaken`
    // (this launch listens as the first does and may use the data folder). Both are emitted from
    // the event loop, never from this call.
    void waitForLock(const QByteArray& activationToken);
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
    // For a waiting launch: the running Tamrel answered and showed its window.
    void shownElsewhere();
    // For a waiting launch: the running Tamrel has gone and this launch holds the lock now.
    void lockTaken();

private:
    void takeLock();
    // One try for the lock on the file the lock's path names: true once this launch holds it.
    // False while another Tamrel holds it (its file stays open, to ask it and to try again), or
    // when no lock can be had (the refusal says why; the next try opens the path anew).
    bool lockAtPath();
    // Opens the plain file at the lock's path, made when missing; false with the refusal when
    // none can be opened.
    bool openAtPath();
    void closeLockFile();
    void becomeFirst();
    void listen();
    std::optional<QByteArray> socketName() const;
    // One round of the wait: the lock if it is free, else a request where none is pending.
    void retryWaiting();
    void askWhileWaiting();

    QString dataDirectory_;
    std::string lockPath_;
    Timing timing_;
    Hooks hooks_;
    int lockFile_ = -1;
    bool first_ = false;
    std::optional<QString> refusal_;
    QLocalServer* server_ = nullptr;
    QByteArray activationToken_;
    QTimer* retry_ = nullptr;
    QPointer<QLocalSocket> asker_; // the pending request of a waiting launch
};

} // namespace tamrel
