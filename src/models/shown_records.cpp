/*
 * Translates between three ways to name a record: its row as shown, its position in the recordset
 * and its key. While inKeyOrder() holds, row and position are the same number and no key list is
 * kept; otherwise readKeys() fills m_keys with the keys in shown order, and the lookups go through
 * it. Signals from the data source either read the list again or patch it, and are then passed on
 * in terms of rows. A record stored or appended under a filter is remembered in m_kept, so that it
 * stays listed even if it does not match.
 */
#include "models/shown_records.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/sqlite_handles.h"
#include "data/text_match.h"
#include "models/collated_keys.h"

ShownRecords::ShownRecords(DataSource& source, QStringList searchedFields, QObject* parent)
    : QObject(parent), m_source(source), m_searchedFields(std::move(searchedFields))
{
    connect(&source, &DataSource::recordsReset, this, &ShownRecords::followReset);
    connect(&source, &DataSource::recordsAppended, this, &ShownRecords::followAppended);
    connect(&source, &DataSource::recordChanged, this, &ShownRecords::followStored);
    connect(&source, &DataSource::currentIndexChanged, this,
            [this](qsizetype position) { Q_EMIT currentRowChanged(rowOf(position)); });
    m_readFrom = source.recordset();
    m_recordCount = rowCount();
}

// A negative field index means no sort field, which leaves the records ordered by key.
void ShownRecords::sortBy(int fieldIndex, Qt::SortOrder order)
{
    m_sortField = fieldIndex;
    m_sortOrder = order;
    showAnew();
}

void ShownRecords::filterBy(const QString& text)
{
    // The folded forms are compared, so a change of the text that folds to the same search does
    // not run the query again.
    const QString folded = textmatch::searchFold(text);
    if (folded == m_filter)
        return;
    m_filter = folded;
    // Records kept in spite of the old filter have to match the new one like any other.
    m_kept.clear();
    showAnew();
    // Has to follow showAnew(), because it judges what is hidden by the new key list.
    showFirstRowInPlaceOfAHiddenCurrent();
}

// The entry fields show a coupon the grid shows, or none when it shows none, so that Delete never
// takes one the user cannot see in the grid; a coupon being added stays on the form.
void ShownRecords::showFirstRowInPlaceOfAHiddenCurrent()
{
    const Recordset* rs = m_source.recordset();
    if (!rs || rs->editMode() == Recordset::EditMode::Adding)
        return;
    if (rowCount() == 0) {
        // Having no current record gives position -1 and so row -1, which counts as hidden: the
        // first row then becomes current.
        if (rs->hasCurrent())
            m_source.moveToNone();
    } else if (rowOf(currentPosition()) < 0) {
        m_source.moveTo(positionAt(0));
    }
}

// The data source's current record stays current; its row follows.
void ShownRecords::showAnew()
{
    try {
        readKeys();
    } catch (const EngineError&) {
        // Views are told of the empty list before the error goes on to the caller, so they do not
        // keep rows that are no longer there.
        m_keys.clear();
        Q_EMIT rowsReset();
        throw;
    }
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(rowOf(currentPosition()));
}

void ShownRecords::followReset()
{
    // Runs as a slot, and Qt does not support exceptions leaving one through the signal, so a
    // failure ends here, unlike in showAnew().
    try {
        readKeys();
    } catch (const EngineError&) {
        m_keys.clear(); // the file went away under the view: it shows nothing until read again
    }
    Q_EMIT rowsReset();
}

void ShownRecords::followAppended()
{
    const Recordset* rs = m_source.recordset();
    if (rs && !inKeyOrder()) {
        // New records go to the end whatever the sort order or filter, and take their sorted place
        // at the next readKeys(). In a list of 10 rows the first new one becomes row 10.
        for (qsizetype position = m_recordCount; position < rs->size(); ++position) {
            const qint64 key = rs->keyAtPosition(position);
            // The map is extended only if it has been built; otherwise rowsByKey() will include
            // the new key when it first runs.
            if (m_rowByKey)
                m_rowByKey->emplace(key, static_cast<qsizetype>(m_keys.size()));
            m_keys.push_back(key);
            if (isFiltered())
                m_kept.insert(key);
        }
    }
    m_recordCount = rs ? rs->size() : 0;
    Q_EMIT rowsAppended();
}

void ShownRecords::followStored(qsizetype position)
{
    const Recordset* rs = m_source.recordset();
    // An edited record that stops matching stays listed until the filter changes. Its row does not
    // move here either, even if the sort field was the one edited.
    if (rs && isFiltered() && position >= 0 && position < rs->size())
        m_kept.insert(rs->keyAtPosition(position));
    const qsizetype row = rowOf(position);
    if (row >= 0)
        Q_EMIT rowChanged(row);
}

void ShownRecords::readKeys()
{
    const Recordset* rs = m_source.recordset();
    // Keys kept from one recordset mean nothing in another, where the same number may belong to a
    // different record.
    if (rs != m_readFrom) {
        m_kept.clear(); // another file
        m_readFrom = rs;
    }
    m_keys.clear();
    // The map is derived from m_keys, so it must go whenever the list is read again; a stale one
    // would return old rows.
    m_rowByKey.reset();
    m_recordCount = rs ? rs->size() : 0;
    if (!rs || inKeyOrder())
        return;
    Statement select(rs->database()->connection(), keysSql(rs->table()));
    // These conditions mirror those in keysSql(): a parameter is bound only when the statement
    // contains it.
    if (isFiltered()) {
        select.bind(1, m_filter);
        if (!m_kept.empty())
            select.bind(2, jsonKeyList({m_kept.begin(), m_kept.end()}));
    }
    if (sortsByText(rs->table())) {
        m_keys = keysInCollatedOrder(select, m_sortOrder);
        return;
    }
    m_keys.reserve(static_cast<size_t>(m_recordCount));
    while (select.step())
        m_keys.push_back(select.integer(0));
}

bool ShownRecords::sortsByText(const TableDef& table) const
{
    return m_sortField >= 0 && table.fields.at(static_cast<size_t>(m_sortField)).type == FieldType::Text;
}

QString ShownRecords::keysSql(const TableDef& table) const
{
    const QString sortColumn = m_sortField >= 0
                                   ? quotedIdentifier(table.fields.at(static_cast<size_t>(m_sortField)).name)
                                   : QString();
    // The text form fills %1 here and leaves %2, the other leaves %1; the next arg() fills the
    // lowest place left, which is the table name in both.
    QString sql = sortsByText(table) ? QStringLiteral("SELECT rowid, %1 FROM %2").arg(sortColumn)
                                     : QStringLiteral("SELECT rowid FROM %1");
    sql = sql.arg(quotedIdentifier(table.name));
    if (isFiltered()) {
        QStringList searched;
        for (const QString& field : m_searchedFields)
            searched.append(quotedIdentifier(field));
        sql += QStringLiteral(" WHERE snip_contains(?1, %1)").arg(searched.join(QStringLiteral(", ")));
        if (!m_kept.empty())
            sql += QStringLiteral(" OR rowid IN (SELECT value FROM json_each(?2))");
    }
    // The second key parts texts that differ only in case, so equal ones stay adjacent for the
    // grouping. The sort order is left out, since keysInCollatedOrder() does the reversing.
    if (sortsByText(table)) // the order keysInCollatedOrder starts from
        return sql + QStringLiteral(" ORDER BY %1 COLLATE NOCASE, %1 DESC, rowid").arg(sortColumn);
    const QString direction = m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString();
    // The key breaks ties in the same direction as the field, which makes descending the exact
    // reverse of ascending.
    QString order = QStringLiteral("rowid") + direction;
    if (m_sortField >= 0)
        order = sortColumn + direction + QStringLiteral(", ") + order;
    return sql + QStringLiteral(" ORDER BY ") + order;
}

// While a record is being added there is no position to show, so that case gives -1 just as having
// no current record does.
qsizetype ShownRecords::currentPosition() const
{
    const Recordset* rs = m_source.recordset();
    if (!rs || rs->editMode() == Recordset::EditMode::Adding || !rs->hasCurrent())
        return -1;
    return rs->position();
}

qsizetype ShownRecords::rowCount() const
{
    if (!inKeyOrder())
        return static_cast<qsizetype>(m_keys.size());
    const Recordset* rs = m_source.recordset();
    return rs ? rs->size() : 0;
}

qsizetype ShownRecords::positionAt(qsizetype row) const
{
    const Recordset* rs = m_source.recordset();
    if (!rs || row < 0 || row >= rowCount())
        return -1;
    if (inKeyOrder())
        return row;
    // A listed key the recordset no longer finds gives -1, which callers must expect even for a
    // valid row.
    return rs->positionOfKey(m_keys[static_cast<size_t>(row)]).value_or(-1);
}

qsizetype ShownRecords::rowOf(qsizetype position) const
{
    const Recordset* rs = m_source.recordset();
    if (!rs || position < 0 || position >= rs->size())
        return -1;
    if (inKeyOrder())
        return position;
    const auto& rows = rowsByKey();
    const auto found = rows.find(rs->keyAtPosition(position));
    // No entry means the record exists but the filter hides it.
    return found == rows.end() ? -1 : found->second;
}

// Built at the first lookup, so sorting alone does not pay for it. It stays right because
// readKeys() discards it and followAppended() extends it.
const std::unordered_map<qint64, qsizetype>& ShownRecords::rowsByKey() const
{
    if (!m_rowByKey) {
        m_rowByKey.emplace();
        m_rowByKey->reserve(m_keys.size());
        for (size_t row = 0; row < m_keys.size(); ++row)
            m_rowByKey->emplace(m_keys[row], static_cast<qsizetype>(row));
    }
    return *m_rowByKey;
}

std::vector<QVariantList> ShownRecords::rows(qsizetype first, qsizetype count) const
{
    const Recordset* rs = m_source.recordset();
    if (!rs)
        return {};
    if (inKeyOrder())
        return rs->rows(first, count);
    // Cuts the request to the rows there are: with 300 rows, 256 rows from row 256 become the 44
    // rows up to 299, and a start past the end gives none.
    first = std::clamp<qsizetype>(first, 0, rowCount());
    const qsizetype last = std::min(first + count, rowCount());
    return rs->rowsOfKeys({m_keys.begin() + first, m_keys.begin() + last});
}
