import QtQuick

// Cards in `columns` equal columns, each placed by its index alone: the grid holds whatever order
// the page's width, the number of columns and the cards come in, where a layout that places its
// children as they arrive could be left with every card in one stretched cell.
Item {
    id: grid

    property int columns: 1
    property real columnSpacing: 0
    property real rowSpacing: 0
    // How many cards there are, and the height of each: the tallest card's (cards tell it).
    property int count: 0
    property real cardHeight: 0
    function fitCard(height: real) {
        grid.cardHeight = Math.max(grid.cardHeight, height);
    }

    readonly property int rows: Math.ceil(grid.count / Math.max(1, grid.columns))
    readonly property real cardWidth: Math.max(0, (grid.width - (grid.columns - 1) * grid.columnSpacing)
                                                  / Math.max(1, grid.columns))

    function xOf(index: int): real {
        return (index % Math.max(1, grid.columns)) * (grid.cardWidth + grid.columnSpacing);
    }
    function yOf(index: int): real {
        return Math.floor(index / Math.max(1, grid.columns)) * (grid.cardHeight + grid.rowSpacing);
    }

    implicitHeight: grid.rows > 0 ? grid.rows * grid.cardHeight + (grid.rows - 1) * grid.rowSpacing : 0
}
