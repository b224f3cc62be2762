#pragma once

#include "platform/compact_lines.h"

#include <QAbstractListModel>

// The lines of the query output list, kept compactly, for the list view that shows them. Lines
// appended join the model when showAppended() tells the view of them, a batch at a time.
class QueryLinesModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit QueryLinesModel(QObject* parent = nullptr);

    // Drops every line, shown or not.
    void clear();
    // Returns whether the line is all ASCII.
    bool append(QStringView line);
    // Whether lines were appended since the last showAppended().
    bool hasUnshown() const { return m_lines.size() > m_shown; }
    // Brings the lines appended since the last call into the model.
    void showAppended();
    // Every line appended, shown or not.
    const CompactLines& lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    CompactLines m_lines;
    int m_shown = 0;
};
