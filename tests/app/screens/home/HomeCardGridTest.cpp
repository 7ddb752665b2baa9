// Home's card grids give every card a place of its own whatever order the window's sizes, the
// cards and their figures arrive in. The window makes its first page a slice at a time, and the
// cards of each grid come in slices of their own after the page's layouts are complete; here every
// slice makes one object, so that each order can be set up exactly.

#include "index/IndexStore.h"
#include "screens/home/HomeLayout.h"
#include "support/ModelHarness.h"
#include "view_support/ScreenHost.h"
#include "view_support/SlicedLoading.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tamrel::test {
namespace {

constexpr int kLibraryCards = 6;
constexpr int kCleanupCards = 4;

// What happens once the grids hold `afterCards` cards between them.
struct GridStep {
    int afterCards = 0;
    int width = 0;        // the window and page take this width, when not 0
    bool figures = false; // the library's files are indexed: the sizes replace "—"
};

struct GridOrder {
    const char* name;
    int startWidth;
    std::vector<GridStep> steps;
    bool framesBetweenSlices = false;
    bool shownAfterMaking = false;
};

constexpr int kNarrow = 800; // three library cards a row, two cleanup cards
constexpr int kWide = 1200;  // six, and four

// The Home page in a window, made through an asynchronous loader as the main window makes its
// first page.
struct SlicedHome {
    OneSliceAtATime slices; // outlives the engine's incubations
    ModelHarness models;
    std::string docs;
    ScreenHost host;
    QQuickItem* loader = nullptr;
    mutable QPointer<QQuickItem> libraryGrid;
    mutable QPointer<QQuickItem> cleanupGrid;

    SlicedHome() {
        docs = models.connect({"Docs"}).front();
        models.open();
        models.settle();
        host.attach(*models.model);
        host.qml.engine().setIncubationController(&slices);
    }
    ~SlicedHome() { host.qml.engine().setIncubationController(nullptr); }

    void start(int width) {
        QQmlComponent component(&host.qml.engine());
        component.setData("import QtQuick\nLoader { asynchronous: true;"
                          " source: \"qrc:/Tamrel/screens/home/HomePage.qml\" }",
                          QUrl());
        loader = qobject_cast<QQuickItem*>(component.create());
        ASSERT_NE(loader, nullptr) << component.errorString().toStdString();
        loader->setParent(host.window.get());
        loader->setParentItem(host.window->contentItem());
        resize(width);
    }
    void resize(int width) {
        host.window->resize(width, 900);
        loader->setSize(QSizeF(width, 900));
    }
    QQuickItem* page() const {
        const auto children = loader->childItems();
        return children.isEmpty() ? nullptr : children.front();
    }
    QQuickItem* card(const QString& name) const {
        return page() ? qobject_cast<QQuickItem*>(QmlHarness::find(page(), name)) : nullptr;
    }
    // Counted on the grids themselves: searching the whole page after every slice is slow.
    int cardsMade() const {
        if (!libraryGrid)
            libraryGrid = card(QStringLiteral("home-library-grid"));
        if (!cleanupGrid)
            cleanupGrid = card(QStringLiteral("home-cleanup-grid"));
        int made = 0;
        for (const QPointer<QQuickItem>& grid : {libraryGrid, cleanupGrid})
            if (grid)
                for (const QQuickItem* child : grid->childItems())
                    made += child->objectName().startsWith(QStringLiteral("home-")) ? 1 : 0;
        return made;
    }
    void indexFigures() {
        FileRecord image = record(docs, "Holiday.jpg", 500);
        image.kind = FileKind::image;
        image.size = 3'400'000;
        FileRecord archive = record(docs, "Album.zip", 510);
        archive.kind = FileKind::archive;
        archive.size = 52'000'000;
        models.store().upsert(image);
        models.store().upsert(archive);
        models.model->refresh();
        models.settle();
    }
};

QRectF placeOn(const QQuickItem* item, const QQuickItem* page) {
    return item->mapRectToItem(page, QRectF(0, 0, item->width(), item->height()));
}

std::string placesText(const std::vector<QRectF>& places) {
    std::ostringstream out;
    for (const QRectF& place : places)
        out << " [" << place.x() << "," << place.y() << " " << place.width() << "x"
            << place.height() << "]";
    return out.str();
}

// Why the cards named `prefix`0… are not laid out in rows of `columns` filling their section,
// empty when they are.
std::string gridFault(const SlicedHome& home, const char* prefix, int count, int columns,
                      const char* section) {
    const QQuickItem* page = home.page();
    std::vector<QRectF> places;
    for (int i = 0; i < count; ++i) {
        const QQuickItem* card = home.card(QString::fromLatin1(prefix) + QString::number(i));
        if (!card)
            return std::string(prefix) + std::to_string(i) + " was never made";
        places.push_back(placeOn(card, page));
    }
    const QRectF area = placeOn(home.card(QString::fromLatin1(section)), page);
    const std::string cards = placesText(places) + " in" + placesText({area});
    for (int i = 0; i < count; ++i) {
        const QRectF& place = places[static_cast<std::size_t>(i)];
        const int row = i / columns;
        const QRectF& rowStart = places[static_cast<std::size_t>(row * columns)];
        if (place.width() < area.width() / columns - 30)
            return "card " + std::to_string(i) + " is too narrow:" + cards;
        if (!area.contains(place))
            return "card " + std::to_string(i) + " leaves its section:" + cards;
        if (place.y() != rowStart.y())
            return "card " + std::to_string(i) + " leaves its row:" + cards;
        if (i % columns > 0 && place.left() <= places[static_cast<std::size_t>(i - 1)].right())
            return "card " + std::to_string(i) + " is not right of the one before:" + cards;
        if (row > 0 && place.top() <= places[static_cast<std::size_t>(i - columns)].bottom())
            return "card " + std::to_string(i) + " is not below the row before:" + cards;
    }
    return {};
}

void makeInOrder(SlicedHome& home, const GridOrder& order) {
    std::vector<GridStep> steps = order.steps;
    home.start(order.startWidth);
    ASSERT_NE(home.loader, nullptr);
    if (!order.shownAfterMaking) {
        ASSERT_TRUE(home.host.show());
    }
    // The loader reads its page's file first, as events run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.slices.incubatingObjectCount() > 0; }));
    for (int slice = 0;; ++slice) {
        while (!steps.empty() && home.page() && home.cardsMade() >= steps.front().afterCards) {
            if (steps.front().width > 0)
                home.resize(steps.front().width);
            if (steps.front().figures)
                home.indexFigures();
            steps.erase(steps.begin());
        }
        if (!home.slices.makeSlice())
            break;
        // A frame now and then (each one is slow under the sanitizers): the layouts are
        // polished between slices.
        if (order.framesBetweenSlices && slice % 10 == 0)
            (void)home.host.window->grabWindow();
    }
    ASSERT_TRUE(steps.empty()) << "the order's steps did not all happen";
    if (order.shownAfterMaking) {
        ASSERT_TRUE(home.host.show());
    }
    (void)home.host.window->grabWindow();
}

TEST(HomeCardGrid, EveryCardHasAPlaceOfItsOwnWhateverTheOrder) {
    const std::vector<GridOrder> orders{
        {"made without a frame or a resize", kNarrow, {}},
        {"made between frames", kNarrow, {}, true},
        {"widened as the first card comes", kNarrow, {{.afterCards = 1, .width = kWide}}},
        {"narrowed halfway through the cards", kWide, {{.afterCards = 5, .width = kNarrow}}, true},
        {"sized back and forth while the cards come",
         kNarrow,
         {{.afterCards = 1, .width = kWide},
          {.afterCards = 4, .width = kNarrow},
          {.afterCards = 8, .width = kWide}}},
        {"figures arrive while the columns change",
         kWide,
         {{.afterCards = 2, .figures = true}, {.afterCards = 3, .width = kNarrow}},
         true},
        {"shown only once made", kWide, {{.afterCards = 6, .width = kNarrow}}, false, true},
    };
    for (const GridOrder& order : orders) {
        SCOPED_TRACE(order.name);
        SlicedHome home;
        makeInOrder(home, order);
        ASSERT_NE(home.page(), nullptr);
        const HomeLayout layout = HomeLayout::forWidth(home.page()->width());
        EXPECT_EQ(
            gridFault(home, "home-category-", kLibraryCards, layout.libraryColumns, "home-library"),
            "");
        EXPECT_EQ(
            gridFault(home, "home-cleanup-", kCleanupCards, layout.cleanupColumns, "home-cleanup"),
            "");
        const QRectF library = placeOn(home.card(QStringLiteral("home-library")), home.page());
        const QRectF cleanup = placeOn(home.card(QStringLiteral("home-cleanup")), home.page());
        const QRectF lists = placeOn(home.card(QStringLiteral("home-lists")), home.page());
        EXPECT_LT(library.bottom(), cleanup.top()) << placesText({library, cleanup});
        EXPECT_LT(cleanup.bottom(), lists.top()) << placesText({cleanup, lists});
    }
}

} // namespace
} // namespace tamrel::test
