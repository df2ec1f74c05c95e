#include "DesktopRecorder.h"

#include <QDesktopServices>

DesktopRecorder::DesktopRecorder(const QStringList &schemes, Answer answer)
    : handledSchemes(schemes)
{
    // QDesktopServices reports only whether it could call the handler, not what the handler says. So a desktop
    // that cannot open the URL is a handler whose slot does not exist (Qt warns about that once per URL).
    const char *slot = answer == Answer::Opens ? "openUrl" : "noSuchSlot";
    for (const QString &scheme : handledSchemes)
        QDesktopServices::setUrlHandler(scheme, this, slot);
}

DesktopRecorder::~DesktopRecorder()
{
    for (const QString &scheme : handledSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void DesktopRecorder::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    if (onOpened)
        onOpened(url);
}
