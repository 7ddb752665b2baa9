#pragma once

#include "scaffold/TaskServices.h"
#include "screens/library/FilterEditorFields.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// The filter sheet's fields as the view edits them. `load` fills them from a search text once
// per opening; `query` is the search text they describe.
class FilterEditorController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY fieldsChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY fieldsChanged)
    Q_PROPERTY(QString minimum READ minimum WRITE setMinimum NOTIFY fieldsChanged)
    Q_PROPERTY(QString sizeUnit READ sizeUnit WRITE setSizeUnit NOTIFY fieldsChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY fieldsChanged)
    Q_PROPERTY(bool useAfter READ useAfter WRITE setUseAfter NOTIFY fieldsChanged)
    Q_PROPERTY(bool useBefore READ useBefore WRITE setUseBefore NOTIFY fieldsChanged)
    // The dates as yyyy-MM-dd; text that is no such day is ignored.
    Q_PROPERTY(QString after READ afterText WRITE setAfterText NOTIFY fieldsChanged)
    Q_PROPERTY(QString before READ beforeText WRITE setBeforeText NOTIFY fieldsChanged)
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY fieldsChanged)
    Q_PROPERTY(int sizeUnitIndex READ sizeUnitIndex WRITE setSizeUnitIndex NOTIFY fieldsChanged)
    Q_PROPERTY(bool validSize READ validSize NOTIFY fieldsChanged)
    // Values and labels of the file type picker, in order.
    Q_PROPERTY(QStringList kindValues READ kindValues CONSTANT)
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)

public:
    explicit FilterEditorController(QObject* parent = nullptr);

    QString text() const { return QString::fromStdString(fields_.text); }
    void setText(const QString& value);
    QString kind() const { return QString::fromStdString(fields_.kind); }
    void setKind(const QString& value);
    QString minimum() const { return QString::fromStdString(fields_.minimum); }
    void setMinimum(const QString& value);
    QString sizeUnit() const { return QString::fromStdString(fields_.sizeUnit); }
    void setSizeUnit(const QString& value);
    QString source() const { return QString::fromStdString(fields_.source); }
    void setSource(const QString& value);
    bool useAfter() const { return fields_.useAfter; }
    void setUseAfter(bool value);
    bool useBefore() const { return fields_.useBefore; }
    void setUseBefore(bool value);
    QDate after() const { return fields_.after; }
    void setAfter(const QDate& value);
    QDate before() const { return fields_.before; }
    void setBefore(const QDate& value);
    QString afterText() const;
    void setAfterText(const QString& text);
    QString beforeText() const;
    void setBeforeText(const QString& text);
    int kindIndex() const;
    void setKindIndex(int index);
    int sizeUnitIndex() const;
    void setSizeUnitIndex(int index);
    bool validSize() const { return filtereditor::isValidSize(fields_.minimum); }
    QStringList kindValues() const;
    QStringList kindLabels() const;

    const FilterEditorFields& fields() const { return fields_; }

    // Fills every field from `query` as the parser reads it now.
    Q_INVOKABLE void load(const QString& query);
    Q_INVOKABLE void clearFilters();
    // The search text the fields describe.
    Q_INVOKABLE QString query() const;

signals:
    void fieldsChanged();

private:
    template <typename Value> void assign(Value& field, Value value);

    FilterEditorFields fields_;
};

} // namespace tamrel
