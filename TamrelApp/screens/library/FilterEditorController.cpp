/*
 * Holds the filter sheet's fields for QML and turns them into search text and back. The view calls
 * load() with the present query, edits through the setters, and reads query() for the result;
 * parsing and formatting are left to FilterEditorFields. The properties share one change signal,
 * and the setters send it only when a value really changes. Pickers work by index into the lists
 * built here.
 */
#include "screens/library/FilterEditorController.h"

#include "index/FileKind.h"

#include <QDateTime>

namespace tamrel {

FilterEditorController::FilterEditorController(QObject* parent) : QObject(parent) {
    // Both dates start as today, so the date fields show a valid day before anything is loaded.
    fields_.after = fields_.before = QDate::currentDate();
}

// The setters end here. Returning early on an equal value keeps a two-way binding in the view from
// going round in circles.
template <typename Value> void FilterEditorController::assign(Value& field, Value value) {
    if (field == value)
        return;
    field = std::move(value);
    emit fieldsChanged();
}

void FilterEditorController::setText(const QString& value) {
    assign(fields_.text, value.toStdString());
}

void FilterEditorController::setKind(const QString& value) {
    assign(fields_.kind, value.toStdString());
}

void FilterEditorController::setMinimum(const QString& value) {
    assign(fields_.minimum, value.toStdString());
}

void FilterEditorController::setSizeUnit(const QString& value) {
    assign(fields_.sizeUnit, value.toStdString());
}

void FilterEditorController::setSource(const QString& value) {
    assign(fields_.source, value.toStdString());
}

void FilterEditorController::setUseAfter(bool value) {
    assign(fields_.useAfter, value);
}

void FilterEditorController::setUseBefore(bool value) {
    assign(fields_.useBefore, value);
}

void FilterEditorController::setAfter(const QDate& value) {
    // Half-typed text such as "2024-02-3" parses to an invalid date and leaves the last valid day
    // in place.
    if (value.isValid())
        assign(fields_.after, value);
}

void FilterEditorController::setBefore(const QDate& value) {
    if (value.isValid())
        assign(fields_.before, value);
}

namespace {

const QStringList sizeUnits = {QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")};

QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate dayFromText(const QString& text) {
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString FilterEditorController::afterText() const {
    return dayText(fields_.after);
}

void FilterEditorController::setAfterText(const QString& text) {
    setAfter(dayFromText(text));
}

QString FilterEditorController::beforeText() const {
    return dayText(fields_.before);
}

void FilterEditorController::setBeforeText(const QString& text) {
    setBefore(dayFromText(text));
}

int FilterEditorController::kindIndex() const {
    // indexOf gives -1 for a kind the list lacks; the picker then shows entry 0, "Any kind".
    return static_cast<int>(std::max<qsizetype>(0, kindValues().indexOf(kind())));
}

void FilterEditorController::setKindIndex(int index) {
    const QStringList values = kindValues();
    // A picker with no current entry reports -1, which must not change the field.
    if (index >= 0 && index < values.size())
        setKind(values[index]);
}

int FilterEditorController::sizeUnitIndex() const {
    return static_cast<int>(std::max<qsizetype>(0, sizeUnits.indexOf(sizeUnit())));
}

void FilterEditorController::setSizeUnitIndex(int index) {
    if (index >= 0 && index < sizeUnits.size())
        setSizeUnit(sizeUnits[index]);
}

QStringList FilterEditorController::kindValues() const {
    // Must list the same entries in the same order as kindLabels(), since one index serves both.
    // The empty value at 0 means any kind, and "screenshots" at 1 is a search word, not a
    // FileKind.
    QStringList values = {QString(), QStringLiteral("screenshots")};
    for (const FileKind kind : kAllFileKinds)
        if (kind != FileKind::other)
            values << QString::fromUtf8(rawValue(kind));
    return values;
}

QStringList FilterEditorController::kindLabels() const {
    QStringList labels = {QStringLiteral("Any kind"), QStringLiteral("Screenshots")};
    for (const FileKind kind : kAllFileKinds)
        if (kind != FileKind::other)
            labels << QString::fromStdString(title(kind));
    return labels;
}

void FilterEditorController::load(const QString& query) {
    const Date now = static_cast<Date>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // Relative dates in the query are read against the service clock when there is one, otherwise
    // against the system time in seconds.
    const Date at = TaskServices::of(this).clock ? TaskServices::of(this).clock->now() : now;
    fields_ = FilterEditorFields::fromQuery(query.toStdString(), at);
    // Sent even if the fields come out the same, unlike in the setters.
    emit fieldsChanged();
}

void FilterEditorController::clearFilters() {
    // Works on a copy so that assign() can compare, and the view hears of one change instead of
    // five.
    FilterEditorFields cleared = fields_;
    cleared.clearFilters();
    assign(fields_, cleared);
}

QString FilterEditorController::query() const {
    return QString::fromStdString(fields_.query());
}

} // namespace tamrel

#include "moc_FilterEditorController.cpp"
