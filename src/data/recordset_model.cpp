/*
 * Serves the records of a data source's recordset as a table model, reading rows in blocks when a
 * cell is first asked for. reload() takes the columns, captions and row count from the recordset;
 * data() then gets its record through row(), which fills the block cache. Cached values stand
 * until the source signals recordsReset or the cache fills up.
 */
#include "data/recordset_model.h"

#include "data/data_source.h"
#include "data/engine_error.h"
#include "data/field_value.h"

#include <QLocale>

namespace {

// Row 600, for example, lies in block 2 (rows 512 to 767) at offset 88.
constexpr int blockSize = 256;
constexpr int cachedBlocks = 16;

// As a bound box shows it, but amounts in the locale's currency form.
QString displayText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return QLocale().toCurrencyString(value.toDouble());
    return boundText(value);
}

} // namespace

RecordsetModel::RecordsetModel(DataSource& source, QStringList fields, QObject* parent)
    : QAbstractTableModel(parent), m_source(source), m_requestedFields(std::move(fields))
{
    connect(&source, &DataSource::recordsReset, this, [this] {
        beginResetModel();
        reload();
        endResetModel();
    });
    reload();
}

void RecordsetModel::reload()
{
    m_blocks.clear();
    m_columns.clear();
    m_captions.clear();
    m_rowCount = 0;
    const Recordset* rs = m_source.recordset();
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
            // A name the table lacks gives -1: the column keeps its caption and data() leaves its
            // cells empty.
            m_columns.push_back(table.fieldIndex(name));
            m_captions.append(name);
        }
    }
    m_rowCount = rs->RecordCount();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// The pointer leads into the block cache, so use it before the next call of row() or reload(),
// either of which may clear the blocks.
const QVariantList* RecordsetModel::row(int index) const
{
    const Recordset* rs = m_source.recordset();
    if (!rs || index < 0 || index >= m_rowCount)
        return nullptr;
    const int block = index / blockSize;
    auto found = m_blocks.find(block);
    if (found == m_blocks.end()) {
        // A full cache is emptied whole, so at most 16 blocks, 4096 rows, are held at once.
        if (m_blocks.size() >= cachedBlocks)
            m_blocks.clear();
        try {
            found = m_blocks.insert(block, rs->rows(static_cast<qsizetype>(block) * blockSize, blockSize));
        } catch (const EngineError&) {
            return nullptr; // the file went away under the view; it shows empty cells
        }
    }
    const auto offset = static_cast<size_t>(index % blockSize);
    // The last block can hold fewer than 256 rows, hence the check against its real size.
    if (offset >= found->size() || (*found)[offset].isEmpty())
        return nullptr;
    return &(*found)[offset];
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariantList* values = row(index.row());
    const int field = m_columns[static_cast<size_t>(index.column())];
    if (!values || field < 0 || field >= values->size())
        return {};
    const QVariant& value = values->at(field);
    // The edit role hands out the typed value; text is made for display alone.
    return role == Qt::EditRole ? value : QVariant(displayText(value));
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    return {};
}
