#include "window/LocalOnlyNetworkAccess.h"

#include <QNetworkProxy>
#include <QNetworkRequest>

namespace tamrel {

bool isLocalUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
}

QNetworkReply* LocalOnlyNetworkAccessManager::createRequest(Operation operation,
                                                            const QNetworkRequest& request,
                                                            QIODevice* outgoingData) {
    if (isLocalUrl(request.url()))
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    // A request without a scheme fails at once with "protocol unknown" and opens no socket.
    QNetworkRequest refused(request);
    refused.setUrl(QUrl());
    return QNetworkAccessManager::createRequest(operation, refused, nullptr);
}

QNetworkAccessManager* LocalOnlyNetworkAccessFactory::create(QObject* parent) {
    auto* manager = new LocalOnlyNetworkAccessManager(parent);
    // No proxy either: a refused request must not even resolve one.
    manager->setProxy(QNetworkProxy::NoProxy);
    return manager;
}

} // namespace tamrel

#include "moc_LocalOnlyNetworkAccess.cpp"
