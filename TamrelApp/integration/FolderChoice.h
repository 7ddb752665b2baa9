/*
 * Delivers the outcome of a folder chooser through a stored callback: a one-element list for a
 * folder, nullopt for anything else. Accepting, cancelling and destruction all end in finish, and
 * the first to get there consumes the callback.
 */
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// Carries one folder chooser's answer back to whoever asked, exactly once.
class FolderChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the folder picker.")

public:
    using Completion = std::function<void(std::optional<std::vector<std::string>>)>;

    explicit FolderChoice(Completion completion, QObject* parent = nullptr)
        : QObject(parent), completion_(std::move(completion)) {}
    // A chooser destroyed without an answer reports a cancellation, so the asker is not left
    // waiting.
    ~FolderChoice() override { cancel(); }

    Q_INVOKABLE void accept(const QUrl& folder) {
        if (folder.isLocalFile())
            finish(std::vector<std::string>{folder.toLocalFile().toStdString()});
        else
            finish(std::nullopt);
    }
    // A folder path as the chooser shows it.
    Q_INVOKABLE void acceptFolder(const QString& path) {
        if (path.startsWith(u'/'))
            finish(std::vector<std::string>{path.toStdString()});
        else
            finish(std::nullopt);
    }
    Q_INVOKABLE void cancel() { finish(std::nullopt); }

private:
    void finish(std::optional<std::vector<std::string>> folders) {
        // The callback moves to a local first, so a nested accept or cancel finds the member
        // empty.
        if (auto done = std::exchange(completion_, nullptr))
            done(std::move(folders));
    }

    Completion completion_;
};

} // namespace tamrel
