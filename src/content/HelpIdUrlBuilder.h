#pragma once

#include <QUrl>

// Forms the URL that lets the help pages show the topic of a help id: the default page with #cshid=<id>.
class HelpIdUrlBuilder final
{
public:
    explicit HelpIdUrlBuilder(const QUrl &defaultPageUrl);

    QUrl getUrlForId(int helpId) const;

private:
    QUrl baseUrl;
};
