#pragma once

#include "data/data_source.h"

#include <QObject>
#include <QStringList>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct TableDef;

// The records a view shows of a data source, in the order it shows them. Until a sort or a filter
// is set, that is every record in key order, read through the data source's recordset. Then SQLite
// finds the records whose searched fields hold the filter text (without regard to letter case or
// accents) and orders them by the sort field (a text as the user's language sorts words,
// collated_keys.h) and then by key; only their keys are held here, and a view reads the rows it shows. A
// record stored through the data source while a filter is set stays shown until the filter changes, also when
// it no longer matches; a record added joins the end until the records are read again.
class ShownRecords : public QObject, public RowOrder
{
    Q_OBJECT
public:
    // `searchedFields` are the fields a filter text is looked for in.
    ShownRecords(DataSource& source, QStringList searchedFields, QObject* parent = nullptr);

    DataSource& source() const { return m_source; }
    // Sorts by the field of the table at `fieldIndex`, or by key for -1. Both throw EngineError
    // when the file cannot be read, and the rows are then empty until the records are read again.
    void sortBy(int fieldIndex, Qt::SortOrder order);
    // Shows only the records that hold `text` (all of them for an empty text). When the current
    // record is not among them, the first record shown becomes current, or none when none is
    // shown (storing the bound edits, as any move does).
    void filterBy(const QString& text);
    bool isFiltered() const { return !m_filter.isEmpty(); }

    qsizetype rowCount() const override;
    qsizetype positionAt(qsizetype row) const override;
    qsizetype rowOf(qsizetype position) const override;
    // Field values of up to `count` rows from `first` on; an empty list for a record that has gone.
    std::vector<QVariantList> rows(qsizetype first, qsizetype count) const;

Q_SIGNALS:
    // The rows are to be read anew.
    void rowsReset();
    // Rows joined the end; those before them stand as they were.
    void rowsAppended();
    void rowChanged(qsizetype row);
    // The row of the data source's current record; -1 when none shows it.
    void currentRowChanged(qsizetype row);

private:
    bool inKeyOrder() const { return m_sortField < 0 && m_filter.isEmpty(); }
    void showAnew();
    void showFirstRowInPlaceOfAHiddenCurrent();
    void followReset();
    void followAppended();
    void followStored(qsizetype position);
    void readKeys();
    QString keysSql(const TableDef& table) const;
    bool sortsByText(const TableDef& table) const;
    qsizetype currentPosition() const;
    const std::unordered_map<qint64, qsizetype>& rowsByKey() const;

    DataSource& m_source;
    QStringList m_searchedFields;
    int m_sortField = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filter; // folded for the search
    const Recordset* m_readFrom = nullptr;
    qsizetype m_recordCount = 0; // the recordset's records when the rows last followed it
    std::vector<qint64> m_keys;  // of the rows, while sorted or filtered
    std::unordered_set<qint64> m_kept;
    mutable std::optional<std::unordered_map<qint64, qsizetype>> m_rowByKey;
};
