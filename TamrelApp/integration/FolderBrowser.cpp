/*
 * Turns one folder path into the sorted lists a chooser shows and keeps track of which folder
 * counts as chosen. Entering a subfolder, going up and setting a path all end in setFolder, which
 * reads the disk afresh, replaces the lists and drops the mark. A mark changes only the chosen
 * folder, and noteChosenFolder compares that with the last announced value before it signals.
 */
#include "integration/FolderBrowser.h"

#include "common/Paths.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tamrel {

namespace {

QString homeFolder() {
    return QString::fromStdString(paths::homeDirectory());
}

} // namespace

FolderBrowser::FolderBrowser(QObject* parent) : QObject(parent) {
    setFolder(homeFolder());
}

void FolderBrowser::setFolder(const QString& path) {
    QString shown = QString::fromStdString(paths::standardize(path.toStdString()));
    const QFileInfo info(shown);
    if (!info.isAbsolute() || !info.isDir() || !info.isReadable())
        shown = homeFolder();
    QDir dir(shown);
    // Hidden folders stay out, as everywhere in Tamrel's lists.
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), collator);
    QStringList files = dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::Readable);
    std::sort(files.begin(), files.end(), collator);
    // Compared before the members are overwritten. Setting the same folder again still signals
    // when its contents have changed on disk.
    const bool changed = shown != folder_ || names != subfolders_ || files != files_;
    folder_ = shown;
    subfolders_ = names;
    files_ = files;
    if (changed)
        emit folderChanged();
    setMarked(QString());
    // With no mark to clear, setMarked returns early and announces nothing, so the chosen folder
    // is checked here too. Entering the marked folder normally leaves the chosen path as it was,
    // and then no signal goes out.
    noteChosenFolder();
}

QStringList FolderBrowser::trail() const {
    QStringList folders{QStringLiteral("/")};
    QString path;
    for (const QString& part : folder_.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        folders.append(path);
    }
    return folders;
}

void FolderBrowser::setMarked(const QString& name) {
    const QString marked = subfolders_.contains(name) ? name : QString();
    if (marked == marked_)
        return;
    marked_ = marked;
    emit markedChanged();
    noteChosenFolder();
}

QString FolderBrowser::chosenFolder() const {
    if (marked_.isEmpty())
        return folder_;
    return QString::fromStdString(paths::join(folder_.toStdString(), marked_.toStdString()));
}

// The folder chosen follows both the folder shown and the mark: a change of either may leave
// the mark as it was, so the value itself is compared.
void FolderBrowser::noteChosenFolder() {
    const QString chosen = chosenFolder();
    if (chosen == chosen_)
        return;
    chosen_ = chosen;
    emit chosenFolderChanged();
}

int FolderBrowser::moveMark(int step) {
    if (subfolders_.isEmpty())
        return -1;
    const qsizetype at = subfolders_.indexOf(marked_);
    // Of five subfolders, a mark on row 3 moved by 4 is clamped to row 4; without a mark, any step
    // lands on row 0.
    const qsizetype next = at < 0 ? 0 : std::clamp<qsizetype>(at + step, 0, subfolders_.size() - 1);
    setMarked(subfolders_.at(next));
    return static_cast<int>(next);
}

void FolderBrowser::enter(const QString& name) {
    if (subfolders_.contains(name))
        setFolder(QString::fromStdString(paths::join(folder_.toStdString(), name.toStdString())));
}

void FolderBrowser::goUp() {
    if (!atTop())
        setFolder(QString::fromStdString(paths::parent(folder_.toStdString())));
}

} // namespace tamrel
