#pragma once

#include <QUrl>

#include <variant>
#include <vector>

// The host's commands as the parser reads them from its command lines.
struct ShowUrlCommand
{
    QUrl url;
};

struct ShowIdCommand
{
    int id = 0;
    bool force = false;
};

struct ShowWindowCommand
{
    bool show = false;
};

using HostCommand = std::variant<ShowUrlCommand, ShowIdCommand, ShowWindowCommand>;

// The commands of one read from the host, less the help ids that a newer one replaces before the reader could see
// them. A burst is a run of showId commands with no other command between them; of each burst only the last
// unforced and the last forced id stay, in their order. That shows what the whole burst would show, whether
// unforced ids are held back or not: the newest id is loaded at once, and an unforced id that is held back does not
// undo a forced one before it. Other commands stay as they are.
std::vector<HostCommand> keepNewestHelpIds(std::vector<HostCommand> commands);
