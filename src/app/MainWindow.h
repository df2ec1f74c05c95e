#pragma once

#include "channel/CommandParser.h"
#include "channel/InputListener.h"

#include <QHostAddress>
#include <QMainWindow>
#include <QPointer>

#include <optional>

class HelpViewerPanel;

class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    explicit MainWindow(const QHostAddress &serverAddress, quint16 serverPort, const QString &defaultPage,
                        std::optional<int> initialHelpId);
    ~MainWindow() override;

    void handleShowWindow(bool show);
    HelpViewerPanel *helpPanel() const;

signals:
    // Nobody can reach the window any more: the host is gone while it is hidden. Whoever runs the application
    // ends it as a close would.
    void closeRequested();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *event) override;

private:
    InputListener inputListener;
    CommandParser commandParser;
    QPointer<HelpViewerPanel> panel;
};
