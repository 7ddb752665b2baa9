#pragma once

#include "index/LibraryList.h"
#include "scaffold/Debounce.h"
#include "scaffold/KeyedTask.h"
#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"
#include "screens/connections/ConnectionsPresentation.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tamrel {

// A file linked to the focus and why.
struct ConnectionRow {
    LibraryRecord file;
    QString reason;

    bool operator==(const ConnectionRow&) const = default;
};

// The links shown under the focus card, identified by the linked file's path.
class ConnectionRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the connections screen.")

public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        NameRole,
        SizeRole,
        ModifiedAtRole,
        SymbolRole,
        ReasonRole,
    };
    Q_ENUM(Role)

    explicit ConnectionRows(QObject* parent = nullptr);
    void update(std::vector<ConnectionRow> rows) { setRows(std::move(rows)); }
    const std::vector<ConnectionRow>& links() const { return rows<ConnectionRow>(); }
};

// The connections screen's state: the focus chosen in the picker (none: the model's selected
// file as the screen opened or was chosen elsewhere, else the library's first file, kept once
// shown), the finder text, and the last presentation derived in the background, keyed by the
// library and project revisions, the focus, the finder text and the screen's resets. The focus
// changes only when the user chooses one: a file selected from the links, a library that changes
// around it (a newer first file) leave it where it is.
class ConnectionsController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString choiceQuery READ choiceQuery WRITE setChoiceQuery NOTIFY choiceQueryChanged)
    Q_PROPERTY(bool hasLibrary READ hasLibrary NOTIFY presentationChanged)
    // No files to connect because the library cannot be read, not because it is empty.
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY presentationChanged)
    Q_PROPERTY(QStringList choiceNames READ choiceNames NOTIFY presentationChanged)
    Q_PROPERTY(int choiceIndex READ choiceIndex NOTIFY presentationChanged)
    Q_PROPERTY(QString limitNote READ limitNote NOTIFY presentationChanged)
    Q_PROPERTY(bool hasFocus READ hasFocus NOTIFY presentationChanged)
    Q_PROPERTY(QString focusName READ focusName NOTIFY presentationChanged)
    Q_PROPERTY(QString focusPath READ focusPath NOTIFY presentationChanged)
    Q_PROPERTY(QString linksText READ linksText NOTIFY presentationChanged)
    Q_PROPERTY(tamrel::ConnectionRows* related READ related CONSTANT)
    // Why the latest presentation could not be made; empty while none failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY presentationChanged)

public:
    static constexpr double kTypingPause = 0.15;

    explicit ConnectionsController(QObject* parent = nullptr);

    QString choiceQuery() const { return choiceQuery_; }
    void setChoiceQuery(const QString& query);
    bool hasLibrary() const { return hasLibrary_; }
    bool unavailable() const { return !hasLibrary_ && libraryUnavailable(); }
    // "Choose a file", then the names of the choices.
    QStringList choiceNames() const;
    // The picker's entry of the focus file shown, chosen or followed: 0 ("Choose a file") while
    // none shows.
    int choiceIndex() const;
    QString limitNote() const { return choiceLimitNote(presentation_.matchingChoiceCount); }
    bool hasFocus() const { return presentation_.focus.has_value(); }
    QString focusName() const;
    QString focusPath() const;
    QString linksText() const {
        return visibleLinksText(static_cast<std::int64_t>(presentation_.related.size()));
    }
    ConnectionRows* related() { return &related_; }
    QString errorText() const { return errorText_; }
    const ConnectionsPresentation& presentation() const { return presentation_; }
    // The key of the latest derivation, for tests: none before the first.
    const std::optional<ConnectionsPresentationKey>& derivationKey() const { return lastKey_; }

    // The picker: entry 0 is "Choose a file" (follow the selected file), the others the choices.
    Q_INVOKABLE void chooseFocus(int index);
    // A click on a linked file (or Space on it): the file becomes the model's selected file and
    // the whole selection, and the focus stays, so the links stay under the pointer and the
    // keyboard.
    Q_INVOKABLE void selectLink(const QString& path);

signals:
    void choiceQueryChanged();
    void presentationChanged();

protected:
    // Makes the presentation on a worker; tests put a failing one in its place.
    using Presenting = std::function<ConnectionsPresentation(
        const LibraryList&, const std::vector<ProjectSpace>&, const std::optional<std::string>&,
        const QString&, std::stop_token)>;
    Presenting presenting_ = [](const LibraryList& files, const std::vector<ProjectSpace>& spaces,
                                const std::optional<std::string>& focus, const QString& query,
                                std::stop_token stop) {
        return makeConnections(files, spaces, focus, query, stop);
    };

private:
    void modelSet(AppModel* model) override;
    void derive();
    void readFolders();
    void dropTrashed(const std::set<std::string>& paths);
    void followSelection();
    void show(SharedLibrary files, ConnectionsPresentation presentation);
    void fail(std::exception_ptr error);
    std::optional<std::string> focusKey() const;

    std::optional<std::string> focus_;
    // The focus while none is chosen: the selected file, else the focus last shown.
    std::optional<std::string> followed_;
    // Set while a linked file is being selected, which the focus does not follow.
    bool selectingLink_ = false;
    QString choiceQuery_;
    SharedLibrary files_;
    ConnectionsPresentation presentation_;
    std::vector<std::string> choicePaths_;
    QStringList choiceNames_;
    bool hasLibrary_ = false;
    QString errorText_;
    std::vector<std::string> folders_;
    std::uint64_t resets_ = 0;
    std::optional<ConnectionsPresentationKey> lastKey_;
    ConnectionRows related_;
    std::unique_ptr<KeyedTask<ConnectionsPresentationKey, ConnectionsPresentation>> task_;
    std::unique_ptr<Debounce> typing_;
};

} // namespace tamrel
