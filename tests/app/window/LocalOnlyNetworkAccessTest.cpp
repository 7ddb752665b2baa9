/*
 * Checks that the network manager built by the factory fails web, FTP and data requests, yet still
 * reads a local file. Both tests issue a GET and let the reply finish before judging its error.
 */
#include "window/LocalOnlyNetworkAccess.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel {
namespace {

TEST(LocalOnlyNetworkAccessTest, RefusesEveryRemoteSchemeBeforeConnecting) {
    // The listener never answers, so a request that got through would hang until the wait below
    // times out, rather than fail like a refused port.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    LocalOnlyNetworkAccessFactory factory;
    std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
    const QString port = QString::number(server.serverPort());
    for (const QString& address :
         {QStringLiteral("http://127.0.0.1:") + port + QStringLiteral("/x.png"),
          QStringLiteral("https://127.0.0.1:") + port + QStringLiteral("/"),
          QStringLiteral("ftp://127.0.0.1:") + port + QStringLiteral("/"),
          QStringLiteral("data:text/plain,hello")}) {
        std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(QUrl(address))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // A reply may finish before the spy is attached; waiting alone would then miss the signal
        // and time out.
        ASSERT_TRUE(reply->isFinished() || finished.wait(2000)) << address.toStdString();
        EXPECT_NE(reply->error(), QNetworkReply::NoError) << address.toStdString();
    }
    EXPECT_FALSE(server.waitForNewConnection(100));
}

TEST(LocalOnlyNetworkAccessTest, ReadsLocalFilesAndResources) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("local");
    // The manager opens the file by name, so buffered bytes must be written out first.
    file.flush();
    LocalOnlyNetworkAccessFactory factory;
    std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
    std::unique_ptr<QNetworkReply> reply(
        manager->get(QNetworkRequest(QUrl::fromLocalFile(file.fileName()))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    ASSERT_TRUE(reply->isFinished() || finished.wait(2000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->readAll(), QByteArray("local"));
    EXPECT_TRUE(isLocalUrl(QUrl(QStringLiteral("qrc:/Tamrel/window/Main.qml"))));
    // With no scheme, this parses as host "host" and path "/share", which must not pass as local.
    EXPECT_FALSE(isLocalUrl(QUrl(QStringLiteral("//host/share"))));
}

} // namespace
} // namespace tamrel
