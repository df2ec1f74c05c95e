/*
 * Turns the command line into one run of HelpSetChecker::check and passes its verdict on as output
 * and exit status. The --ids file, if given, is read first, so a list that cannot be read ends the
 * program before the help set is looked at. The report goes to stdout, as text or JSON, while
 * usage errors and progress go to stderr, which keeps stdout fit for a pipe.
 */
#include "HelpSetChecker.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// The same number as for a help set that could not be read, so a caller does not take a mistyped
// call for findings, which are 1.
constexpr int usageExitCode = 2;
// Below this many items a check takes no noticeable time, and progress would only clutter the terminal.
constexpr qsizetype progressThreshold = 10000;

const char description[] = R"(Checks a help set with the help viewer's own rules: the alias map as the viewer
reads it, the topic each id leads to, the help folder's boundary, topic titles and anchors.
Exit status: 0 clean, 1 findings, 2 the help set could not be read.
The --ids file lists the host's help ids: one number per line (decimal, or hexadecimal
with 0x), or C/C++ constants: #define NAME 1234, NAME = 1234 (in an enum), const int
NAME = 1234; comments are ignored.)";

void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

void writeError(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// The library's own debug lines (the alias map's parse error, say) repeat what the report says.
void dropDebugMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Warnings and worse still reach the terminal in Qt's usual format.
    if (type != QtDebugMsg)
        qt_message_output(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(dropDebugMessages);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("help-check"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    const QCommandLineOption idsOption(QStringLiteral("ids"), QStringLiteral("The host's list of help ids."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption formatOption(QStringLiteral("format"), QStringLiteral("text (the default) or json."),
                                          QStringLiteral("FORMAT"), QStringLiteral("text"));
    parser.addOption(idsOption);
    parser.addOption(formatOption);
    parser.addPositionalArgument(QStringLiteral("help"), QStringLiteral("The help folder, or its default page."),
                                 QStringLiteral("HELP-FOLDER-OR-DEFAULT-PAGE"));
    // parse rather than process: on a bad option process would end the program itself with status
    // 1, which here means findings. In return, --help has to be answered by hand below.
    if (!parser.parse(QCoreApplication::arguments())) {
        writeError(parser.errorText());
        return usageExitCode;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        writeOut(parser.helpText().toUtf8());
        return 0;
    }
    const QString format = parser.value(formatOption);
    // Comes after the --help branch, as a call for help names no folder.
    if (parser.positionalArguments().size() != 1
        || (format != QLatin1String("text") && format != QLatin1String("json"))) {
        writeError(QStringLiteral("usage: help-check [--ids FILE] [--format text|json] HELP-FOLDER-OR-DEFAULT-PAGE"));
        return usageExitCode;
    }

    // Stays empty without --ids, which is not the same as a list that holds no ids; check is given
    // the optional as it is.
    std::optional<QList<int>> hostIds;
    if (parser.isSet(idsOption)) {
        QString error;
        hostIds = HelpSetChecker::readHostIds(parser.value(idsOption), &error);
        if (!hostIds) {
            writeError(QStringLiteral("help-check: ") + error);
            return usageExitCode;
        }
    }

    const auto progress = [](const QString &stage, qsizetype done, qsizetype total) {
        // Prints at multiples of the threshold only: 20000 gets a line, 20001 does not.
        if (done % progressThreshold != 0)
            return;
        // With a total of 0 or less there is only the count to show.
        writeError(total > 0 ? QStringLiteral("help-check: %1 %2 of %3").arg(stage).arg(done).arg(total)
                             : QStringLiteral("help-check: %1 %2").arg(stage).arg(done));
    };
    const HelpSetChecker::Report report
        = HelpSetChecker::check(parser.positionalArguments().constFirst(), hostIds, progress);
    writeOut(format == QLatin1String("json") ? HelpSetChecker::toJson(report)
                                             : HelpSetChecker::toText(report).toUtf8());
    return HelpSetChecker::exitStatus(report);
}
