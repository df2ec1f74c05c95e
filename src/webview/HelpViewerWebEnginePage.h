#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The main view's page: keeps navigation inside the help folder and logs every finished load.
class HelpViewerWebEnginePage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpViewerWebEnginePage)
public:
    HelpViewerWebEnginePage(const QUrl &startUrl, QObject *parent);
    ~HelpViewerWebEnginePage() override;

    QString helpFolder() const { return helpFolderPath; }

protected:
    bool acceptNavigationRequest(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) override;

private slots:
    void handleLoadFinished(bool pageLoadedSuccessfully);

private:
    QString helpFolderPath;
};
