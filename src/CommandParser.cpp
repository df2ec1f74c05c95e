/*
 * Takes each delivery of input and discards it; nothing is emitted.
 */
#include "CommandParser.h"

void CommandParser::handleInputReceived(const QString &input)
{
    Q_UNUSED(input)
}
