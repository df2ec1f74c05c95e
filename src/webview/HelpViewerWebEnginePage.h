#pragma once

#include "webview/ReaderGesture.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QWebEnginePage>

class PageRequestInterceptor;

// A help page: keeps navigation and every request inside the help folder, hands a URL to the desktop only in
// answer to the reader or the host, and logs every finished load. Every view of help pages uses it, the hidden
// views for output too.
class HelpViewerWebEnginePage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpViewerWebEnginePage)
public:
    HelpViewerWebEnginePage(const QUrl &startUrl, QObject *parent);
    ~HelpViewerWebEnginePage() override;

    QString helpFolder() const { return helpFolderPath; }

    // For loads the viewer starts on the host's or the reader's behalf, before they reach the engine: a URL the
    // view does not show goes to the desktop (when it may) without a click in the view. Returns false when the URL
    // is one for the view to load.
    bool handOverUnlessShown(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private slots:
    void handleLoadFinished(bool pageLoadedSuccessfully);

private:
    void noteReaderGesture(QObject *watched, const QEvent *event);

    QString helpFolderPath;
    PageRequestInterceptor *requestInterceptor = nullptr;
    QElapsedTimer clock;
    ReaderGesture readerGesture;
};
