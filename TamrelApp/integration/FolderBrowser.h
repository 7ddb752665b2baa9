#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// What the folder chooser shows: one folder, its visible subfolders and the folders above it.
// The folder chosen is the one shown, unless the user marked one of its subfolders.
class FolderBrowser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QStringList subfolders READ subfolders NOTIFY folderChanged)
    Q_PROPERTY(QStringList files READ files NOTIFY folderChanged)
    Q_PROPERTY(QStringList trail READ trail NOTIFY folderChanged)
    Q_PROPERTY(bool atTop READ atTop NOTIFY folderChanged)
    Q_PROPERTY(QString marked READ marked WRITE setMarked NOTIFY markedChanged)
    Q_PROPERTY(QString chosenFolder READ chosenFolder NOTIFY chosenFolderChanged)

public:
    explicit FolderBrowser(QObject* parent = nullptr);

    QString folder() const { return folder_; }
    // Shows `path` (standardised); a path that is no readable folder shows the home folder.
    void setFolder(const QString& path);
    QStringList subfolders() const { return subfolders_; }
    // The visible regular files of the shown folder, for choosers that pick files.
    QStringList files() const { return files_; }
    // The folders from the top down to the shown one: "/", "/home", "/home/me".
    QStringList trail() const;
    bool atTop() const { return folder_ == QStringLiteral("/"); }
    QString marked() const { return marked_; }
    // Marks one of the shown subfolders by name; anything else clears the mark.
    void setMarked(const QString& name);
    QString chosenFolder() const;

    // Moves the mark `step` rows (the first row when none is marked) and returns its row, or -1
    // when there are no subfolders.
    Q_INVOKABLE int moveMark(int step);
    Q_INVOKABLE void enter(const QString& name);
    Q_INVOKABLE void goUp();

signals:
    void folderChanged();
    void markedChanged();
    // Whenever the folder chosen changes, by a mark, an entry, Up or a new folder shown.
    void chosenFolderChanged();

private:
    QString folder_;
    QStringList subfolders_;
    QStringList files_;
    QString marked_;
    QString chosen_;
    void noteChosenFolder();
};

} // namespace tamrel
