/*
 * Keeps the default page's URL and leaves forming each id's URL to TopicUrls.
 */
#include "content/HelpIdUrlBuilder.h"

#include "content/TopicUrls.h"

HelpIdUrlBuilder::HelpIdUrlBuilder(const QUrl &defaultPageUrl)
    : baseUrl(defaultPageUrl)
{ }

QUrl HelpIdUrlBuilder::getUrlForId(int helpId) const
{
    return TopicUrls::helpIdUrl(baseUrl, helpId);
}
