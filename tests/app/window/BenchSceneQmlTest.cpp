// The measuring driver's screen scenes draw QML of their own over the application's modules. The
// driver is built only for measuring, so these tests load that QML in every build: a component
// that moves to another module fails here, not in the next run of the pictures.

#include "support/ModelHarness.h"
#include "view_support/ViewHost.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {
namespace {

const QString kBenchDir = QStringLiteral(TAMREL_BENCH_DIR);
const QString kSceneQmlDir = kBenchDir + QStringLiteral("/app/qml");
const QString kSceneResourcePrefix = QStringLiteral("/Tamrel/bench/");

QStringList sceneQmlFiles() {
    return QDir(kSceneQmlDir).entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name);
}

QString readBenchSource(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList sceneSources() {
    QStringList sources;
    for (const QString& name :
         QDir(kBenchDir + QStringLiteral("/app")).entryList({QStringLiteral("*.cpp")}, QDir::Files))
        sources << kBenchDir + QStringLiteral("/app/") + name;
    return sources;
}

TEST(BenchSceneQml, TheScenesHaveQmlToLoad) {
    EXPECT_GE(sceneQmlFiles().size(), 2) << kSceneQmlDir.toStdString();
    EXPECT_GE(sceneSources().size(), 10);
}

// Every file is made over the application's modules, without an error or a warning.
TEST(BenchSceneQml, EverySceneFileLoadsOverTheApplicationModules) {
    for (const QString& name : sceneQmlFiles()) {
        SCOPED_TRACE(name.toStdString());
        ModelHarness h;
        h.open();
        h.settle();
        ViewHost host(h.model.get());
        QList<QQmlError> warnings;
        QObject::connect(&host.harness.engine(), &QQmlEngine::warnings,
                         [&](const QList<QQmlError>& list) { warnings << list; });
        QQmlComponent component(&host.harness.engine(),
                                QUrl::fromLocalFile(kSceneQmlDir + QLatin1Char('/') + name));
        std::unique_ptr<QObject> made(component.create());
        EXPECT_NE(made, nullptr) << component.errorString().toStdString();
        QCoreApplication::processEvents();
        for (const QQmlError& warning : warnings)
            ADD_FAILURE() << warning.toString().toStdString();
    }
}

// A scene's QML lives in those files, never in a string of its source, and every QML file a
// scene names by its resource path is there: the scenes' own under qml/, the application's in
// its resources.
TEST(BenchSceneQml, EveryQmlASceneNamesIsThere) {
    const QRegularExpression resourcePath(QStringLiteral(R"(qrc:(/[A-Za-z0-9_/]+\.qml))"));
    int named = 0;
    for (const QString& source : sceneSources()) {
        SCOPED_TRACE(source.toStdString());
        const QString text = readBenchSource(source);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(QStringLiteral("import QtQuick")))
            << "QML written inside a scene's source: move it to " << kSceneQmlDir.toStdString();
        for (auto match = resourcePath.globalMatch(text); match.hasNext();) {
            const QString path = match.next().captured(1);
            ++named;
            if (path.startsWith(kSceneResourcePrefix))
                EXPECT_TRUE(QFile::exists(kSceneQmlDir + QLatin1Char('/') +
                                          path.mid(kSceneResourcePrefix.size())))
                    << path.toStdString();
            else
                EXPECT_TRUE(QFile::exists(QLatin1Char(':') + path)) << path.toStdString();
        }
    }
    EXPECT_GE(named, 3);
}

} // namespace
} // namespace tamrel::test
