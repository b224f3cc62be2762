#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>

class DataSource;
class ShownRecords;
struct TableDef;

// A read-only table model over the records a data source shows that fetches rows in blocks as a
// view asks for them, so a large table is never loaded whole; a stored or appended record is read
// alone, the blocks already read stay. Column captions are the field names;
// currency shows in the locale's currency form and dates in the general date form.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Shows `fields` (all fields of the table when empty) of every record, in key order.
    explicit RecordsetModel(DataSource& source, QStringList fields = {}, QObject* parent = nullptr);
    // Shows `fields` of the records `shown` holds, in its order.
    explicit RecordsetModel(ShownRecords& shown, QStringList fields = {}, QObject* parent = nullptr);

    ShownRecords& shown() const { return m_shown; }
    // The index in the table of the field a column shows.
    int fieldOfColumn(int column) const { return m_columns.at(static_cast<size_t>(column)); }

    // The value of a role beyond the texts (a colour, a tooltip), drawn from a row's record: the
    // values of every field of `table`, in its order.
    using RoleProvider = std::function<QVariant(const TableDef& table, const QVariantList& record, int role)>;
    // Lets `provider` answer `roles` for every cell, from the rows read for the view, so it reads
    // nothing more.
    void setRoleProvider(QList<int> roles, RoleProvider provider);
    // Lets `provider` answer `roles` for the row headers (a mark beside the row) in the same way.
    void setRowHeaderRoleProvider(QList<int> roles, RoleProvider provider);
    // The providers' answers changed for every row (a new day, say): views ask again for the rows
    // they show.
    void providedRolesChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reload();
    void appendRows();
    void rereadRow(qsizetype index);
    const QVariantList* row(int index) const;

    ShownRecords& m_shown;
    QStringList m_requestedFields;
    std::vector<int> m_columns; // field indexes of the table
    QStringList m_captions;
    int m_rowCount = 0;
    mutable QHash<int, std::vector<QVariantList>> m_blocks;
    QList<int> m_providedRoles;
    RoleProvider m_roleProvider;
    QList<int> m_providedHeaderRoles;
    RoleProvider m_headerRoleProvider;
};
