#pragma once

#include "model/AppSection.h"
#include "scaffold/ScreenController.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

class AppModel;

// The state and actions of the header above every page. It watches the search text, whoever
// changes it: a new non-empty text resets the library filters and moves to the library. It
// watches the section too: a page is shown without the selection it does not apply, and the
// field shows the search text only in the library (SectionChange.h).
class HeaderController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool atHome READ atHome NOTIFY atHomeChanged)
    Q_PROPERTY(QString librarySize READ librarySize NOTIFY librarySizeChanged)
    // Whether the field shows the search text: only where the library applies it.
    Q_PROPERTY(bool showsSearchText READ showsSearchText NOTIFY atHomeChanged)

public:
    explicit HeaderController(QObject* parent = nullptr);

    bool atHome() const;
    bool showsSearchText() const;
    // The indexed files' total size, "Zero KB" for an empty library.
    QString librarySize() const;

    Q_INVOKABLE void returnHome();
    // Return in the search field.
    Q_INVOKABLE void submitSearch();
    // The clear button: the search text only.
    Q_INVOKABLE void clearSearch();
    // Connects the home folder, or rescans when it is connected already.
    Q_INVOKABLE void connectHome();

signals:
    void atHomeChanged();
    void librarySizeChanged();

private:
    void modelSet(AppModel* model) override;
    void queryChanged();
    void sectionChanged();

    AppSection section_ = AppSection::overview;
};

} // namespace tamrel
