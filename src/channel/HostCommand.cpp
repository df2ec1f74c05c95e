/*
 * Thins the list in one pass: help ids are only remembered by position until another command or
 * the end of the list closes their burst, and then at most two of them are moved to the result.
 */
#include "channel/HostCommand.h"

#include <optional>

std::vector<HostCommand> keepNewestHelpIds(std::vector<HostCommand> commands)
{
    std::vector<HostCommand> kept;
    kept.reserve(commands.size());
    // Positions in commands of the last unforced and the last forced id of the burst being read.
    std::optional<std::size_t> lastUnforced;
    std::optional<std::size_t> lastForced;
    const auto endBurst = [&] {
        std::optional<std::size_t> earlier = lastUnforced;
        std::optional<std::size_t> later = lastForced;
        // For unforced 1, forced 2, unforced 3 the positions are 2 and 1, so they swap and 2 is
        // kept before 3.
        if (earlier && later && *later < *earlier)
            std::swap(earlier, later);
        for (const std::optional<std::size_t> &position : {earlier, later}) {
            if (position)
                kept.push_back(std::move(commands[*position]));
        }
        lastUnforced.reset();
        lastForced.reset();
    };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (const auto *showId = std::get_if<ShowIdCommand>(&commands[i])) {
            (showId->force ? lastForced : lastUnforced) = i;
            continue;
        }
        endBurst();
        kept.push_back(std::move(commands[i]));
    }
    // No other command follows the last burst to close it.
    endBurst();
    return kept;
}
