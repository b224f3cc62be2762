#pragma once

#include "data/database.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QtEndian>

// What a saved copy must be: one self-contained file with no log beside it, marked as ours, in the
// journal mode of our files, intact for the stock sqlite3 shell, and opening as a data file of
// `kind`. Reads the copy's header with QFile, so the copy must not be open in this process.
inline void verifyCopy(const QString& path, DataFileKind kind)
{
    for (const char* ending : {"-wal", "-shm", "-journal"})
        QVERIFY2(!QFileInfo::exists(path + QLatin1String(ending)), ending);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(100);
    file.close();
    QCOMPARE(header.left(16), QByteArray("SQLite format 3\0", 16));
    QCOMPARE(header.mid(18, 2), QByteArray("\x02\x02")); // write-ahead log
    QCOMPARE(qFromBigEndian<qint32>(header.constData() + 60), Database::formatVersion);
    QCOMPARE(qFromBigEndian<qint32>(header.constData() + 68), Database::applicationId);

    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path, QStringLiteral("PRAGMA integrity_check")});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("ok"));

    QStringList tables;
    for (const TableDef& table : tablesOfKind(kind))
        tables.append(table.name);
    QCOMPARE(Database::open(path)->tableNames(), tables);
    for (const char* ending : {"-wal", "-shm"})
        QVERIFY2(!QFileInfo::exists(path + QLatin1String(ending)), ending);
}

// The temporary files a copy is written into, left in `folder`.
inline QStringList partFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden);
}
