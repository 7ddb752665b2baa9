// The design kit's pieces side by side, in a window of their own from the application's engine: a
// section heading, status pills, a surface, cards, glass and prominent controls (plain, pressed,
// disabled) and the empty-list block, over the workspace background.

#include "ScreenScene.h"
#include "window/TamrelRuntime.h"

#include <QQmlComponent>
#include <iostream>
#include <memory>

namespace tamrel::bench {

namespace {

// The sheet's QML is its own file (qml/DesignKit.qml), which the build lints and a test loads.
std::unique_ptr<QQuickWindow> sheet;

const SceneRegistration kitScenes{{
    {.name = "design-kit",
     .prepare =
         [](SceneContext& context) {
             QQmlComponent component(&context.runtime.engine(),
                                     QUrl(QStringLiteral("qrc:/Tamrel/bench/DesignKit.qml")));
             sheet.reset(qobject_cast<QQuickWindow*>(component.create()));
             if (!sheet)
                 std::cerr << "design-kit: " << component.errorString().toStdString() << "\n";
             else
                 sheet->show();
         },
     .finish = [](SceneContext&) { sheet.reset(); },
     .capture = [](SceneContext&) { return sheet.get(); }},
}};

} // namespace

} // namespace tamrel::bench
