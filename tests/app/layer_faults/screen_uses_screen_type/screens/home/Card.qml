import QtQuick
import Tamrel

// Outline in a comment is no use of it.
Item {
    property string shape: Outline.path(40, 30)
}
