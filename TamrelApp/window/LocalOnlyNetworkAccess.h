#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QUrl>

namespace tamrel {

// Whether the QML engine may load `url`: only files and the application's own resources.
bool isLocalUrl(const QUrl& url);

// Network access for a QML engine that refuses every request outside `isLocalUrl` before any
// connection is made, so no view (and no text from a file) can make the application fetch
// anything from the network.
class LocalOnlyNetworkAccessManager final : public QNetworkAccessManager {
    Q_OBJECT

public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;
};

class LocalOnlyNetworkAccessFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override;
};

} // namespace tamrel
