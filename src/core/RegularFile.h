#pragma once

class QFile;

enum class RegularFileOpening
{
    Opened,
    Missing,
    // A FIFO, a device or a socket in the file's place: reading it could block for ever or never end.
    NotRegular,
    Failed
};

// Opens the file that the QFile names for reading, but only when it is a regular file (symbolic links followed).
// The check is made on the opened file, so nothing can be swapped in between, and the open itself never waits for
// a writer.
RegularFileOpening openRegularFileForReading(QFile &file);
