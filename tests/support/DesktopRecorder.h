#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

// Stands in for the desktop's URL handler: every URL of the given schemes that the viewer hands over is recorded
// instead of opened. One recorder at a time: the handler of a scheme is process-wide.
class DesktopRecorder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopRecorder)
public:
    enum class Answer
    {
        Opens,
        // A desktop with no program for the URL: QDesktopServices::openUrl returns false and nothing is recorded.
        CannotOpen
    };

    explicit DesktopRecorder(const QStringList &schemes = {QStringLiteral("file")}, Answer answer = Answer::Opens);
    ~DesktopRecorder() override;

    QList<QUrl> openedUrls;
    // Runs for each URL while the viewer is still inside the call that handed it over, so it sees the viewer as
    // it was at that moment.
    std::function<void(const QUrl &url)> onOpened;

public slots:
    // QDesktopServices calls the handler by name.
    void openUrl(const QUrl &url);

private:
    QStringList handledSchemes;
};
