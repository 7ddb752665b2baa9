import QtQuick

// Home's cards in rows of `columns`, each card a column wide, whole pixels as a layout snaps
// them. A card's place follows from its index alone, whenever it is made: the page is made a
// slice at a time, and a GridLayout of Qt 6.4 keeps only the cards it held when its parent layout
// completed, so cards made later all sat in one place until the window was resized.
Item {
    id: grid

    required property int columns
    required property int count      // the cards the model holds, made or not yet
    required property real rowHeight // every card's height
    required property real spacing

    readonly property real columnWidth: (grid.width - (grid.columns - 1) * grid.spacing)
                                        / grid.columns
    readonly property int rows: Math.ceil(grid.count / grid.columns)

    implicitHeight: Math.max(0, grid.rows * (grid.rowHeight + grid.spacing) - grid.spacing)

    function cellX(index: int): real {
        return Math.round((index % grid.columns) * (grid.columnWidth + grid.spacing));
    }
    function cellY(index: int): real {
        return Math.floor(index / grid.columns) * (grid.rowHeight + grid.spacing);
    }
    function cellWidth(index: int): real {
        const left = (index % grid.columns) * (grid.columnWidth + grid.spacing);
        return Math.round(left + grid.columnWidth) - Math.round(left);
    }
}
