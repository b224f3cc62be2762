#pragma once

#include "data/database.h"
#include "data/recordset.h"
#include "data/schema.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

// A temporary folder of a test case's own, which names a new file in it at each call.
class ScratchFiles
{
protected:
    QTemporaryDir m_dir;

    QString newPath(const QString& ending = QStringLiteral(".cpn"))
    {
        return m_dir.filePath(QStringLiteral("f%1%2").arg(++m_fileNumber).arg(ending));
    }

private:
    int m_fileNumber = 0;
};

// A new data file of a kind in a temporary folder, built as File New builds it.
inline std::shared_ptr<Database> createDataFile(const QString& fileName, DataFileKind kind)
{
    auto database = Database::create(fileName);
    for (const TableDef& table : tablesOfKind(kind))
        database->createTable(table);
    return database;
}

struct CouponRow
{
    QString brand;
    QString product;
    QString category;
    QVariant value = 0.5;
    QVariant expiration = QStringLiteral("12/31/2026");
    QVariant location = QString();
    bool inUse = false;
    int quantity = 1;
    QVariant subCategory = QVariant();
    QVariant comments = QVariant();
};

inline void addCoupon(Recordset& rs, const CouponRow& c)
{
    rs.AddNew();
    rs.setValue(QStringLiteral("Brand"), c.brand);
    rs.setValue(QStringLiteral("Product"), c.product);
    rs.setValue(QStringLiteral("Category"), c.category);
    rs.setValue(QStringLiteral("Value"), c.value);
    rs.setValue(QStringLiteral("Expiration"), c.expiration);
    rs.setValue(QStringLiteral("Quantity"), c.quantity);
    rs.setValue(QStringLiteral("Location"), c.location);
    rs.setValue(inUseField, c.inUse);
    rs.setValue(QStringLiteral("Sub-Category"), c.subCategory);
    rs.setValue(QStringLiteral("Comments"), c.comments);
    rs.Update();
}

inline void addValue(Recordset& rs, const QString& field, const QVariant& value)
{
    rs.AddNew();
    rs.setValue(field, value);
    rs.Update();
}

// A shopping list of `count` items named "Item 0", "Item 1" ...
inline std::unique_ptr<Recordset> numberedList(const QString& path, int count)
{
    auto rs =
        createDataFile(path, DataFileKind::ShoppingList)->openRecordset(QStringLiteral("Shopping List"));
    Transaction transaction(*rs->database());
    for (int i = 0; i < count; ++i)
        addValue(*rs, QStringLiteral("Item"), QStringLiteral("Item %1").arg(i));
    transaction.commit();
    return rs;
}

// What the stock sqlite3 shell prints for `sql` run on the file, its errors included.
inline QString sqliteShell(const QString& file, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    shell.waitForFinished(60000);
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
}

// The bytes of a file, "<missing>" when it is not there.
inline QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The data file and the files SQLite keeps beside it.
inline QByteArrayList filesOf(const QString& path)
{
    QByteArrayList files;
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        files.append(contentOf(path + QLatin1String(side)));
    return files;
}
