#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

class QLabel;
class QUrl;
class QToolButton;

// A slim bar under the page that tells where an export went and offers to open its folder, or that a link could
// not be opened. Unlike a message box it
// takes no focus and waits for no answer: the reader reads on, and the host's topics go on being shown.
class ExportNotice final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportNotice)
public:
    explicit ExportNotice(QWidget *parent = nullptr);
    ~ExportNotice() override;

    // Reports the written file; opened tells whether the desktop took it to show.
    void showExported(const QString &filePath, bool opened);
    // The same bar for a link that the desktop had no program for: the reader clicked and would see nothing happen.
    void showLinkNotOpened(const QUrl &url);
    // The message as given, before it is elided to the bar's width.
    QString message() const { return fullMessage; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openFolder();
    void setMessage(const QString &message);
    void fitMessage();

    QPointer<QLabel> messageLabel;
    QPointer<QToolButton> openFolderButton;
    QString fullMessage;
    QString folderPath;
};
