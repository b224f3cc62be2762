#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Keeps store coupons and picks them for a shopping trip."));
    // Qt's own options are words after a single dash (-platform, -style): read as one name each,
    // they never stand for a row of one-letter options such as -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Data files to open: coupon files (.cpn), shopping lists "
                                                "(.shl or .lst) and field lists (.fld)."),
                                 QStringLiteral("[files...]"));
}

} // namespace

void commandLine::answerHelpOrVersion(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    describe(parser);
    // Qt's own options are unknown to this parser; they do not hide a request for help.
    parser.parse(arguments);
    for (const QString& request :
         {QStringLiteral("help-all"), QStringLiteral("help"), QStringLiteral("version")}) {
        if (parser.isSet(request)) {
            const QCoreApplication application(argc, argv);
            parser.process(QStringList{arguments.value(0), QStringLiteral("--") + request});
        }
    }
}

QStringList commandLine::dataFiles(const QStringList& arguments)
{
    QCommandLineParser parser;
    describe(parser);
    parser.process(arguments);
    QStringList files;
    for (const QString& name : parser.positionalArguments())
        files << QFileInfo(name).absoluteFilePath();
    return files;
}
