pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// A day typed as yyyy-MM-dd, or picked from a month.
RowLayout {
    id: field
    // The day as yyyy-MM-dd.
    property string day
    signal picked(string newDay)
    readonly property date shown: Date.fromLocaleString(Qt.locale("C"), day, "yyyy-MM-dd")

    TextField {
        id: input
        objectName: field.objectName + "-text"
        text: field.day
        placeholderText: "yyyy-MM-dd"
        inputMask: "9999-99-99"
        onEditingFinished: {
            const day = Date.fromLocaleString(Qt.locale("C"), text, "yyyy-MM-dd");
            if (isNaN(day.getTime()))
                text = field.day; // not a day: keep the last one
            else
                field.picked(text);
        }
        Layout.preferredWidth: 130
    }

    Button {
        objectName: field.objectName + "-month"
        Accessible.name: "Choose a day"
        contentItem: SymbolIcon {
            symbol: "calendar"
            size: 14
        }
        onClicked: month.open()

        Popup {
            id: month
            y: parent.height
            padding: Kit.spacingCompact
            property int shownMonth: field.shown.getMonth()
            property int shownYear: field.shown.getFullYear()
            onAboutToShow: {
                shownMonth = field.shown.getMonth();
                shownYear = field.shown.getFullYear();
            }

            ColumnLayout {
                RowLayout {
                    Button {
                        Accessible.name: "Previous month"
                        contentItem: SymbolIcon {
                            symbol: "chevron.left"
                        }
                        onClicked: {
                            if (month.shownMonth === 0) {
                                month.shownMonth = 11;
                                month.shownYear -= 1;
                            } else {
                                month.shownMonth -= 1;
                            }
                        }
                    }
                    Label {
                        text: Qt.locale().standaloneMonthName(month.shownMonth) + " " + month.shownYear
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    Button {
                        Accessible.name: "Next month"
                        contentItem: SymbolIcon {
                            symbol: "chevron.right"
                        }
                        onClicked: {
                            if (month.shownMonth === 11) {
                                month.shownMonth = 0;
                                month.shownYear += 1;
                            } else {
                                month.shownMonth += 1;
                            }
                        }
                    }
                }
                DayOfWeekRow {
                    Layout.fillWidth: true
                }
                MonthGrid {
                    month: month.shownMonth
                    year: month.shownYear
                    Layout.fillWidth: true
                    onClicked: day => {
                        field.picked(Qt.formatDate(day, "yyyy-MM-dd"));
                        month.close();
                    }
                }
            }
        }
    }
}
