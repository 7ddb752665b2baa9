import QtQuick

Window {}
