/*
 * Builds the library screen's wording from values passed in, keeping no state. Counts go through
 * DisplayFormat with the caller's locale, while the words themselves are fixed English. The text
 * from totalItems is meant to be passed on to countSummary and showing, which embed it unchanged.
 */
#include "screens/library/LibraryTexts.h"

#include "kit/DisplayFormat.h"

#include <QFileInfo>

namespace tamrel::librarytexts {

namespace {

QString capitalisedKind(FileKind kind) {
    return QString::fromStdString(tamrel::title(kind));
}

} // namespace

QString title(bool searching, const QString& preset, std::optional<FileKind> kind) {
    if (searching)
        return QStringLiteral("Search results");
    if (preset == u"recent")
        return QStringLiteral("Recently modified");
    if (preset == u"large")
        return QStringLiteral("Large files");
    if (preset == u"screenshots")
        return QStringLiteral("Screenshots");
    // The prefix "folder:" is 7 characters long. "folder:/a/b/" becomes "/a/b" and shows "b"; the
    // trailing slash must go first because fileName() is empty for a path ending in one.
    // "folder:/" keeps its only slash, has no file name and shows "/".
    if (preset.startsWith(u"folder:")) {
        QString folder = preset.mid(7);
        while (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        const QString name = QFileInfo(folder).fileName();
        return name.isEmpty() ? folder : name;
    }
    // A preset matched by none of the tests above also ends up here, so the kind decides.
    if (!kind)
        return QStringLiteral("All files");
    switch (*kind) {
    case FileKind::image:
        return QStringLiteral("Images");
    case FileKind::video:
        return QStringLiteral("Videos");
    case FileKind::audio:
        return QStringLiteral("Music");
    case FileKind::document:
        return QStringLiteral("Documents");
    case FileKind::archive:
        return QStringLiteral("Archives");
    case FileKind::application:
        return QStringLiteral("Apps");
    // Kinds without a plural of their own, such as folder and other, use their general title.
    default:
        return capitalisedKind(*kind);
    }
}

QString totalItems(qsizetype count, bool searching, bool hasMoreResults, const QLocale& locale) {
    // The plural is fixed here, so a count of 1 reads "1+ matches".
    if (searching && hasMoreResults)
        return DisplayFormat::integer(count, locale) + QStringLiteral("+ matches");
    if (searching)
        return DisplayFormat::countOf(count, QStringLiteral("match"), QStringLiteral("matches"),
                                      locale);
    return DisplayFormat::countOf(count, QStringLiteral("item"), QStringLiteral("items"), locale);
}

QString countSummary(const QString& totalItems, bool searching, bool hasMoreResults,
                     const QString& formattedBytes) {
    // While more results wait, the size is left out and formattedBytes is ignored.
    if (searching && hasMoreResults)
        return totalItems;
    return totalItems + QStringLiteral(" · ") + formattedBytes;
}

QString showing(qsizetype limit, qsizetype count, const QString& totalItems,
                const QLocale& locale) {
    // The smaller number is shown: limit 200 with 50 files reads "Showing 50 of" and then the
    // total.
    return QStringLiteral("Showing ") + DisplayFormat::integer(qMin(limit, count), locale) +
           QStringLiteral(" of ") + totalItems;
}

QString folderFooter(qsizetype limit, qsizetype count, bool partialSearch, const QLocale& locale) {
    QString text = QStringLiteral("Showing ") + DisplayFormat::integer(qMin(limit, count), locale) +
                   QStringLiteral(" of ") + DisplayFormat::integer(count, locale);
    if (partialSearch)
        text += QStringLiteral(" loaded");
    return text;
}

QString kindMenuLabel(std::optional<FileKind> kind) {
    return kind ? capitalisedKind(*kind) : QStringLiteral("All kinds");
}

QString hint(const std::optional<QString>& copyTextMessage, bool selectingFiles) {
    // Presence alone counts, so even an empty message replaces the hint.
    if (copyTextMessage)
        return *copyTextMessage;
    return selectingFiles ? QStringLiteral("Click each file you want to select")
                          : QStringLiteral("Use Select files to pick more than one");
}

// An empty name gives false; a line break counts as content, since just spaces and tabs are
// skipped.
bool canSaveSearch(const QString& name) {
    for (const QChar character : name)
        if (character != u' ' && character != u'\t')
            return true;
    return false;
}

QString searchSaved(const QString& name) {
    return QStringLiteral("Search saved as \u201c") + name + QStringLiteral("\u201d");
}

} // namespace tamrel::librarytexts
