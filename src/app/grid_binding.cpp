/*
 * Keeps a grid and its data in step in both directions, and keeps the grid's layout apart from its
 * model. bindGrid connects the record signal to the selection and the selection to the data
 * source, with one shared flag that stops a change from echoing back. GridColumns holds widths in
 * twips and puts them back after each model reset; its own flag tells its own resizing from the
 * user's. The grid needs its model before a GridColumns is built on it, since the constructor
 * connects to that model.
 */
#include "app/grid_binding.h"

#include "app/command_guard.h"
#include "data/data_source.h"
#include "data/engine_error.h"
#include "models/recordset_model.h"
#include "models/shown_records.h"

#include "platform/qt/twips.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>
#include <memory>

namespace {

// The column of the current cell: a view scrolls to no cell of a hidden column.
int shownColumn(const QTableView* grid)
{
    const int current = grid->currentIndex().column();
    if (current >= 0 && !grid->isColumnHidden(current))
        return current;
    // The current cell can be invalid (column -1) or in a hidden column; the first visible column
    // then stands in.
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        if (!grid->isColumnHidden(column))
            return column;
    }
    return 0;
}

} // namespace

// Both handlers share ownership of `following`, which outlives this call. `commands` and the
// model's shown records are held by reference, so they must last as long as the connections.
void bindGrid(QTableView* grid, RecordsetModel* model, std::function<void(const EngineError&)> onError,
              const CommandGuard& commands)
{
    // Setting a model gives the view a new selection model, so this comes before the connection to
    // selectionModel() below.
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto following = std::make_shared<bool>(false);
    ShownRecords& shown = model->shown();

    QObject::connect(&shown, &ShownRecords::currentRowChanged, grid, [grid, following](qsizetype row) {
        *following = true;
        // A negative row means that no shown row is current, so the selection goes too.
        if (row < 0) {
            grid->selectionModel()->clear();
        } else {
            const QModelIndex cell = grid->model()->index(static_cast<int>(row), shownColumn(grid));
            grid->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
            grid->scrollTo(cell);
        }
        *following = false;
    });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [&shown, following, onError, &commands](const QModelIndex& current) {
                         // A row selected by the handler above is already the current record;
                         // moving to it again would run a needless command.
                         if (*following || !current.isValid())
                             return;
                         commands.run([&] {
                             try {
                                 const qsizetype position = shown.positionAt(current.row());
                                 if (position >= 0)
                                     shown.source().moveTo(position);
                             } catch (const EngineError& error) {
                                 // Caught here because an exception must not travel through Qt's
                                 // signal delivery.
                                 onError(error);
                             }
                         });
                     });
}

GridColumns::GridColumns(QTableView* grid, int defaultWidthTwips, int columnCount)
    : m_grid(grid), m_widths(static_cast<size_t>(columnCount), defaultWidthTwips),
      m_hidden(static_cast<size_t>(columnCount), false)
{
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_connections.push_back(QObject::connect(grid->verticalHeader(), &QHeaderView::sectionResized, grid,
                                             [this](int, int, int size) { followRowResize(size); }));
    m_connections.push_back(
        QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid, [this] { apply(); }));
    m_connections.push_back(QObject::connect(
        grid->horizontalHeader(), &QHeaderView::sectionResized, grid, [this](int column, int, int size) {
            // A section being hidden reports size 0, which must not replace the width kept for it.
            if (!m_applying && column < static_cast<int>(m_widths.size()) && size > 0)
                m_widths[static_cast<size_t>(column)] = twips::exactFromPixelsX(size, m_grid);
        }));
    apply();
}

GridColumns::~GridColumns()
{
    // The connections have the grid as context, yet their handlers capture this object, so they
    // must end with it.
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
}

void GridColumns::apply()
{
    // Without the flag, widths rounded to pixels would overwrite the exact ones: at 15 twips a
    // pixel, 1000 twips is no whole number of pixels.
    m_applying = true;
    for (size_t i = 0; i < m_widths.size(); ++i) {
        m_grid->setColumnWidth(static_cast<int>(i), twips::toPixelsX(m_widths[i], m_grid));
        m_grid->setColumnHidden(static_cast<int>(i), m_hidden[i]);
    }
    m_applying = false;
}

void GridColumns::hideColumn(int column)
{
    // An index out of range, negative ones included, throws std::out_of_range.
    m_hidden.at(static_cast<size_t>(column)) = true;
    apply();
}

bool GridColumns::isHidden(int column) const
{
    return m_hidden.at(static_cast<size_t>(column));
}

int GridColumns::widthTwips(int column) const
{
    return twips::whole(m_widths.at(static_cast<size_t>(column)));
}

// A width narrower than a drag can make it would leave a column too narrow to see or to grab
// again, run after run; it comes back at the narrowest.
void GridColumns::setWidthTwips(int column, int width)
{
    const double narrowest =
        twips::exactFromPixelsX(m_grid->horizontalHeader()->minimumSectionSize(), m_grid);
    // With a minimum of 20 pixels at 15 twips each, a width of 100 is kept as 300.
    m_widths.at(static_cast<size_t>(column)) = std::max<double>(width, narrowest);
    apply();
}

int GridColumns::rowHeightTwips() const
{
    return twips::fromPixelsY(m_grid->verticalHeader()->defaultSectionSize(), m_grid);
}

void GridColumns::setRowHeightTwips(int height)
{
    m_applying = true;
    m_grid->verticalHeader()->setDefaultSectionSize(twips::toPixelsY(height, m_grid));
    m_applying = false;
}

void GridColumns::followRowResize(int size)
{
    if (m_applying || size <= 0)
        return;
    // Setting the height of all rows may report further resizes, which the flag keeps from
    // re-entering here.
    m_applying = true;
    m_grid->verticalHeader()->setDefaultSectionSize(size);
    m_applying = false;
}
