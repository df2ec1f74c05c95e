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
    // Gives the URL to the desktop's handler, in the form the desktop may have; tells when it had no program.
    void handToDesktop(const QUrl &url);

    // For the reader's own choice in the link's context menu: a web or mail link goes to its program. False for
    // any other URL, which is left alone.
    bool openWebOrMailLink(const QUrl &url);
    static bool isWebOrMailLink(const QUrl &url);

    // A local file URL whose file is not there (or is a folder).
    static bool isMissingFile(const QUrl &url);

signals:
    // A navigation to a file of the help that does not exist, refused: the view says so instead of the engine's
    // broken page.
    void missingFileRequested(const QUrl &url);
    // The page itself is replaced.
    void mainFrameNavigationAccepted();
    // The desktop has no program for a URL handed to it (no web browser, no mail program): the reader should know.
    void desktopCouldNotOpen(const QUrl &url);
    // The page asked to be printed in answer to the reader's click or key press; other print requests of a page
    // are dropped.
    void printRequestedByReader();

protected:
    bool acceptNavigationRequest(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) override;
    // Help has no use for a page's dialogs, and a page could hold the reader (and the host) with them: none is shown.
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private slots:
    void handleLoadFinished(bool pageLoadedSuccessfully);

private:
    void noteReaderInput(QObject *watched, const QEvent *event);
    bool refuseMainFrameNavigation(bool isMainFrame);
    void handlePrintRequested();
    // Logs the first of a page's dialogs or print requests; the rest of the same load are counted, and the count
    // logged when the next load starts, so a page asking in a loop cannot fill the log.
    void logRefused(const char *message, const QUrl &securityOrigin);
    void handleLoadStarted();
    bool isInView(QObject *watched) const;

    QString helpFolderPath;
    PageRequestInterceptor *requestInterceptor = nullptr;
    QElapsedTimer clock;
    ReaderGesture readerGesture;
    int refusedSinceLoad = 0;
    // The engine reports a refused navigation of the main frame as a failed load of the page on screen, which loaded
    // fine: the refusal is logged instead.
    bool mainFrameNavigationRefused = false;
};
