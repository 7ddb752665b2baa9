#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tamrel {

// One Tamrel per user and data folder. The first launch holds a lock on a file in the data folder
// for its whole run (so two processes never write one index and one journal) and listens on a
// local socket named after the folder; a later launch finds the lock taken, asks the running one
// through the socket to show its window, and ends.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // Takes the lock of `dataDirectory` (made when missing), or learns that another Tamrel holds
    // it. A folder that cannot be made or locked is left to the library's own start-up to report:
    // this launch then runs as the first.
    explicit SingleInstance(const QString& dataDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Whether this launch is the one that runs.
    bool isFirst() const { return first_; }

    // For a later launch: asks the running Tamrel to show its window, waiting a few seconds for
    // it to listen (it may be starting). Returns whether it answered.
    bool handOver() const;

    // The socket's path for `dataDirectory`: in the user's runtime folder, else the data folder.
    static QString socketPath(const QString& dataDirectory);

signals:
    // A later launch asked for the window.
    void showRequested();

private:
    void listen();

    QString dataDirectory_;
    int lockFile_ = -1;
    bool first_ = true;
    QLocalServer* server_ = nullptr;
};

} // namespace tamrel
