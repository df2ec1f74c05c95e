// Feeds the command parser a byte stream cut into deliveries at points the fuzzer chooses.
//
// Input layout (see FuzzInput): choice bytes from the back, payload from the front. Each delivery takes one
// choice byte c: c & 0x7f payload bytes. Built as fuzz_commandparser_large (HELPVIEWER_FUZZ_LARGE_INPUTS), the
// pair 0xff 0xfe takes two more choice bytes, a length l & 0x7f and a repeat count 2^(r & 15), so a small input
// can still reach the parser's size bound; a pair, because such runs are slow and a single 0xff is one of the
// fuzzer's favourite mutations. Without it every delivery is as the input has it, so runs stay fast.
//
// Checks, beyond the sanitizers':
// - whatever the stream, cutting it changes nothing but where bursts of help ids end: thinned as one delivery
//   thins its bursts, what the cut deliveries emit is exactly what the whole stream in one delivery emits, also
//   when a cut falls inside a character or a byte-order mark;
// - whatever came before, a line break and a command line are carried out.

#include "FuzzInput.h"
#include "channel/CommandParser.h"
#include "channel/HostCommand.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

// The parser drops command lines longer than this.
constexpr qsizetype commandLineBound = 1024 * 1024;
// Keeps one run short; still above the bound, so the dropping path is reached.
constexpr qsizetype maxStreamBytes = commandLineBound + commandLineBound / 4;
#ifdef HELPVIEWER_FUZZ_LARGE_INPUTS
constexpr bool repeatsAllowed = true;
#else
constexpr bool repeatsAllowed = false;
#endif
constexpr uint8_t repeatChoice = 0xff;
constexpr uint8_t repeatConfirm = 0xfe;
constexpr int maxRepeatShift = 15;

const QByteArray probeLine = "\n{\"command\":{\"showWindow\":true}}\n";
const QString probeEntry = QStringLiteral("showWindow true");

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

QString describe(const HostCommand &command)
{
    if (const auto *url = std::get_if<ShowUrlCommand>(&command))
        return QStringLiteral("showUrl ") + url->url.toString();
    if (const auto *id = std::get_if<ShowIdCommand>(&command))
        return QStringLiteral("showId %1 %2").arg(id->id).arg(id->force ? 1 : 0);
    return std::get<ShowWindowCommand>(command).show ? QStringLiteral("showWindow true")
                                                     : QStringLiteral("showWindow false");
}

QStringList describe(const std::vector<HostCommand> &commands)
{
    QStringList entries;
    for (const HostCommand &command : commands)
        entries << describe(command);
    return entries;
}

class SignalRecord final : public QObject
{
public:
    explicit SignalRecord(const CommandParser &parser)
    {
        connect(&parser, &CommandParser::showUrl, this, [this](const QUrl &url) { add(ShowUrlCommand{url}); });
        connect(&parser, &CommandParser::showId, this, [this](int id, bool force) { add(ShowIdCommand{id, force}); });
        connect(&parser, &CommandParser::showWindow, this, [this](bool show) { add(ShowWindowCommand{show}); });
    }

    std::vector<HostCommand> commands;
    QStringList entries;

private:
    void add(const HostCommand &command)
    {
        commands.push_back(command);
        entries << describe(command);
    }
};

[[noreturn]] void fail(const char *what, const QStringList &cut, const QStringList &whole)
{
    std::fprintf(stderr, "fuzz_commandparser: %s\n  cut:   %s\n  whole: %s\n", what,
                 qPrintable(cut.join(QStringLiteral(" | "))), qPrintable(whole.join(QStringLiteral(" | "))));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(discardMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    // The bytes as the listener hands them on: cut wherever the transport cut them.
    QList<QByteArray> deliveries;
    qsizetype streamBytes = 0;
    while (input.remaining() > 0 && streamBytes < maxStreamBytes) {
        uint8_t choice = input.takeChoice();
        int repeat = 1;
        if (repeatsAllowed && choice == repeatChoice && input.takeChoice() == repeatConfirm) {
            choice = input.takeChoice();
            repeat = 1 << (input.takeChoice() & maxRepeatShift);
        }
        const uint8_t *bytes = nullptr;
        const std::size_t length = input.takePayload(choice & 0x7f, bytes);
        const QByteArray chunk = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length)).repeated(repeat);
        streamBytes += chunk.size();
        deliveries << chunk;
    }

    CommandParser cutParser;
    const SignalRecord cut(cutParser);
    for (const QByteArray &delivery : deliveries)
        cutParser.handleInputReceived(delivery);

    const QByteArray stream = deliveries.join();
    {
        CommandParser wholeParser;
        const SignalRecord whole(wholeParser);
        wholeParser.handleInputReceived(stream);
        if (describe(keepNewestHelpIds(cut.commands)) != whole.entries)
            fail("cutting the stream changed what was carried out", cut.entries, whole.entries);
    }

    const QStringList before = cut.entries;
    cutParser.handleInputReceived(probeLine);
    if (cut.entries.size() <= before.size() || cut.entries.last() != probeEntry)
        fail("a command line after a line break was not carried out", cut.entries, before);
    return 0;
}
