import QtQuick
import QtQuick.Controls
import Tamrel

// A scroll bar a screen reader reads by what it scrolls (`label`: "Files", "Sidebar").
ScrollBar {
    id: bar

    required property string label

    Accessible.role: Accessible.ScrollBar
    Accessible.name: bar.label
}
