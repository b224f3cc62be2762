/*
 * Moves the records of a Jet file into a new data file of the same kind, in two stages:
 * checkJetTables compares the file's tables and columns with those of the kind, and copyJetRecords
 * then reads, checks and stores record by record. A mismatch of structure throws and ends the
 * work, while a record that breaks a rule only adds a line to the refusals and the copy goes on.
 * One TableCopy per table ties field names, definitions and values together by position, so their
 * order must stay the same from reading to inserting.
 */
#include "jet/jet_records.h"

#include "coupons/coupon_checks.h"
#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/once_in_any_case.h"
#include "data/record_inserter.h"
#include "jet/jet_reader.h"
#include "platform/dialogs.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Currency travels as whole ten-thousandths: 12.34 is 123400.
constexpr qint64 currencyScale = 10000;

[[noreturn]] void notOfKind(const QString& why)
{
    throw EngineError(EngineError::NotOurDatabase, why);
}

// Compares both ways: each column of the file must be a field of the table, and each field to be
// copied must be a column of the file.
void checkColumns(const JetReader& reader, const TableDef& table, DataFileKind kind)
{
    const std::vector<JetColumn> columns = reader.columns(table.name);
    QSet<QString> present;
    for (const JetColumn& column : columns) {
        const FieldDef* field = table.field(column.name);
        if (!field)
            notOfKind(QStringLiteral("The table '%1' holds a field '%2', which a %3 has not.")
                          .arg(table.name, column.name, kindName(kind)));
        // An autoincrement field may have any column type here.
        if (!field->autoIncrement && column.type != static_cast<int>(field->type))
            notOfKind(QStringLiteral("The field '%1' of the table '%2' holds values of another type than a "
                                     "%3's.")
                          .arg(field->name, table.name, kindName(kind)));
        // Kept as the definition spells it, because the lookup below is case-sensitive.
        present.insert(field->name);
    }
    for (const QString& name : table.givenFields()) {
        if (!present.contains(name))
            notOfKind(QStringLiteral("The table '%1' has no field '%2'.").arg(table.name, name));
    }
}

// Whether the double that callers see an amount as holds it to the ten-thousandth.
bool holdsExactly(qlonglong tenThousandths)
{
    // A double has 53 bits for the number, so large amounts lose their last digit:
    // 9007199254740993 becomes 9007199254740992 in the cast and the comparison fails.
    const double amount = static_cast<double>(tenThousandths) / static_cast<double>(currencyScale);
    return std::llround(amount * static_cast<double>(currencyScale)) == tenThousandths;
}

// The fields of a table that a copied record fills, with what checks the records.
struct TableCopy
{
    TableCopy(const TableDef& table, DataFileKind kind) : table(table), names(table.givenFields())
    {
        for (const QString& name : names)
            fields.push_back(table.field(name));
        // A list holds each value once, in any letter case.
        if (kind != DataFileKind::Coupon)
            unique.emplace();
    }
    // `name` must be spelled exactly as in `names`; for any other, indexOf gives -1, which is no
    // valid index.
    const QVariant& value(const QVariantList& read, const char* name) const
    {
        return read[names.indexOf(QLatin1String(name))];
    }

    // Held by reference, so the definition must outlive the copy.
    const TableDef& table;
    QStringList names;
    // Parallel to `names`: entry i defines value i of a record read.
    std::vector<const FieldDef*> fields;
    // Set for lists only, and so also what tells a list from a coupon file in refusal() and
    // placeOf().
    std::optional<OnceInAnyCase> unique;
};

// The checks of the coupon entry form, on a coupon's values as read.
std::optional<QString> couponRefusal(const TableCopy& coupons, const QVariantList& read)
{
    // A null text reaches the checks as an empty string and a null Value as 0; only a null
    // Expiration stays absent. A Value of 12500 is checked as 1.25, an Expiration with a time by
    // its date alone.
    auto text = [&](const char* name) { return coupons.value(read, name).toString(); };
    const QVariant expiration = coupons.value(read, "Expiration");
    const CouponEntries entries{
        text("Brand"),
        text("Product"),
        text("Category"),
        coupons.value(read, "Value").toLongLong() / static_cast<double>(currencyScale),
        expiration.isNull() ? std::nullopt
                            : std::optional<QDate>(expiration.typeId() == QMetaType::QDateTime
                                                       ? expiration.toDateTime().date()
                                                       : expiration.toDate()),
        coupons.value(read, "Quantity").toDouble()};
    if (const auto refusal = checkCouponEntries(entries))
        return refusal->message;
    return std::nullopt;
}

// The reason a record read may not be stored, or nothing; `stored` takes the values as the file
// stores them.
std::optional<QString> refusal(TableCopy& copy, const QVariantList& read, QVariantList& stored)
{
    if (!copy.unique) {
        if (auto reason = couponRefusal(copy, read))
            return reason;
    }
    // The caller reuses one list for all records. After a refusal it may be partly filled and must
    // not be inserted.
    stored.clear();
    try {
        for (qsizetype i = 0; i < read.size(); ++i) {
            const FieldDef& field = *copy.fields[static_cast<size_t>(i)];
            if (field.type != FieldType::Currency || read[i].isNull()) {
                stored.append(storableValue(field, read[i]));
                continue;
            }
            // Amounts stay integers up to storage; the double serves only to test whether the
            // amount survives the conversion.
            const qlonglong amount = storedAmount(field, read[i].toLongLong());
            if (!holdsExactly(amount))
                return QStringLiteral("The amount %1 cannot be stored exactly in the field '%2'.")
                    .arg(exactAmountText(amount), field.name);
            stored.append(amount);
        }
    } catch (const EngineError& error) {
        // A value that cannot be converted refuses its own record instead of ending the copy.
        return error.description();
    }
    // Comes last, so a record refused above does not use up its value for a later one.
    if (copy.unique && !copy.unique->take(stored.first().toString()))
        return OnceInAnyCase::repeatRefusal;
    return std::nullopt;
}

// Where a refused record stands: its table, its place there and, for a list, its value.
QString placeOf(const TableCopy& copy, qint64 record, const QVariantList& read)
{
    if (!copy.unique)
        return QStringLiteral("%1, record %2").arg(copy.table.name).arg(record);
    return QStringLiteral("%1, record %2 (\"%3\")")
        .arg(copy.table.name)
        .arg(record)
        .arg(read.first().toString());
}

} // namespace

QString kindName(DataFileKind kind)
{
    switch (kind) {
    case DataFileKind::Coupon:
        return QStringLiteral("coupon file");
    case DataFileKind::ShoppingList:
        return QStringLiteral("shopping list");
    default:
        return QStringLiteral("field list");
    }
}

void checkJetTables(const JetReader& reader, DataFileKind kind)
{
    const std::vector<TableDef> tables = tablesOfKind(kind);
    for (const QString& name : reader.tableNames()) {
        if (name.startsWith(QLatin1Char('~')))
            continue; // Access's own temporary tables
        const bool ours = std::any_of(tables.begin(), tables.end(), [&name](const TableDef& table) {
            return table.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!ours)
            notOfKind(
                QStringLiteral("It holds the table '%1', which a %2 has not.").arg(name, kindName(kind)));
    }
    // A table the file lacks is caught here too, since columns() throws for it.
    for (const TableDef& table : tables)
        checkColumns(reader, table, kind);
}

std::optional<JetRecordsCopied> copyJetRecords(const JetReader& reader, DataFileKind kind,
                                               const std::shared_ptr<Database>& database,
                                               const std::function<bool(qint64 read)>& progress)
{
    JetRecordsCopied copied;
    qint64 read = 0;
    bool stopped = false;
    for (const TableDef& table : tablesOfKind(kind)) {
        TableCopy copy(table, kind);
        RecordInserter inserter(database, table, copy.names);
        // Counts from 1 within this table, for placeOf(), while `read` runs on across the tables
        // and includes refused records.
        qint64 record = 0;
        QVariantList stored;
        reader.readRecords(table.name, copy.names, [&](const QVariantList& values) {
            ++record;
            if (++read % Progress::recordsBetweenSteps == 0 && !progress(read)) {
                // readRecords returns the same way after a stop as at the end of the table, so the
                // flag carries the difference.
                stopped = true;
                return false;
            }
            if (const auto reason = refusal(copy, values, stored)) {
                copied.refusals.append(placeOf(copy, record, values) + QStringLiteral(": ") + *reason);
                return true;
            }
            inserter.insert(stored);
            ++copied.stored;
            return true;
        });
        // Leaves before this table's commit; tables finished earlier have already had theirs.
        if (stopped)
            return std::nullopt;
        inserter.commit();
    }
    // Reports the final total, which the steps above miss unless it is a multiple of
    // recordsBetweenSteps. A stop here still yields no result, though every table is committed.
    if (!progress(read))
        return std::nullopt;
    return copied;
}
