#include "../data/engine_fixture.h"
#include "app/command_line.h"
#include "app/settings_keys.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <sqlite3.h>

// The program as a terminal and the desktop start it: its command line, and what `cmake --install`
// puts in place (the program, its menu entry, its icon and its kinds of file).
namespace {

struct Run
{
    int exitCode = -1;
    QString output;
    QString errors;
};

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(120'000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The lines "key=value" of a desktop entry.
QMap<QString, QString> entryValues(const QString& fileName)
{
    QFile file(fileName);
    QMap<QString, QString> values;
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

void writePlainSqliteFile(const QString& fileName)
{
    sqlite3* db = nullptr;
    sqlite3_open(fileName.toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE Coupons (Brand TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The option column of `snipkeeper --help` ("-h, --help", "--help-all" ...).
QStringList helpOptions(const QString& help)
{
    const QString options =
        help.section(QStringLiteral("Options:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    QStringList found;
    for (const QString& line : options.split(QLatin1Char('\n'))) {
        const QString option = line.trimmed().section(QStringLiteral("  "), 0, 0);
        if (option.startsWith(QLatin1Char('-')))
            found << option;
    }
    return found;
}

// What an AppStream file says: its id, the desktop entry it launches and the MIME types it opens.
struct Metainfo
{
    QString id;
    QString launchable;
    QStringList mediaTypes;
};

Metainfo readMetainfo(const QString& fileName)
{
    QFile file(fileName);
    Metainfo info;
    if (!file.open(QIODevice::ReadOnly))
        return info;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"id")
            info.id = xml.readElementText();
        else if (xml.name() == u"launchable" &&
                 xml.attributes().value(QStringLiteral("type")) == u"desktop-id")
            info.launchable = xml.readElementText();
        else if (xml.name() == u"mediatype")
            info.mediaTypes << xml.readElementText();
    }
    return info;
}

const QStringList ourKinds{QStringLiteral("application/x-snipkeeper-coupons"),
                           QStringLiteral("application/x-snipkeeper-shopping-list"),
                           QStringLiteral("application/x-snipkeeper-fields")};

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT
    QTemporaryDir m_prefix;
    QTemporaryDir m_files;

    QString installed(const QString& path) const { return m_prefix.filePath(path); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid() && m_files.isValid());
        const Run install =
            run(QStringLiteral(SNIP_CMAKE), {QStringLiteral("--install"), QStringLiteral(SNIP_BUILD_DIR),
                                             QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output + install.errors));
    }

    // --help and --version answer before any window is made: no display is needed.
    void helpAndVersionWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("help");
        QTest::newRow("--version") << QStringList{"--version"} << false;
        QTest::newRow("-v") << QStringList{"-v"} << false;
        QTest::newRow("--help") << QStringList{"--help"} << true;
        QTest::newRow("-h with a file") << QStringList{"coupons.cpn", "-h"} << true;
        // Qt's own options are single words: -stylesheet is no row of -s -t ... -h.
        QTest::newRow("Qt's option, then --version")
            << QStringList{"-stylesheet", "a.qss", "--version"} << false;
    }

    void helpAndVersionWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, help);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        const Run answer = run(QStringLiteral(SNIP_PROGRAM), arguments, environment);
        QVERIFY2(answer.exitCode == 0, qPrintable(answer.errors));
        if (!help) {
            QCOMPARE(answer.output, QStringLiteral("Snipkeeper " SNIPKEEPER_VERSION "\n"));
            return;
        }
        for (const QString& part :
             {QStringLiteral("Usage: "), QStringLiteral("[options] [files...]"),
              QStringLiteral("-v, --version"), QStringLiteral("-h, --help"),
              QStringLiteral("Data files to open: coupon files (.cpn), shopping lists")})
            QVERIFY2(answer.output.contains(part),
                     qPrintable(part + QStringLiteral(" in\n") + answer.output));
    }

    // The files named reach the window as absolute paths, a name after "--" even when it begins
    // with a dash.
    void commandLineNamesFiles()
    {
        const QDir here = QDir::current();
        QCOMPARE(commandLine::dataFiles({QStringLiteral("snipkeeper"), QStringLiteral("coupons.cpn"),
                                         QStringLiteral("lists/trip.lst"), QStringLiteral("/data/picks.fld"),
                                         QStringLiteral("--"), QStringLiteral("-odd.shl")}),
                 QStringList({here.absoluteFilePath(QStringLiteral("coupons.cpn")),
                              here.absoluteFilePath(QStringLiteral("lists/trip.lst")),
                              QStringLiteral("/data/picks.fld"),
                              here.absoluteFilePath(QStringLiteral("-odd.shl"))}));
        QCOMPARE(commandLine::dataFiles({QStringLiteral("snipkeeper")}), QStringList());
    }

    // The program, and its icon as a drawing and as a picture of each usual size.
    void installsProgramAndIcon()
    {
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/snipkeeper"))).isExecutable());
        QVERIFY(
            QFileInfo::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/snipkeeper.svg"))));
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const QImage icon(
                installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/snipkeeper.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
            // The coupon's stub, drawn in the coupon's colour; the corners stay clear.
            QCOMPARE(QColor(icon.pixel(size / 4, size / 2)), QColor(255, 192, 128));
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        }
    }

    // The menu entry passes desktop-file-validate, starts the installed program with the files
    // given, and is the one that opens the three kinds.
    void desktopEntryValid()
    {
        const QString entry = installed(QStringLiteral("share/applications/snipkeeper.desktop"));
        const Run validate = run(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validate.exitCode == 0 && (validate.output + validate.errors).isEmpty(),
                 qPrintable(QStringLiteral("exit %1: ").arg(validate.exitCode) + validate.output +
                            validate.errors));
        const QMap<QString, QString> values = entryValues(entry);
        QCOMPARE(values.value(QStringLiteral("Exec")), QStringLiteral("snipkeeper %F"));
        QCOMPARE(values.value(QStringLiteral("Icon")), QStringLiteral("snipkeeper"));
        QCOMPARE(values.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts),
                 ourKinds);
        const QMap<QString, QString> handlers =
            entryValues(installed(QStringLiteral("share/applications/mimeinfo.cache")));
        for (const QString& kind : ourKinds)
            QCOMPARE(handlers.value(kind), QStringLiteral("snipkeeper.desktop;"));
    }

    // The manual page is compressed as Debian wants it (the highest level, no name or time in the
    // header), is set without a warning, carries the program's version, describes every option
    // that --help lists and names the file the settings are kept in, with and without
    // XDG_CONFIG_HOME.
    void manualPage()
    {
        const QString page = installed(QStringLiteral("share/man/man1/snipkeeper.1.gz"));
        QFile compressed(page);
        QVERIFY(compressed.open(QIODevice::ReadOnly));
        const QByteArray header = compressed.read(10);
        QCOMPARE(header.left(3), QByteArray("\x1f\x8b\x08"));
        QCOMPARE(header.at(3) & 0x08, 0);                // no file name
        QCOMPARE(header.mid(4, 4), QByteArray(4, '\0')); // no time
        QCOMPARE(int(header.at(8)), 2);                  // the highest level

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("1000")); // no line broken
        const Run shown = run(QStringLiteral("man"),
                              {QStringLiteral("--warnings"), QStringLiteral("--encoding=ascii"),
                               QStringLiteral("--local-file"), page},
                              environment);
        QVERIFY2(shown.exitCode == 0 && shown.errors.isEmpty(), qPrintable(shown.errors));
        QVERIFY(shown.output.contains(QStringLiteral("Snipkeeper " SNIPKEEPER_VERSION)));

        QStringList lines;
        for (const QString& line : shown.output.split(QLatin1Char('\n')))
            lines << line.trimmed();
        const QStringList options =
            helpOptions(run(QStringLiteral(SNIP_PROGRAM), {QStringLiteral("--help")}).output);
        QCOMPARE(options.size(), 3);
        for (const QString& option : options)
            QVERIFY2(lines.contains(option), qPrintable(option));

        const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString settingsFile =
            QDir(configHome)
                .relativeFilePath(QSettings(QSettings::NativeFormat, QSettings::UserScope, settings::appName,
                                            settings::appName)
                                      .fileName());
        QVERIFY(lines.contains(QStringLiteral("~/.config/") + settingsFile));
        QVERIFY(shown.output.contains(QStringLiteral("$XDG_CONFIG_HOME/") + settingsFile));
    }

    // The AppStream description passes appstreamcli, stands under its id's name, launches the
    // installed menu entry and names the kinds of file that entry opens.
    void softwareCentreDescription()
    {
        const QStringList described = QDir(installed(QStringLiteral("share/metainfo")))
                                          .entryList({QStringLiteral("*.metainfo.xml")}, QDir::Files);
        QCOMPARE(described.size(), 1);
        const QString fileName = installed(QStringLiteral("share/metainfo/") + described.first());
        const Run validate = run(QStringLiteral("appstreamcli"),
                                 {QStringLiteral("validate"), QStringLiteral("--no-net"), fileName});
        QVERIFY2(validate.exitCode == 0, qPrintable(validate.output + validate.errors));
        const Metainfo info = readMetainfo(fileName);
        QCOMPARE(info.id + QStringLiteral(".metainfo.xml"), described.first());
        const QString entry = installed(QStringLiteral("share/applications/") + info.launchable);
        QVERIFY2(QFileInfo(entry).isFile(), qPrintable(entry));
        QCOMPARE(
            info.mediaTypes,
            entryValues(entry).value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts));
        QCOMPARE(info.mediaTypes, ourKinds);
    }

    // The shared MIME definition is well-formed, and the database built from it at install names a
    // file's kind by its ending, as the program reads it, and a Snipkeeper file of any name by its
    // contents (SQLite's header and the program's application id), apart from other SQLite files.
    // The kinds are looked up as the file managers built on GLib look them up (Qt 6.4's own lookup
    // lets the system's SQLite rule win over a more certain one found first).
    void fileKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        const int plain = -1;
        QTest::newRow("coupon file") << "coupons.cpn" << int(DataFileKind::Coupon) << ourKinds[0];
        QTest::newRow("shopping list") << "trip.shl" << int(DataFileKind::ShoppingList) << ourKinds[1];
        QTest::newRow("shopping list .lst") << "trip.lst" << int(DataFileKind::ShoppingList) << ourKinds[1];
        QTest::newRow("field list") << "picks.fld" << int(DataFileKind::FieldList) << ourKinds[2];
        QTest::newRow("ours without an ending")
            << "backup" << int(DataFileKind::Coupon) << "application/x-snipkeeper-data";
        QTest::newRow("ending in capitals")
            << "old.CPN" << int(DataFileKind::Coupon) << "application/x-snipkeeper-data";
        QTest::newRow("another program's database") << "other" << plain << "application/vnd.sqlite3";
    }

    void fileKinds()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, type);
        const QString definition = installed(QStringLiteral("share/mime/packages/snipkeeper.xml"));
        const Run lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), definition});
        QVERIFY2(lint.exitCode == 0, qPrintable(lint.errors));
        QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/mime/mime.cache"))));

        const QString path = m_files.filePath(name);
        if (kind < 0)
            writePlainSqliteFile(path);
        else
            createDataFile(path, static_cast<DataFileKind>(kind));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                           installed(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
        const Run lookup =
            run(QStringLiteral("gio"),
                {QStringLiteral("info"), QStringLiteral("--attributes=standard::content-type"), path},
                environment);
        QVERIFY2(lookup.exitCode == 0, qPrintable(lookup.errors));
        const QRegularExpressionMatch found =
            QRegularExpression(QStringLiteral("standard::content-type: (\\S+)")).match(lookup.output);
        QCOMPARE(found.captured(1), type);
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
