import QtQuick
import Tamrel
import Tamrel.kit
import Tamrel.screens.library

EmptyLibraryState {}
