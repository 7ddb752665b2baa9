import QtQuick
import Tamrel.views

FileRow {}
