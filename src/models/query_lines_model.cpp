/*
 * Stores lines as they arrive but counts them as rows only once showAppended() announces them, so
 * many appends cost a view one notice. m_shown is the border: lines from that index on are stored
 * but not yet visible to views.
 */
#include "models/query_lines_model.h"

#include <limits>

QueryLinesModel::QueryLinesModel(QObject* parent) : QAbstractListModel(parent) {}

void QueryLinesModel::clear()
{
    beginResetModel();
    m_lines.clear();
    m_shown = 0;
    endResetModel();
}

bool QueryLinesModel::append(QStringView line)
{
    return m_lines.append(line);
}

void QueryLinesModel::showAppended()
{
    // A view counts its rows in an int.
    const int total = static_cast<int>(std::min<qsizetype>(m_lines.size(), std::numeric_limits<int>::max()));
    if (total == m_shown)
        return;
    // The bounds are inclusive: with 3 rows shown and 5 lines stored, rows 3 to 4 are announced.
    beginInsertRows(QModelIndex(), m_shown, total - 1);
    m_shown = total;
    endInsertRows();
}

int QueryLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant QueryLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown || index.column() != 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_lines.at(index.row());
    return {};
}
