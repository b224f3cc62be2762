#pragma once

#include <QMetaObject>
#include <functional>
#include <vector>

class DataSource;
class EngineError;
class QTableView;
class RecordsetModel;

// Shows a data source in a grid: the grid's current row follows the current record, and picking a
// row makes it the current record (storing the bound edits first).
void bindGrid(QTableView* grid, DataSource& source, RecordsetModel* model,
              std::function<void(const EngineError&)> onError);

// Column widths and hidden columns of a grid, kept across the resets of its model (a new file
// brings a new model layout) and following the user's resizing.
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
    void setRowHeightTwips(int height);

private:
    void apply();

    QTableView* m_grid;
    std::vector<int> m_widths;
    std::vector<bool> m_hidden;
    bool m_applying = false;
    std::vector<QMetaObject::Connection> m_connections;
};
