#pragma once

// Jet 3 and Jet 4 files for the tests, written by jetwrite.py beside this header from tables
// given here, and the values a reader must find in them.

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QVariant>

struct JetTestColumn
{
    QString name;
    QString type; // as jetwrite.py names it: bool, byte, int, long, money, double, datetime, text
    int length = 0;
    bool autonum = false;
};

// A table and its rows: a money value is a decimal text ("0.35"), a date/time a QDate or a
// QDateTime (to the millisecond), null is null.
struct JetTestTable
{
    QString name;
    QList<JetTestColumn> columns;
    QList<QVariantList> rows;
};

inline QJsonValue jetJsonValue(const JetTestColumn& column, const QVariant& value)
{
    if (value.isNull())
        return QJsonValue::Null;
    if (column.type == QLatin1String("datetime"))
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (column.type == QLatin1String("bool"))
        return value.toBool();
    if (column.type == QLatin1String("text") || column.type == QLatin1String("money"))
        return value.toString();
    return value.toLongLong();
}

// Writes the tables into a Jet file of `version` (3 or 4); false when the writer fails.
inline bool writeJetFile(const QString& path, int version, const QList<JetTestTable>& tables)
{
    QJsonArray jsonTables;
    for (const JetTestTable& table : tables) {
        QJsonArray columns;
        for (const JetTestColumn& c : table.columns)
            columns.append(QJsonObject{
                {"name", c.name}, {"type", c.type}, {"length", c.length}, {"autonum", c.autonum}});
        QJsonArray rows;
        for (const QVariantList& row : table.rows) {
            QJsonArray values;
            for (qsizetype i = 0; i < row.size(); ++i)
                values.append(jetJsonValue(table.columns[i], row[i]));
            rows.append(values);
        }
        jsonTables.append(QJsonObject{{"name", table.name}, {"columns", columns}, {"rows", rows}});
    }
    const QString tablesFile = path + QStringLiteral(".json");
    QFile file(tablesFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject{{"tables", jsonTables}}).toJson(QJsonDocument::Compact));
    file.close();
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral("python3"),
                 {QStringLiteral(SNIP_JETWRITE), path, QString::number(version), tablesFile});
    const bool written = writer.waitForFinished(120000) && writer.exitStatus() == QProcess::NormalExit &&
                         writer.exitCode() == 0;
    QFile::remove(tablesFile);
    return written;
}

// The ten-thousandths a decimal text stands for, every digit kept.
inline qlonglong tenThousandths(const QString& amount)
{
    const bool negative = amount.startsWith(QLatin1Char('-'));
    const QString digits = negative ? amount.mid(1) : amount;
    const QString whole = digits.section(QLatin1Char('.'), 0, 0);
    const QString fraction = digits.section(QLatin1Char('.'), 1, 1).leftJustified(4, QLatin1Char('0'));
    const qlonglong magnitude = whole.toLongLong() * 10000 + fraction.toLongLong();
    return negative ? -magnitude : magnitude;
}

// What the reader hands out for a value of the column, as its header says: a time of day to the
// second, the fraction of a second cut off.
inline QVariant jetReadValue(const JetTestColumn& column, const QVariant& value)
{
    if (value.isNull())
        return column.type == QLatin1String("bool") ? QVariant(false) : QVariant();
    if (column.type == QLatin1String("money"))
        return tenThousandths(value.toString());
    if (column.type == QLatin1String("datetime")) {
        const QDateTime dateTime = value.toDateTime();
        const QTime time = dateTime.time();
        const QTime toTheSecond(time.hour(), time.minute(), time.second()); // a fraction cut off
        if (toTheSecond == QTime(0, 0))
            return dateTime.date();
        return QDateTime(dateTime.date(), toTheSecond, Qt::UTC);
    }
    if (column.type == QLatin1String("bool"))
        return value.toBool();
    if (column.type == QLatin1String("text"))
        return value.toString();
    if (column.type == QLatin1String("double"))
        return value.toDouble();
    return value.toInt();
}

// The columns of the coupon file's table, the brand `brandLength` characters long.
inline QList<JetTestColumn> jetCouponColumns(int brandLength = 40)
{
    return {{"ID", "long", 0, true},
            {"Brand", "text", brandLength},
            {"Product", "text", 40},
            {"Category", "text", 30},
            {"Sub-Category", "text", 20},
            {"Value", "money"},
            {"Expiration", "datetime"},
            {"Quantity", "int"},
            {"Location", "text", 20},
            {"Comments", "text", 75},
            {"In Use", "bool"}};
}

// A table of the shopping list or the field list: the automatic number `number` and a value each.
inline JetTestTable jetListTable(const QString& table, const QString& number, const QString& field,
                                 int length, const QVariantList& values)
{
    JetTestTable list{table, {{number, "long", 0, true}, {field, "text", length}}, {}};
    for (qsizetype i = 0; i < values.size(); ++i)
        list.rows.append({i + 1, values[i]});
    return list;
}

// `count` coupons that pass every check, with colliding brands (one name in several letter cases),
// a time of day on every seventh and null against empty text, numbered on from `firstId`.
inline QList<QVariantList> jetBulkCoupons(int count, int firstId)
{
    const QStringList brands{"Acme", "ACME", "acme", "Ålpenhof", "ÅLPENHOF", "Über €"};
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) {
        const QDate day = QDate(2027, 1, 1).addDays(i % 365);
        rows.append({firstId + i, brands[i % brands.size()], QStringLiteral("Item %1").arg(i), "Pantry",
                     i % 4 == 0 ? QVariant() : QVariant(QString()),
                     QStringLiteral("%1.%2").arg(1 + i % 9).arg(i % 10000, 4, 10, QLatin1Char('0')),
                     i % 7 == 0 ? QVariant(QDateTime(day, QTime(14, 30, 15))) : QVariant(day), 1 + i % 5,
                     i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("Drawer %1").arg(i % 3)),
                     QStringLiteral("bulk record %1, padded to fill more pages").arg(i), i % 2 == 1});
    }
    return rows;
}
