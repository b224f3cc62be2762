// The Jet reader on any bytes, read from a file through the calls the Jet conversion makes: the
// format, the tables, each table's columns and record count, then its records. A file without
// the header of a Jet 3 or Jet 4 database is refused as no Jet database before anything is read;
// any other refusal says the file is damaged or its code page cannot be read, and the one column
// of a type the reader cannot read, asked for, is refused before any record. Each record holds a
// value for every column asked for (every readable column, the first of each name), of that
// column's type; a table read to its end holds as many records as it counts; a second reader of
// the same file reads the same, refusals included.

#include "jet/jet_reader.h"
#include "data/engine_error.h"
#include "fuzz_checks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QtEndian>
#include <cmath>
#include <limits>
#include <unistd.h>
#include <vector>

namespace {

// The Jet type codes of the columns the reader hands values of.
enum JetType : int
{
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    DateTime = 8,
    Text = 10
};

const QSet<int> readableTypes{Boolean, Byte, Integer, Long, Currency, Single, Double, DateTime, Text};

[[noreturn]] void broken(const char* invariant, const QString& detail)
{
    fuzz::broken(invariant, QLocale::c(), detail);
}

// One file per process, written again for each input and removed at the end of the run.
struct InputFile
{
    const QString path = QDir::temp().filePath(
        QStringLiteral("fuzz_jet_reader-%1.mdb").arg(QCoreApplication::applicationPid()));
    ~InputFile() { QFile::remove(path); }

    void write(QByteArrayView bytes) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes.data(), bytes.size()) != bytes.size())
            broken("the input is written to its file", path);
    }
};

// The format a file's header names: the signature, then the version 0 (Jet 3) or 1 (Jet 4).
std::optional<JetFormat> headerFormat(QByteArrayView bytes)
{
    static const QByteArrayView signature("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    if (bytes.size() < 0x18 || !bytes.startsWith(signature))
        return std::nullopt;
    switch (qFromLittleEndian<quint32>(bytes.data() + 0x14)) {
    case 0:
        return JetFormat::Jet3;
    case 1:
        return JetFormat::Jet4;
    default:
        return std::nullopt;
    }
}

// All that a reading found, in a digest, so two readings compare without holding their records.
class Transcript
{
public:
    template <typename T> void add(const T& value)
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        m_hash.addData(bytes);
    }
    void addRecord() { ++m_records; }
    void refused(const EngineError& error)
    {
        add(error.number());
        add(error.description());
        m_refusal = error.description();
    }

    QByteArray digest() const { return m_hash.result(); }
    QString summary() const
    {
        return QStringLiteral("%1 records, %2")
            .arg(m_records)
            .arg(m_refusal.isEmpty() ? QStringLiteral("read") : m_refusal);
    }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_records = 0;
    QString m_refusal;
};

bool isDateTimeValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return true; // invalid for a stored number no day stands for
    if (value.typeId() != QMetaType::QDateTime)
        return false;
    const QDateTime dateTime = value.toDateTime();
    return dateTime.isValid() && dateTime.timeSpec() == Qt::UTC && dateTime.time() != QTime(0, 0);
}

bool isValueOfType(const QVariant& value, int type)
{
    if (!value.isValid())
        return type != Boolean; // a Yes/No value is never null
    const int id = value.typeId();
    switch (type) {
    case Boolean:
        return id == QMetaType::Bool;
    case Byte:
        return id == QMetaType::Int && value.toInt() >= 0 && value.toInt() <= 255;
    case Integer:
        return id == QMetaType::Int && value.toInt() >= std::numeric_limits<qint16>::min() &&
               value.toInt() <= std::numeric_limits<qint16>::max();
    case Long:
        return id == QMetaType::Int;
    case Currency:
        return id == QMetaType::LongLong;
    case Single:
        return id == QMetaType::Double &&
               (std::isnan(value.toDouble()) || double(float(value.toDouble())) == value.toDouble());
    case Double:
        return id == QMetaType::Double;
    case DateTime:
        return isDateTimeValue(value);
    case Text:
        return id == QMetaType::QString;
    default:
        return false;
    }
}

void checkUnreadableColumnRefused(const JetReader& reader, const QString& table, const QString& column)
{
    try {
        reader.readRecords(table, {column}, [&](const QVariantList&) -> bool {
            broken("a column of a type that cannot be read yields no record",
                   table + QLatin1Char('.') + column);
        });
    } catch (const EngineError& error) {
        if (error.number() == EngineError::ConversionFailed)
            return;
        broken("a column of a type that cannot be read is refused as such",
               table + QLatin1Char('.') + column + QStringLiteral(": ") + error.description());
    }
    broken("a column of a type that cannot be read is refused", table + QLatin1Char('.') + column);
}

void readTable(const JetReader& reader, const QString& table, Transcript& transcript)
{
    const std::vector<JetColumn> columns = reader.columns(table);
    const qint64 count = reader.recordCount(table);
    transcript.add(table);
    transcript.add(count);
    QStringList names;
    std::vector<int> types;
    QSet<QString> seen;
    std::optional<QString> unreadable;
    for (const JetColumn& column : columns) {
        transcript.add(column.name);
        transcript.add(column.type);
        const QString folded = column.name.toCaseFolded();
        if (seen.contains(folded))
            continue; // the reader finds a column by its name, the first of that name
        seen.insert(folded);
        if (readableTypes.contains(column.type)) {
            names.append(column.name);
            types.push_back(column.type);
        } else if (!unreadable) {
            unreadable = column.name;
        }
    }
    if (unreadable)
        checkUnreadableColumnRefused(reader, table, *unreadable);

    qint64 records = 0;
    reader.readRecords(table, names, [&](const QVariantList& values) {
        if (values.size() != names.size())
            broken("each record holds a value for every column asked for",
                   QStringLiteral("%1 of %2 in %3").arg(values.size()).arg(names.size()).arg(table));
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (!isValueOfType(values[i], types[static_cast<size_t>(i)]))
                broken("each value is of its column's type",
                       QStringLiteral("%1.%2 of type %3: %4 %5")
                           .arg(table, names[i])
                           .arg(types[static_cast<size_t>(i)])
                           .arg(QString::fromLatin1(values[i].typeName()), values[i].toString()));
            transcript.add(values[i]);
        }
        transcript.addRecord();
        ++records;
        return true;
    });
    if (records != count)
        broken("a table read to its end holds as many records as it counts",
               QStringLiteral("%1: %2 of %3").arg(table).arg(records).arg(count));
}

void readFile(const QString& path, std::optional<JetFormat> format, Transcript& transcript)
{
    try {
        const JetReader reader(path);
        if (!format)
            broken("a file without a Jet header is refused", QString());
        if (reader.format() != *format)
            broken("the reader's format is the header's", QString());
        transcript.add(static_cast<int>(reader.format()));
        for (const QString& table : reader.tableNames())
            readTable(reader, table, transcript);
    } catch (const EngineError& error) {
        if (!format && (error.number() != EngineError::NotOurDatabase ||
                        error.description() !=
                            QLatin1String("The file is not a database of the Jet 3 or Jet 4 format.")))
            broken("a file without a Jet header is refused as no Jet database", error.description());
        if (error.number() != EngineError::FileDamaged && error.number() != EngineError::NotOurDatabase)
            broken("a Jet file is refused as damaged or of a code page that cannot be read",
                   QString::number(error.number()) + QStringLiteral(": ") + error.description());
        transcript.refused(error);
    }
}

} // namespace

// libmdb writes a line for each damaged page or record it meets, about one a run here, hundreds
// of megabytes in an hour; -close_fd_mask=3 has libFuzzer drop what the target writes and keep
// its own and the sanitizers' reports. It goes before the given flags, so -close_fd_mask=0 shows
// libmdb's lines again.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::report = fdopen(dup(STDERR_FILENO), "w");
    static char quiet[] = "-close_fd_mask=3";
    static std::vector<char*> arguments(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, quiet);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const InputFile input;
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const std::optional<JetFormat> format = headerFormat(bytes);
    if (jetFormatOf(bytes) != format)
        broken("the format of the first bytes is the header's", QString());
    input.write(bytes);
    Transcript first;
    readFile(input.path, format, first);
    Transcript second;
    readFile(input.path, format, second);
    if (first.digest() != second.digest())
        broken("a file read again reads the same", first.summary() + QStringLiteral("\n") + second.summary());
    return 0;
}
