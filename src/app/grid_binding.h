#pragma once

#include <QMetaObject>
#include <functional>
#include <vector>

class CommandGuard;
class EngineError;
class QTableView;
class RecordsetModel;

// Shows the records of a model in a grid: the grid's current row follows the data source's current
// record, and picking a row makes its record the current one (storing the bound edits first), a
// command of `commands` whose engine errors go to `onError`.
void bindGrid(QTableView* grid, RecordsetModel* model, std::function<void(const EngineError&)> onError,
              const CommandGuard& commands);

// Column widths, hidden columns and the row height of a grid, kept across the resets of its model
// (a new file brings a new model layout) and following the user's resizing. Every row has the same
// height: dragging one row's edge sets the height of all. Sizes are read in whole twips; a column
// is never set narrower than a drag can make it.
class GridColumns
{
public:
    GridColumns(QTableView* grid, int defaultWidthTwips, int columnCount);
    ~GridColumns();
    GridColumns(const GridColumns&) = delete;
    GridColumns& operator=(const GridColumns&) = delete;

    void hideColumn(int column);
    bool isHidden(int column) const;
    int widthTwips(int column) const;
    void setWidthTwips(int column, int width);
    int columnCount() const { return static_cast<int>(m_widths.size()); }
    int rowHeightTwips() const;
    void setRowHeightTwips(int height);

private:
    void apply();
    void followRowResize(int size);

    QTableView* m_grid;
    std::vector<double> m_widths; // exact twips, so a width the user set comes back to the pixel
    std::vector<bool> m_hidden;
    bool m_applying = false;
    std::vector<QMetaObject::Connection> m_connections;
};
