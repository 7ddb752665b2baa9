import QtQuick
import Tamrel.kit

Item {}
