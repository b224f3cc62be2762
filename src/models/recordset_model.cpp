/*
 * Answers a view's questions from a cache of record blocks: data() and headerData() ask row() for
 * a record, and row() reads the block around it through ShownRecords when it is not cached. The
 * signals of ShownRecords keep the cache in step: a reset empties it, appended rows extend or drop
 * the block they fall in, and a changed row is read again in place. Extra roles are answered by
 * provider functions working on the same cached records.
 */
#include "models/recordset_model.h"

#include "data/data_source.h"
#include "data/engine_error.h"
#include "models/shown_records.h"
#include "platform/value_text.h"

#include <QLocale>

namespace {

// Row 600 lies in block 2 at offset 88, since 600 = 2 * 256 + 88.
constexpr int blockSize = 256;
constexpr int cachedBlocks = 16;

// As a bound box shows it, but amounts in the locale's currency form.
QString displayText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return QLocale().toCurrencyString(value.toDouble());
    return text::boundText(value);
}

} // namespace

RecordsetModel::RecordsetModel(DataSource& source, QStringList fields, QObject* parent)
    : RecordsetModel(*new ShownRecords(source, {}), std::move(fields), parent)
{
    // The model owns the ShownRecords it created itself; one passed to the other constructor stays
    // with its caller.
    m_shown.setParent(this);
}

RecordsetModel::RecordsetModel(ShownRecords& shown, QStringList fields, QObject* parent)
    : QAbstractTableModel(parent), m_shown(shown), m_requestedFields(std::move(fields))
{
    connect(&shown, &ShownRecords::rowsReset, this, [this] {
        beginResetModel();
        reload();
        endResetModel();
    });
    connect(&shown, &ShownRecords::rowsAppended, this, &RecordsetModel::appendRows);
    connect(&shown, &ShownRecords::rowChanged, this, &RecordsetModel::rereadRow);
    reload();
}

// Emits nothing itself, so the constructor can call it directly, while the reset handler wraps it
// in the begin and end calls views need. Without an open recordset the model is left with no rows
// and no columns.
void RecordsetModel::reload()
{
    m_blocks.clear();
    m_columns.clear();
    m_captions.clear();
    m_rowCount = 0;
    const Recordset* rs = m_shown.source().recordset();
    if (!rs)
        return;
    const TableDef& table = rs->table();
    if (m_requestedFields.isEmpty()) {
        for (size_t i = 0; i < table.fields.size(); ++i) {
            m_columns.push_back(static_cast<int>(i));
            m_captions.append(table.fields[i].name);
        }
    } else {
        for (const QString& name : m_requestedFields) {
            m_columns.push_back(table.fieldIndex(name));
            m_captions.append(name);
        }
    }
    m_rowCount = static_cast<int>(m_shown.rowCount());
}

// A block that ended with the old last row grows by the new rows; the others are read when shown.
void RecordsetModel::appendRows()
{
    const int count = static_cast<int>(m_shown.rowCount());
    if (count <= m_rowCount)
        return;
    // Read before the insertion is announced. If the read fails the rows are still announced, and
    // with no values to add, the cached block they fall in is dropped and read again when shown.
    std::vector<QVariantList> added;
    try {
        added = m_shown.rows(m_rowCount, count - m_rowCount);
    } catch (const EngineError&) {
        added.clear();
    }
    beginInsertRows({}, m_rowCount, count - 1);
    for (int index = m_rowCount; index < count; ++index) {
        const auto found = m_blocks.find(index / blockSize);
        if (found == m_blocks.end())
            continue;
        const auto offset = static_cast<size_t>(index - m_rowCount);
        // A record may join only at its own offset, otherwise later rows would show the wrong
        // values. Going from 300 to 302 rows, block 1 holds 44 records and takes rows 300 and 301
        // at offsets 44 and 45; a block of another length is dropped.
        if (found->size() == static_cast<size_t>(index % blockSize) && offset < added.size())
            found->push_back(added[offset]);
        else
            m_blocks.erase(found);
    }
    m_rowCount = count;
    endInsertRows();
}

void RecordsetModel::rereadRow(qsizetype index)
{
    if (index < 0 || index >= m_rowCount)
        return;
    const auto found = m_blocks.find(static_cast<int>(index / blockSize));
    // A row outside the cache needs no reading here, since row() fetches its block when a view
    // asks.
    if (found != m_blocks.end()) {
        const auto offset = static_cast<size_t>(index % blockSize);
        try {
            std::vector<QVariantList> fresh = m_shown.rows(index, 1);
            if (offset < found->size() && !fresh.empty())
                (*found)[offset] = std::move(fresh.front());
        } catch (const EngineError&) {
            // Dropping the block keeps the old values from being shown as current; the next
            // request tries to read it again.
            m_blocks.erase(found);
        }
    }
    const int row = static_cast<int>(index);
    Q_EMIT dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    if (!m_providedHeaderRoles.isEmpty())
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// Returns a pointer into the cache, to be used before anything else loads or changes a block. It
// is null for a row out of range, a failed read or an empty record.
const QVariantList* RecordsetModel::row(int index) const
{
    if (index < 0 || index >= m_rowCount)
        return nullptr;
    const int block = index / blockSize;
    auto found = m_blocks.find(block);
    if (found == m_blocks.end()) {
        // At the limit the whole cache is emptied rather than its oldest block, so it holds at
        // most 16 * 256 = 4096 records.
        if (m_blocks.size() >= cachedBlocks)
            m_blocks.clear();
        try {
            found =
                m_blocks.insert(block, m_shown.rows(static_cast<qsizetype>(block) * blockSize, blockSize));
        } catch (const EngineError&) {
            return nullptr; // the file went away under the view; it shows empty cells
        }
    }
    const auto offset = static_cast<size_t>(index % blockSize);
    if (offset >= found->size() || (*found)[offset].isEmpty())
        return nullptr;
    return &(*found)[offset];
}

// Sends no signal, so views already showing rows need providedRolesChanged() to ask again. With
// any role listed the provider must be callable, because data() calls it without a check.
void RecordsetModel::setRoleProvider(QList<int> roles, RoleProvider provider)
{
    m_providedRoles = std::move(roles);
    m_roleProvider = std::move(provider);
}

void RecordsetModel::setRowHeaderRoleProvider(QList<int> roles, RoleProvider provider)
{
    m_providedHeaderRoles = std::move(roles);
    m_headerRoleProvider = std::move(provider);
}

void RecordsetModel::providedRolesChanged()
{
    if (m_rowCount > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1), m_providedRoles);
    if (m_rowCount > 0 && !m_providedHeaderRoles.isEmpty())
        Q_EMIT headerDataChanged(Qt::Vertical, 0, m_rowCount - 1);
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    // Roles nobody answers are turned away before row() is called, so they cause no reading.
    if (!index.isValid() || (!text && !m_providedRoles.contains(role)))
        return {};
    const QVariantList* values = row(index.row());
    if (values && !text)
        return m_roleProvider(m_shown.source().recordset()->table(), *values, role);
    // A negative field index, or one beyond the record, gives an empty cell.
    const int field = m_columns[static_cast<size_t>(index.column())];
    if (!values || field < 0 || field >= values->size())
        return {};
    const QVariant& value = values->at(field);
    // Editing and other code get the typed value; only the display gets the formatted text.
    return role == Qt::EditRole ? value : QVariant(displayText(value));
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::InitialSortOrderRole)
        return Qt::AscendingOrder; // a column's first sort runs from A to Z
    if (orientation == Qt::Vertical && m_providedHeaderRoles.contains(role)) {
        const QVariantList* values = row(section);
        return values ? m_headerRoleProvider(m_shown.source().recordset()->table(), *values, role)
                      : QVariant();
    }
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    return {};
}
