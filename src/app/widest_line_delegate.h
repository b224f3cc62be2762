#pragma once

#include <QStyledItemDelegate>

class QListView;

// Gives every line of a list of text lines the size of its widest line, so a list of uniform item
// sizes stays wide enough for each of them, and its horizontal scroll bar reaches the end of
// the widest. The list's owner tells it each line it adds; clearing the list forgets them.
class WidestLineDelegate final : public QStyledItemDelegate
{
public:
    explicit WidestLineDelegate(QListView* list);

    // `ascii`: whether the line is known to be all ASCII.
    void consider(const QString& line, bool ascii = false);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void forget();

    QListView* m_list;
    QString m_widestLine;
    int m_widestWidth = 0;
    qsizetype m_longestLatin1 = 0;
};
