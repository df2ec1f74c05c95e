#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUrl>

// Words for the link under the pointer: its target, and where it goes when that is not the help. Where it goes
// is the navigation policy's decision; this only puts it into words.
class LinkTarget final
{
    Q_DECLARE_TR_FUNCTIONS(LinkTarget)
public:
    // Empty for an empty URL: the pointer has left the link.
    static QString describe(const QString &helpFolderPath, const QUrl &url);
};
