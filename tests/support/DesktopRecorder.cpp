#include "DesktopRecorder.h"

#include <QDesktopServices>

DesktopRecorder::DesktopRecorder(const QStringList &schemes)
    : handledSchemes(schemes)
{
    for (const QString &scheme : handledSchemes)
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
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
