import QtQuick
import Tamrel
import Tamrel.kit

// Where a list says the library is unavailable because its index is damaged, the rebuild is one
// press away: it moves the damaged index aside, never deleting it, and indexes the connected
// folders again. Shown only while the index can be rebuilt and the list offers it.
BorderedButton {
    id: rebuild
    objectName: "rebuild-index"

    // Whether the list shows its unavailable state now.
    property bool offered: true
    readonly property AppModel model: AppContext.model

    prominent: true
    text: "Rebuild Index"
    visible: rebuild.offered && rebuild.model !== null && rebuild.model.folders.canRebuildIndex
    onClicked: {
        if (rebuild.model)
            rebuild.model.folders.rebuildIndex();
    }
}
