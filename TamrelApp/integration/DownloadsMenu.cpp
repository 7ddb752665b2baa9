/*
 * Turns the model's newest downloads into rows for the tray menu and carries out the menu's
 * commands. Model signals drive it: a new list rebuilds the rows, while pause and shortcut changes
 * are passed on as notifications. File commands check the path again at the moment of the click,
 * against the current list and folder roots, and either set an error or hide the menu and call the
 * host's callback. Callbacks may be empty, in which case the command does nothing beyond hiding.
 */
#include "integration/DownloadsMenu.h"

#include "integration/GlobalHotKey.h"
#include "integration/QuickSearchShortcut.h"
#include "model/AppDownloads.h"
#include "model/AppModel.h"
#include "model/AvailableFolders.h"

#include <QDateTime>
#include <QDrag>
#include <QLocale>
#include <QMimeData>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <sys/stat.h>

namespace tamrel {

DownloadsMenu::DownloadsMenu(AppModel& model, Actions actions, QObject* parent)
    : QObject(parent), model_(model), actions_(std::move(actions)) {
    AppDownloads* source = model_.downloads();
    connect(source, &AppDownloads::latestChanged, this, &DownloadsMenu::readLatest);
    connect(model_.folders(), &AppFolders::isPausedChanged, this, &DownloadsMenu::isPausedChanged);
    connect(model_.settings(), &AppSettings::shortcutChoiceChanged, this,
            &DownloadsMenu::hotKeyHintChanged);
    // Connected first, then asked to follow, so no update is missed. The direct read afterwards
    // shows a list the model may already hold.
    source->followLatest(kListed);
    readLatest();
}

bool DownloadsMenu::isLoading() const {
    return model_.downloads()->isLoadingLatest();
}

bool DownloadsMenu::isPaused() const {
    return model_.folders()->isPaused();
}

QString DownloadsMenu::hotKeyHint() const {
    // Three cases in order: a hot key that failed to register gives no hint, a registered one
    // gives the trigger it reports, and a missing one, or one with no trigger text, falls back to
    // the stored choice.
    if (hotKey_ && !hotKey_->isRegistered())
        return {};
    if (hotKey_ && !hotKey_->trigger().isEmpty())
        return hotKey_->trigger();
    return hotKeyHintFor(model_.settings()->shortcutChoice());
}

void DownloadsMenu::setHotKey(QuickSearchShortcut* hotKey) {
    // Drops the old key's connections, or its changes would keep refreshing a hint that no longer
    // depends on it.
    if (hotKey_)
        disconnect(hotKey_, nullptr, this, nullptr);
    hotKey_ = hotKey;
    if (hotKey_)
        connect(hotKey_, &QuickSearchShortcut::registeredChanged, this,
                &DownloadsMenu::hotKeyHintChanged);
    // Announced even when the key is null, because the hint then comes from the stored choice.
    emit hotKeyHintChanged();
}

QString DownloadsMenu::hotKeyHintFor(const QString& choice) {
    // What the hot key registers for the choice, never another key.
    return GlobalHotKey::hintFor(choice);
}

QString DownloadsMenu::ageText(bool downloaded, double date, double now) {
    const QString verb = downloaded ? QStringLiteral("Added ") : QStringLiteral("Created ");
    // A date in the future, from a skewed clock for example, counts as zero seconds and reads
    // "just now".
    const double elapsed = std::max(0.0, now - date);
    const auto count = [](double value, const char* one, const char* many) {
        // Cuts off the fraction, so 119 seconds, or 1.98 minutes, reads "1 minute ago" and 120
        // seconds "2 minutes ago".
        const auto whole = static_cast<qint64>(value);
        return QStringLiteral("%1 %2 ago")
            .arg(whole)
            .arg(QString::fromLatin1(whole == 1 ? one : many));
    };
    if (elapsed < 60)
        return verb + QStringLiteral("just now");
    if (elapsed < 3600)
        return verb + count(elapsed / 60, "minute", "minutes");
    if (elapsed < 86400)
        return verb + count(elapsed / 3600, "hour", "hours");
    if (elapsed < 7 * 86400)
        return verb + count(elapsed / 86400, "day", "days");
    // Weeks run from 7 days up to just under 35, so 34 days reads "4 weeks ago"; from 35 days on
    // the date itself is shown in the locale's short form.
    if (elapsed < 35 * 86400)
        return verb + count(elapsed / (7 * 86400), "week", "weeks");
    // Dates are seconds since the epoch, while Qt wants milliseconds.
    return verb + QLocale().toString(
                      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date * 1000)).date(),
                      QLocale::ShortFormat);
}

void DownloadsMenu::readLatest() {
    const AppDownloads::Latest& latest = model_.downloads()->latest();
    // One clock reading serves all rows. The age texts are fixed here and do not advance until the
    // list is read again.
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    QVariantList rows;
    // There is no library before the first selection arrives; the rows are then empty.
    if (latest.library) {
        for (const std::uint32_t index : latest.files) {
            // The entries are positions in this very library, so both must come from the same
            // snapshot.
            const LibraryRecord& record = (*latest.library)[index];
            const auto& downloaded = record.downloadedAt();
            // The age uses the download date when one is known, otherwise the creation date, and
            // the verb changes to match.
            rows.append(QVariantMap{
                {QStringLiteral("path"), QString::fromStdString(record.path)},
                {QStringLiteral("name"), QString::fromStdString(record.name)},
                {QStringLiteral("symbol"), QString::fromUtf8(symbol(record.kind))},
                {QStringLiteral("modifiedAt"), record.modifiedAt},
                {QStringLiteral("byteCount"), static_cast<double>(record.size)},
                {QStringLiteral("ageText"),
                 ageText(downloaded.has_value(), downloaded ? *downloaded : record.createdAt, now)},
            });
        }
    }
    downloads_ = std::move(rows);
    // A reload starts without an old refusal.
    setActionError(QString());
    emit downloadsChanged();
}

bool DownloadsMenu::isAuthorized(const QString& path) const {
    const AppDownloads::Latest& latest = model_.downloads()->latest();
    // Nothing is allowed while no library is loaded.
    if (!latest.library)
        return false;
    const std::string wanted = path.toStdString();
    // Built from the roots as they are now, so a folder that went away after the rows were made is
    // refused.
    const AvailableFolders available(model_.folders()->roots());
    // The path comes from QML, so it has to equal a listed record exactly; an unlisted path is
    // refused even when it lies inside a connected folder.
    for (const std::uint32_t index : latest.files) {
        const LibraryRecord& record = (*latest.library)[index];
        if (record.path == wanted)
            return available.admits(record);
    }
    return false;
}

void DownloadsMenu::setActionError(const QString& message) {
    if (message == actionError_)
        return;
    actionError_ = message;
    emit actionErrorChanged();
}

void DownloadsMenu::run(const std::function<void()>& action) {
    // Hides first, so the menu is out of the way before the action opens another window.
    if (actions_.hide)
        actions_.hide();
    if (action)
        action();
}

void DownloadsMenu::open(const QString& path) {
    // A refusal returns before run, which keeps the menu open with the message visible.
    if (!isAuthorized(path)) {
        setActionError(QString::fromUtf8(kReconnectText));
        return;
    }
    setActionError(QString());
    run([this, path] {
        if (actions_.open)
            actions_.open(path);
    });
}

void DownloadsMenu::reveal(const QString& path) {
    if (!isAuthorized(path)) {
        setActionError(QString::fromUtf8(kReconnectText));
        return;
    }
    setActionError(QString());
    run([this, path] {
        if (actions_.reveal)
            actions_.reveal(path);
    });
}

bool DownloadsMenu::mayDrag(const QString& path) {
    // On this computer: the file is there and is no symbolic link.
    struct stat status {};
    // Named so that the bytes stay alive while lstat reads them.
    const QByteArray local = path.toUtf8();
    // lstat looks at the entry itself; stat would follow a link and never show that it is one.
    const bool onComputer = ::lstat(local.constData(), &status) == 0 && !S_ISLNK(status.st_mode);
    if (!isAuthorized(path) || !onComputer) {
        setActionError(QString::fromUtf8(kUnavailableText));
        return false;
    }
    setActionError(QString());
    return true;
}

QMimeData* DownloadsMenu::dragData(const QString& path) {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

void DownloadsMenu::drag(const QString& path, QQuickItem* source) {
    if (!source || !mayDrag(path))
        return;
    auto* drag = new QDrag(source);
    drag->setMimeData(dragData(path));
    // Runs until the drop or a cancel. Only copying is offered, so a target is not invited to move
    // the file out of its folder.
    drag->exec(Qt::CopyAction);
}

void DownloadsMenu::openMain() {
    run([this] {
        if (actions_.openMain)
            actions_.openMain(AppSection::overview);
    });
}

void DownloadsMenu::openSettings() {
    run([this] {
        if (actions_.openMain)
            actions_.openMain(AppSection::settings);
    });
}

void DownloadsMenu::quickSearch() {
    run(actions_.quickSearch);
}

void DownloadsMenu::togglePause() {
    // Does not go through run, so the menu stays open; the new state reaches it through
    // isPausedChanged.
    model_.folders()->pauseIndexing();
}

void DownloadsMenu::quit() {
    run(actions_.quit);
}

} // namespace tamrel
