#include "jet/jet_reader.h"

#include "data/engine_error.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <mdbtools.h>

namespace {

// Jet keeps a row's offset on its page in the low 13 bits of the row's slot, flags above them.
constexpr int rowOffsetMask = 0x1fff;
// The days from Jet's day 0 (30 December 1899) to 31 December 9999, the last day a date may be.
constexpr double lastDay = 2958465.0;
constexpr qint64 secondsPerDay = 86400;

EngineError damaged(const QString& why)
{
    return {EngineError::FileDamaged, QStringLiteral("The file is damaged: %1").arg(why)};
}

struct TableCloser
{
    void operator()(MdbTableDef* table) const noexcept { mdb_free_tabledef(table); }
};
using TableHandle = std::unique_ptr<MdbTableDef, TableCloser>;

EngineError firstPageDamaged()
{
    return damaged(QStringLiteral("its first page cannot be read."));
}

// The code pages of Windows a Jet 3 file keeps its text in; 0, which some tools write, reads as 1252.
bool isWindowsCodePage(int codePage)
{
    switch (codePage) {
    case 0:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
        return true;
    default:
        return codePage >= 1250 && codePage <= 1258;
    }
}

// A sort order is a Windows language identifier: a primary language in the low 10 bits, a
// sublanguage above them.
bool isLanguageId(int id)
{
    const int language = id & 0x3ff;
    return language > 0 && language < 0x100 && (id >> 10) > 0;
}

// The characters of a text as the file holds them: code page bytes in Jet 3, UTF-16 in Jet 4.
// libmdb takes the character sets from the environment unless we give them, so they are ours. A
// Jet 3 header with a sort order or a code page that Windows has not is damaged, and its code page
// no guide to the text.
void setTextEncoding(MdbHandle* mdb)
{
    if (mdb->f->jet_version == MDB_VER_JET3 &&
        (!isWindowsCodePage(mdb->f->code_page) || !isLanguageId(mdb->f->lang_id)))
        throw firstPageDamaged();
    QByteArray source = QByteArrayLiteral("UTF-16LE");
    if (mdb->f->jet_version == MDB_VER_JET3)
        source = "CP" + QByteArray::number(mdb->f->code_page == 0 ? 1252 : mdb->f->code_page);
    mdb_iconv_close(mdb);
    mdb->iconv_out = reinterpret_cast<iconv_t>(-1); // libmdb writes with it; we never write
    mdb->iconv_in = iconv_open("UTF-8", source.constData());
    if (mdb->iconv_in == reinterpret_cast<iconv_t>(-1))
        throw EngineError(EngineError::NotOurDatabase,
                          QStringLiteral("The file's text is in code page %1, which cannot be read here.")
                              .arg(mdb->f->code_page));
}

qint64 fetchAll(MdbTableDef* table)
{
    qint64 count = 0;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table))
        ++count;
    return count;
}

// libmdb walks a table's records through its map of pages without looking at the map's size: a
// map shorter than its kind needs would have it read past the map.
bool hasSoundPageMap(const MdbTableDef& table)
{
    if (!table.usage_map || table.map_sz < 1)
        return false;
    switch (table.usage_map[0]) {
    case 0:
        return table.map_sz >= 5; // the first page's number, then one bit a page
    case 1:
        return true; // the numbers of pages of bits, each read whole
    default:
        return false;
    }
}

// The table's definition and columns; empty when they cannot be read.
TableHandle readTable(MdbCatalogEntry* entry)
{
    TableHandle table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()) || !hasSoundPageMap(*table))
        return {};
    return table;
}

// A file cut short, or one whose catalog is, would otherwise read as one with fewer tables.
void checkCatalog(MdbHandle* mdb)
{
    MdbCatalogEntry catalog{};
    catalog.mdb = mdb;
    std::strcpy(catalog.object_name, "MSysObjects");
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = 2;
    const TableHandle table = readTable(&catalog);
    if (!table)
        throw damaged(QStringLiteral("its list of tables cannot be read."));
    if (fetchAll(table.get()) != table->num_rows || !mdb_read_catalog(mdb, MDB_TABLE))
        throw damaged(QStringLiteral("its list of tables is incomplete."));
}

QString nameOf(const char* name)
{
    return QString::fromUtf8(name);
}

// The seconds into its day of a time stored as the fraction of a day, cut to the second, so a
// time of 23:59:59.6 stays on its day. A double holds most whole seconds a hair off: a fraction
// short of a second by no more than the precision of `stored` counts as that second.
qint64 secondsOfDay(double fraction, double stored)
{
    const double precision = std::nextafter(std::fabs(stored), HUGE_VAL) - std::fabs(stored);
    const auto seconds = static_cast<qint64>(std::floor((fraction + precision) * secondsPerDay));
    return std::min(seconds, secondsPerDay - 1);
}

// Jet stores a date and time as days since day 0, the time of day as the fraction; before day 0
// the whole days count back and the fraction still counts forward (-1.25 is 29 December 1899,
// 6:00).
QVariant dateTimeValue(double stored)
{
    if (!std::isfinite(stored) || std::fabs(stored) > lastDay + 1)
        return QDate();
    const double days = std::trunc(stored);
    const qint64 seconds = secondsOfDay(std::fabs(stored - days), stored);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    if (seconds == 0)
        return date;
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(seconds)), Qt::UTC);
}

// The bytes of each type of fixed size.
int fixedSize(int type)
{
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
        return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
        return 8;
    default:
        return 0;
    }
}

bool isReadable(int type)
{
    return type == MDB_BOOL || type == MDB_TEXT || fixedSize(type) > 0;
}

QVariant valueOf(MdbHandle* mdb, const MdbColumn& column, const MdbField& field)
{
    if (column.col_type == MDB_BOOL)
        return !field.is_null; // a Yes/No value lives in the row's null flags
    if (field.is_null)
        return {};
    // libmdb hands out where a damaged record says its value lies, even past the page.
    if (field.start < 0 || field.siz < fixedSize(column.col_type) ||
        qint64(field.start) + field.siz > mdb->fmt->pg_size)
        throw damaged(
            QStringLiteral("a record of the table %1 is cut short.").arg(nameOf(column.table->name)));
    const unsigned char* bytes = mdb->pg_buf + field.start;
    switch (column.col_type) {
    case MDB_BYTE:
        return int(bytes[0]);
    case MDB_INT:
        return int(qFromLittleEndian<qint16>(bytes));
    case MDB_LONGINT:
        return int(qFromLittleEndian<qint32>(bytes));
    case MDB_MONEY:
        return qlonglong(qFromLittleEndian<qint64>(bytes));
    case MDB_FLOAT:
        return double(qFromLittleEndian<float>(bytes));
    case MDB_DOUBLE:
        return qFromLittleEndian<double>(bytes);
    case MDB_DATETIME:
        return dateTimeValue(qFromLittleEndian<double>(bytes));
    default:
        break;
    }
    char* text = mdb_col_to_string(mdb, mdb->pg_buf, field.start, MDB_TEXT, field.siz);
    QString value = QString::fromUtf8(text);
    g_free(text);
    return value;
}

} // namespace

std::optional<JetFormat> jetFormatOf(QByteArrayView header)
{
    static const QByteArrayView signature("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    if (header.size() < jetHeaderSize || header.first(signature.size()) != signature)
        return std::nullopt;
    switch (qFromLittleEndian<quint32>(header.data() + 0x14)) {
    case MDB_VER_JET3:
        return JetFormat::Jet3;
    case MDB_VER_JET4:
        return JetFormat::Jet4;
    default:
        return std::nullopt;
    }
}

std::optional<JetFormat> jetFormatOfFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return jetFormatOf(file.read(jetHeaderSize));
}

struct JetReader::File
{
    MdbHandle* mdb = nullptr;
    ~File()
    {
        if (mdb)
            mdb_close(mdb);
    }

    TableHandle open(const QString& name) const
    {
        for (guint i = 0; i < mdb->catalog->len; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (!mdb_is_user_table(entry) ||
                nameOf(entry->object_name).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            TableHandle table = readTable(entry);
            if (!table)
                throw damaged(QStringLiteral("the definition of the table %1 cannot be read.").arg(name));
            return table;
        }
        throw EngineError(EngineError::TableNotFound,
                          QStringLiteral("The table '%1' was not found in the file.").arg(name));
    }
};

JetReader::JetReader(const QString& fileName) : m_file(std::make_unique<File>())
{
    const std::optional<JetFormat> format = jetFormatOfFile(fileName);
    if (!format)
        throw EngineError(EngineError::NotOurDatabase,
                          QStringLiteral("The file is not a database of the Jet 3 or Jet 4 format."));
    m_file->mdb = mdb_open(QFile::encodeName(fileName).constData(), MDB_NOFLAGS);
    if (!m_file->mdb)
        throw firstPageDamaged();
    const qint64 pageSize = m_file->mdb->fmt->pg_size;
    const qint64 size = QFileInfo(fileName).size();
    if (size % pageSize != 0 || size < 3 * pageSize)
        throw damaged(QStringLiteral("it is cut short."));
    setTextEncoding(m_file->mdb);
    checkCatalog(m_file->mdb);
}

JetReader::~JetReader() = default;

JetFormat JetReader::format() const
{
    return m_file->mdb->f->jet_version == MDB_VER_JET3 ? JetFormat::Jet3 : JetFormat::Jet4;
}

QStringList JetReader::tableNames() const
{
    QStringList names;
    for (guint i = 0; i < m_file->mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_file->mdb->catalog, i));
        if (mdb_is_user_table(entry))
            names.append(nameOf(entry->object_name));
    }
    return names;
}

std::vector<JetColumn> JetReader::columns(const QString& table) const
{
    const TableHandle t = m_file->open(table);
    std::vector<JetColumn> columns;
    for (guint i = 0; i < t->num_cols; ++i) {
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        columns.push_back({nameOf(column->name), column->col_type});
    }
    return columns;
}

qint64 JetReader::recordCount(const QString& table) const
{
    return m_file->open(table)->num_rows;
}

void JetReader::readRecords(const QString& table, const QStringList& columns,
                            const std::function<bool(const QVariantList& values)>& record) const
{
    MdbHandle* mdb = m_file->mdb;
    const TableHandle t = m_file->open(table);
    std::vector<int> wanted; // column numbers, in the order of `columns`
    for (const QString& name : columns) {
        int found = -1;
        for (guint i = 0; i < t->num_cols && found < 0; ++i) {
            if (nameOf(static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i))->name)
                    .compare(name, Qt::CaseInsensitive) == 0)
                found = static_cast<int>(i);
        }
        if (found < 0)
            throw EngineError::fieldNotFound(name, table);
        if (!isReadable(static_cast<MdbColumn*>(g_ptr_array_index(t->columns, found))->col_type))
            throw EngineError(EngineError::ConversionFailed,
                              QStringLiteral("The field '%1' of the table '%2' holds values of a type that "
                                             "cannot be read.")
                                  .arg(name, table));
        wanted.push_back(found);
    }

    std::vector<MdbField> fields(t->num_cols);
    QVariantList values(columns.size());
    qint64 count = 0;
    mdb_rewind_table(t.get());
    while (mdb_fetch_row(t.get())) {
        ++count;
        int start = 0;
        size_t length = 0;
        if (mdb_find_row(mdb, static_cast<int>(t->cur_row) - 1, &start, &length) != 0 ||
            mdb_crack_row(t.get(), start & rowOffsetMask, length, fields.data()) !=
                static_cast<int>(t->num_cols))
            throw damaged(QStringLiteral("a record of the table %1 cannot be read.").arg(table));
        for (size_t i = 0; i < wanted.size(); ++i) {
            const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, wanted[i]));
            values[static_cast<qsizetype>(i)] = valueOf(mdb, *column, fields[static_cast<size_t>(wanted[i])]);
        }
        if (!record(values))
            return;
    }
    if (count != t->num_rows)
        throw damaged(QStringLiteral("the table %1 holds %2 of its %3 records.")
                          .arg(table)
                          .arg(count)
                          .arg(t->num_rows));
}
