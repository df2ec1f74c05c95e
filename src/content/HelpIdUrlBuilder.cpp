#include "content/HelpIdUrlBuilder.h"

HelpIdUrlBuilder::HelpIdUrlBuilder(const QUrl &defaultPageUrl)
    : baseUrl(defaultPageUrl)
{ }

QUrl HelpIdUrlBuilder::getUrlForId(int helpId) const
{
    QUrl url = baseUrl;
    url.setFragment(QStringLiteral("cshid=%1").arg(helpId), QUrl::TolerantMode);
    return url;
}
