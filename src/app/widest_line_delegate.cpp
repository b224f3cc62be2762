#include "app/widest_line_delegate.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QListView>
#include <QStyle>
#include <algorithm>

namespace {

bool isLatin1(const QString& line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 256; });
}

} // namespace

WidestLineDelegate::WidestLineDelegate(QListView* list) : QStyledItemDelegate(list), m_list(list)
{
    list->setItemDelegate(this);
    if (list->model())
        connect(list->model(), &QAbstractItemModel::modelReset, this, &WidestLineDelegate::forget);
}

// Measuring every line would cost more than writing it. The list's font is fixed-pitch, so among
// Latin-1 lines only a longer one can be wider; a line of other characters, which may come from a
// wider fallback font, is always measured.
void WidestLineDelegate::consider(const QString& line, bool ascii)
{
    if (ascii && line.size() <= m_longestLatin1)
        return;
    const bool latin1 = ascii || isLatin1(line);
    if (latin1 && line.size() <= m_longestLatin1)
        return;
    if (latin1)
        m_longestLatin1 = line.size();
    const int width = m_list->fontMetrics().horizontalAdvance(line);
    if (width > m_widestWidth) {
        m_widestWidth = width;
        m_widestLine = line;
    }
}

void WidestLineDelegate::forget()
{
    m_widestLine.clear();
    m_widestWidth = 0;
    m_longestLatin1 = 0;
}

QSize WidestLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem widest = option;
    initStyleOption(&widest, index);
    const QSize own = QStyledItemDelegate::sizeHint(option, index);
    widest.text = m_widestLine;
    const QStyle* style = widest.widget ? widest.widget->style() : QApplication::style();
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &widest, QSize(), widest.widget);
    return {std::max(own.width(), size.width()), own.height()};
}
