#include "csv/csv_commands.h"

#include "coupons/coupon_editor.h"
#include "coupons/pick_list_upkeep.h"
#include "csv/csv_fields.h"
#include "csv/csv_reader.h"
#include "csv/csv_rows.h"
#include "csv/csv_writer.h"
#include "csv/table_row_rules.h"
#include "data/data_sources.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "data/once_in_any_case.h"
#include "data/record_inserter.h"
#include "data/table_scan.h"
#include "platform/counted_text.h"
#include "platform/dialogs.h"
#include "state/app_state.h"
#include "state/error_report.h"
#include "state/refused_records.h"
#include "state/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <tuple>

namespace {

const QString csvFilter = QStringLiteral("CSV Files (*.csv)|*.csv|All files (*.*)|*.*");

// Fields read in the order of a list of names known only at run time.
struct NamedFields : ScanFields
{
    // Handles are added in the order of the names, so handle i belongs to name i. csvText relies
    // on this when it pairs them with its field definitions.
    explicit NamedFields(const QStringList& names)
    {
        for (const QString& name : names)
            handles.push_back(field(name));
    }
    std::vector<Field> handles;
};

// Writes the records of the table as CSV text into `out` a block at a time, so that a large file
// is never held whole: a byte-order mark, so that spreadsheets read the text as UTF-8, the header
// of field names, then a line per record in record order. Returns how many records there were;
// a write that fails shows when the file is committed.
qsizetype writeCsvText(const Recordset& records, const TableDef& table, QIODevice& out)
{
    qsizetype count = 0;
    const QStringList fields = table.givenFields(); // a CSV file holds no automatic number
    std::vector<const FieldDef*> defs;
    for (const QString& name : fields)
        defs.push_back(table.field(name));
    QByteArray text(csvByteOrderMark);
    appendCsvRecord(text, fields);
    const NamedFields read(fields);
    TableScan scan(records.database(), table, read);
    QStringList cells;
    for (auto block = scan.nextBlock(); !block.empty(); block = scan.nextBlock()) {
        for (const TableScan::Record& record : block) {
            cells.clear();
            for (int i = 0; i < static_cast<int>(defs.size()); ++i)
                cells.append(csv::fieldText(*defs[static_cast<size_t>(i)],
                                            record.value(read.handles[static_cast<size_t>(i)])));
            appendCsvRecord(text, cells);
            ++count;
        }
        out.write(text);
        text.resize(0); // keeps its room for the next block
    }
    out.write(text);
    return count;
}

} // namespace

// The values of the imported coupons for each pick list, each once, in the order they come.
struct CsvCommands::PickListValues
{
    std::array<QStringList, std::tuple_size_v<decltype(pickListCouponFields)>> values;
    std::array<OnceInAnyCase, std::tuple_size_v<decltype(pickListCouponFields)>> taken;
    void add(const QStringList& fields, const QVariantList& record);
};

void CsvCommands::PickListValues::add(const QStringList& fields, const QVariantList& record)
{
    for (size_t list = 0; list < std::tuple_size_v<decltype(pickListCouponFields)>; ++list) {
        const QString value = record[fields.indexOf(pickListCouponFields[list])].toString();
        if (!value.isEmpty() && taken[list].take(value))
            values[list].append(value);
    }
}

CsvCommands::CsvCommands(const AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data,
                         CouponEditor& coupons)
    : m_state(state), m_shell(shell), m_dialogs(dialogs), m_data(data), m_coupons(coupons)
{
}

CsvCommands::Target CsvCommands::coupons()
{
    return {m_data.datcoupons, couponsTable(), QStringLiteral("Coupons"),
            "%n coupon",       "%n coupons",   couponFileError};
}

CsvCommands::Target CsvCommands::shoppingList()
{
    return {m_data.datShopping, shoppingListTable(), QStringLiteral("Shopping List"),
            "%n list item",     "%n list items",     shoppingListError};
}

QString CsvCommands::Target::counted(qint64 count) const
{
    return countedText(count, one, many);
}

void CsvCommands::mnuFileExportCsvCoupons_Click()
{
    if (m_state.GotCFile)
        exportTo(coupons());
}

void CsvCommands::mnuFileExportCsvShopping_Click()
{
    if (m_state.GotSFile)
        exportTo(shoppingList());
}

void CsvCommands::mnuFileImportCsvCoupons_Click()
{
    if (!m_state.GotCFile)
        return;
    // The import works on this object by reference, so it has to live until importInto returns.
    CouponRowRules rules;
    importInto(coupons(), rules);
}

void CsvCommands::mnuFileImportCsvShopping_Click()
{
    if (!m_state.GotSFile)
        return;
    // The rules are built inside the try block, since reading the existing Item texts can fail,
    // but are needed after it. The optional bridges the two scopes.
    std::optional<ShoppingRowRules> rules;
    try {
        rules.emplace(fieldTexts(m_data.datShopping.records().database(),
                                 m_data.datShopping.records().table(), QStringLiteral("Item")));
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, shoppingList().errorContext, error, [this] { m_shell.RefreshData(); });
        return;
    }
    importInto(shoppingList(), *rules);
}

void CsvCommands::exportTo(const Target& target)
{
    const QFileInfo dataFile(target.source.records().database()->fileName());
    const std::optional<QString> fileName = m_dialogs.saveFileName(
        csvFilter, dataFile.dir().filePath(dataFile.completeBaseName() + QStringLiteral(".csv")));
    if (!fileName)
        return;
    if (m_data.holdsFile(*fileName)) {
        m_dialogs.message(QStringLiteral("%1 is an open data file.\rChoose another name for the CSV file.")
                              .arg(QDir::toNativeSeparators(*fileName)));
        return;
    }
    QSaveFile file(*fileName);
    const auto cannotWrite = [&] {
        m_dialogs.message(QStringLiteral("%1 could not be written.\r%2")
                              .arg(QDir::toNativeSeparators(*fileName), file.errorString()),
                          Dialogs::defaultTitle, Dialogs::Icon::Warning);
    };
    if (!file.open(QIODevice::WriteOnly)) {
        cannotWrite();
        return;
    }
    qsizetype records = 0;
    try {
        records = writeCsvText(target.source.records(), target.table, file);
    } catch (const EngineError& error) {
        file.cancelWriting(); // the file stays as it was
        reportThenRefresh(m_dialogs, target.errorContext, error, [this] { m_shell.RefreshData(); });
        return;
    }
    if (!file.commit()) {
        cannotWrite();
        return;
    }
    m_dialogs.message(
        QStringLiteral("%1 written to %2.").arg(target.counted(records), QFileInfo(*fileName).fileName()));
}

void CsvCommands::importInto(const Target& target, CsvRowRules& rules)
{
    const std::optional<QString> fileName = m_dialogs.openFileName(csvFilter, 1);
    if (!fileName)
        return;
    const QString shownName = QFileInfo(*fileName).fileName();
    // Reading an open data file here would drop the engine's locks on it when the read ends.
    if (m_data.holdsFile(*fileName)) {
        m_dialogs.message(QStringLiteral("%1 is an open data file.\rChoose a CSV file to import.")
                              .arg(QDir::toNativeSeparators(*fileName)));
        return;
    }
    QFile file(*fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs.message(QStringLiteral("%1 cannot be read.\r%2")
                              .arg(QDir::toNativeSeparators(*fileName), file.errorString()),
                          Dialogs::defaultTitle, Dialogs::Icon::Warning);
        return;
    }
    const QByteArray text = csvTextAsUtf8(file.readAll());
    file.close();

    std::optional<CsvRows> rows;
    try {
        const std::unique_ptr<Progress> progress =
            m_dialogs.showProgress(QStringLiteral("Reading %1...").arg(shownName),
                                   QStringLiteral("Import ") + target.title, text.size());
        rows = readCsvRows(text, target.table, rules,
                           [&progress](qint64 bytes) { return progress->setValue(bytes); });
    } catch (const CsvFileRefused& refused) {
        m_dialogs.message(QStringLiteral("%1 cannot be imported.\r%2").arg(shownName, refused.reason()),
                          Dialogs::defaultTitle, Dialogs::Icon::Warning);
        return;
    }
    if (!rows || !acceptRows(target, shownName, *rows))
        return;
    if (&target.source == &m_data.datcoupons && m_coupons.isEntering())
        m_coupons.cancelEntry();
    const bool pickLists = &target.source == &m_data.datcoupons && m_state.GotFields;
    PickListValues offered;
    if (!storeRows(target, text, *rows, pickLists ? &offered : nullptr))
        return;
    if (pickLists)
        growPickLists(offered);
    refreshAfter(target);
    m_dialogs.message(
        QStringLiteral("%1 imported from %2.").arg(target.counted(rows->takenCount), shownName));
}

// Says how many rows can be stored and lists those refused; true when the user chooses to store.
bool CsvCommands::acceptRows(const Target& target, const QString& fileName, const CsvRows& rows)
{
    const QString title = QStringLiteral("Import ") + target.title;
    const QString refused = countedText(rows.refusals.size(), "%n row is", "%n rows are");
    if (rows.takenCount == 0) {
        if (rows.refusals.isEmpty())
            m_dialogs.message(QStringLiteral("%1 holds no rows to import.").arg(fileName), title,
                              Dialogs::Icon::Warning);
        else
            showAllRefused(m_dialogs,
                           QStringLiteral("No row of %1 can be imported; %2 refused:").arg(fileName, refused),
                           title, rows.refusals);
        return false;
    }
    QString text = QStringLiteral("%1 of %2 can be imported.").arg(target.counted(rows.takenCount), fileName);
    if (!rows.refusals.isEmpty())
        text += QStringLiteral(" %1 refused and will not be imported:").arg(refused);
    return askToGoOnWithout(m_dialogs, text, title,
                            QStringLiteral("Import %1").arg(target.counted(rows.takenCount)), rows.refusals);
}

// In one transaction: true once every row is stored; false, with none stored, after a failure or
// a Cancel. The rows are read from `text` again as they are stored; `offered` hears of their
// pick-list values.
bool CsvCommands::storeRows(const Target& target, QByteArrayView text, const CsvRows& rows,
                            PickListValues* offered)
{
    const qint64 count = rows.takenCount;
    try {
        Recordset& records = target.source.records();
        RecordInserter inserter(records.database(), target.table, rows.fields);
        // Writing the stored records into the file at the commit takes about a ninth of the time.
        const qint64 committing = count / 8;
        const std::unique_ptr<Progress> progress =
            m_dialogs.showProgress(QStringLiteral("Storing %1...").arg(target.counted(count)),
                                   QStringLiteral("Import ") + target.title, count + committing);
        qint64 stored = 0;
        const bool all = readTakenRecords(text, target.table, rows, [&](const QVariantList& values) {
            if (stored % Progress::recordsBetweenSteps == 0 && !progress->setValue(stored))
                return false;
            inserter.insert(values);
            if (offered)
                offered->add(rows.fields, values);
            ++stored;
            return true;
        });
        if (!all || !progress->setValue(count))
            return false;
        inserter.commit();
        progress->setValue(count + committing);
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, target.errorContext, error, [this] { m_shell.RefreshData(); });
        return false;
    }
    return true;
}

// The pick lists grow from the imported coupons as from coupons saved in the entry form, each
// value offered once; in one transaction of the field list file.
void CsvCommands::growPickLists(const PickListValues& offered)
{
    const auto sources = m_data.pickLists();
    try {
        Transaction transaction(*m_data.datBrand.records().database());
        for (size_t list = 0; list < sources.size(); ++list) {
            const QString valueField = sources[list]->records().table().fields[1].name;
            for (const QString& value : offered.values[list])
                addPickListValue(*sources[list], valueField, value);
        }
        transaction.commit();
    } catch (const EngineError&) {
        m_dialogs.message(fieldListError);
    }
}

void CsvCommands::refreshAfter(const Target& target)
{
    try {
        // The order matters: MoveLast follows the refresh so that its position is the one in
        // effect when the counts are updated.
        m_shell.RefreshData();
        target.source.records().MoveLast();
        m_shell.UpdateCounts();
    } catch (const EngineError& error) {
        // The rows are stored by now, so an error is only reported and importInto still announces
        // the import.
        showErrorReport(m_dialogs, target.errorContext, error);
    }
}
