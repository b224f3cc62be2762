#pragma once

// Jet databases (the Jet 3 and Jet 4 formats, code page 1252), the files coupons were kept in
// before Snipkeeper's own format, read through libmdb. The file is opened for reading only and
// never written. libmdb stays behind this header: nothing else includes it.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class JetFormat
{
    Jet3,
    Jet4
};

// How many of a file's first bytes tell whether it is a Jet database.
constexpr qsizetype jetHeaderSize = 0x18;
// The format the first bytes of a file name; empty for anything but a Jet 3 or Jet 4 database.
std::optional<JetFormat> jetFormatOf(QByteArrayView header);
// The format of the file's first bytes; empty when it is no Jet database or cannot be read. Never
// for a file the engine has open: closing the file read here would drop the engine's locks on it.
std::optional<JetFormat> jetFormatOfFile(const QString& fileName);

struct JetColumn
{
    QString name;
    int type = 0; // the Jet type code; the FieldType numbers for the types our files use
};

class JetReader
{
public:
    // Opens the file and reads its list of tables. EngineError 3049 when the file is damaged (cut
    // short, or a Jet 3 header of a sort order or code page no Windows has) and 3343 when it is no
    // Jet 3 or Jet 4 database or its code page cannot be read here.
    explicit JetReader(const QString& fileName);
    ~JetReader();
    JetReader(const JetReader&) = delete;
    JetReader& operator=(const JetReader&) = delete;

    JetFormat format() const;
    // The tables the file holds, in the order of its catalog, its own system tables left out.
    QStringList tableNames() const;
    // The columns of the table in their order; EngineError 3078 when the file has no such table.
    std::vector<JetColumn> columns(const QString& table) const;
    // How many records the table holds, as its definition counts them.
    qint64 recordCount(const QString& table) const;

    // Hands `record` the values of `columns` of each record of `table` in turn, in the order the
    // file holds them, until it returns false. The values, exactly as stored: QString for text,
    // bool, int for Byte, Integer and Long, double for Single and Double, qlonglong ten-thousandths
    // for Currency, and for Date/Time a QDate, or a QDateTime in UTC (a time of day, no time zone)
    // when the time is not midnight, to the second: a fraction of a second is cut off. Null stays null, apart
    // from an empty text. EngineError 3078 for a table, 3265 for a column the file does not have, 3421 for a
    // column of another type (memo, OLE object ...), 3049 when the table holds fewer records than its
    // definition counts.
    void readRecords(const QString& table, const QStringList& columns,
                     const std::function<bool(const QVariantList& values)>& record) const;

private:
    struct File;
    std::unique_ptr<File> m_file;
};
