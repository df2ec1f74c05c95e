#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Keeps a page's requests of every kind (frames, scripts, styles, images, media, XHR and fetch, workers) to files
// inside the help folder, and refuses its WebSocket handshakes.
class PageRequestInterceptor final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageRequestInterceptor)
public:
    PageRequestInterceptor(const QString &helpFolderPath, QObject *parent);
    ~PageRequestInterceptor() override;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QString helpFolderPath;
};
