#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Symbolic links in a folder that all lead to one file outside it by ways a path check can get wrong: names that
// are not UTF-8 (a file URL's %FF becomes U+FFFD in a QString, which names another file), a descriptor of this
// process that names no path (a memory file), and a chain of links into a folder whose real path is longer than
// PATH_MAX, where realpath() gives up. The engine follows every one of them.
class HostileLinks final
{
public:
    struct Way
    {
        QByteArray name; // for a test row
        QString path; // percent-encoded URL path, relative to the folder
    };

    // Makes the links in `folder` (made when missing), the memory file with the content of `target`, and the long
    // chain of folders under `scratch`, which must not exist yet.
    HostileLinks(const QString &folder, const QString &target, const QString &scratch);
    ~HostileLinks();
    HostileLinks(const HostileLinks &) = delete;
    HostileLinks &operator=(const HostileLinks &) = delete;

    bool isValid() const { return valid; }
    QList<Way> ways() const { return madeWays; }

private:
    bool make(const QString &folder, const QString &target);
    bool makeLongChain(const QString &folder, const QString &target);

    QString scratch;
    // Qt cannot remove a file whose name is not UTF-8.
    QList<QByteArray> undecodableLinks;
    int memoryFile = -1;
    bool valid = false;
    QList<Way> madeWays;
};
