#include "core/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

RegularFileOpening openRegularFileForReading(QFile &file)
{
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a FIFO waits until a writer comes.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? RegularFileOpening::Missing : RegularFileOpening::Failed;
    struct stat status = {};
    const bool statted = ::fstat(fd, &status) == 0;
    if (!statted || !S_ISREG(status.st_mode)) {
        ::close(fd);
        // A folder is no file at all, as QFile sees it.
        if (!statted || S_ISDIR(status.st_mode))
            return RegularFileOpening::Failed;
        return RegularFileOpening::NotRegular;
    }
    // A regular file never blocks; the flag was for the open alone.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return RegularFileOpening::Failed;
    }
    return RegularFileOpening::Opened;
#else
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return RegularFileOpening::Missing;
    if (info.isDir())
        return RegularFileOpening::Failed;
    if (!info.isFile())
        return RegularFileOpening::NotRegular;
    return file.open(QIODevice::ReadOnly) ? RegularFileOpening::Opened : RegularFileOpening::Failed;
#endif
}
