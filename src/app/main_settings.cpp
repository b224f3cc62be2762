/*
 * Moves the user's choices between the settings store and the live controls and state. Loading
 * goes key by key from the store to AppState, the option controls, the grids and the window;
 * saving first gathers the present values into one list of texts, then writes that list. Both ways
 * share the same key constants and the same number coding, so a change to one side needs its
 * counterpart on the other. The settings for autoload and for reopening files are only handed to
 * the caller here, yet their saved values come from the controls.
 */
#include "app/main_settings.h"

#include "app/grid_binding.h"
#include "app/settings_keys.h"
#include "data/data_sources.h"
#include "data/database.h"
#include "platform/settings_store.h"
#include "state/app_state.h"
#include "state/main_widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

namespace {

// The loop runs over the columns the keys name, not those the grid has, so both must agree on the
// column numbers, counted from 0. appendGrid() is the counterpart and uses the same unit, twips.
void restoreGrid(const SettingsStore& store, const settings::GridKeys& keys, GridColumns& grid)
{
    for (int column = 0; column < keys.columnCount; ++column)
        grid.setWidthTwips(column, settings::read(store, keys.column(column)));
    grid.setRowHeightTwips(settings::read(store, keys.rowHeight()));
}

MainSettings::Stored stored(const settings::TextKey& key, const QString& value)
{
    return {key.section, key.key, value};
}

// A number key, 16-bit or a length.
template <typename NumberKey> MainSettings::Stored stored(const NumberKey& key, int value)
{
    // Numbers are kept as plain decimal text, so a switch is stored as "1" or "0".
    return {key.section, key.key, QString::number(value)};
}

void appendGrid(std::vector<MainSettings::Stored>& values, const settings::GridKeys& keys,
                const GridColumns& grid)
{
    for (int column = 0; column < keys.columnCount; ++column)
        values.push_back(stored(keys.column(column), grid.widthTwips(column)));
    values.push_back(stored(keys.rowHeight(), grid.rowHeightTwips()));
}

// The path of the file whose table the data source shows, or an empty text.
QString openFilePath(bool open, const DataSource& source)
{
    // The order of the tests matters: the recordset is asked for its database only once the file
    // is open and the source bound.
    return open && source.isBound() ? source.recordset()->database()->fileName() : QString();
}

} // namespace

// The arguments are kept as references, so they all have to outlive this object.
MainSettings::MainSettings(SettingsStore& store, AppState& state, const OptionsTab& options,
                           GridColumns& couponGrid, GridColumns& shoppingGrid, const DataSources& data,
                           QMainWindow& window)
    : m_store(store), m_state(state), m_options(options), m_couponGrid(couponGrid),
      m_shoppingGrid(shoppingGrid), m_data(data), m_windowSize(window)
{
}

void MainSettings::restore()
{
    const QString doubleLimit = settings::read(m_store, settings::DCLim);
    const QString tripleLimit = settings::read(m_store, settings::TCLim);
    m_state.purgemode = settings::read(m_store, settings::PMode);
    m_state.purgeitem = settings::read(m_store, settings::PItem);
    // A switch counts as on only when its number is exactly 1; any other number means off.
    const bool noDouble = settings::read(m_store, settings::NoDbl) == 1;
    const bool noTriple = settings::read(m_store, settings::NoTrp) == 1;
    restoreGrid(m_store, settings::CoupGrid, m_couponGrid);
    restoreGrid(m_store, settings::ShopGrid, m_shoppingGrid);
    // The limit texts go in before the switches, whose handlers run while they are being set.
    // setChecked() signals only a change, so a switch stored as off and already clear runs no
    // handler.
    m_options.txtDoubleLimit->setText(doubleLimit);
    m_options.txtTripleLimit->setText(tripleLimit);
    m_options.chkNoDouble->setChecked(noDouble);
    m_options.chkNoTriple->setChecked(noTriple);
    // The stored number is the button's id within its group, so the state must be read before this
    // line.
    m_options.optPurgeMode->button(m_state.purgemode)->setChecked(true);
    m_options.optPurgeItem->button(m_state.purgeitem)->setChecked(true);
    m_windowSize.restore({settings::read(m_store, settings::MainWidth),
                          settings::read(m_store, settings::MainHeight),
                          settings::read(m_store, settings::MainMaximized) == 1});
}

MainSettings::Autoload MainSettings::autoload() const
{
    // Neither this nor lastRunFiles() touches a control. The caller has to carry the answers to
    // chkAutoload, txtAutoload and chkReopen before save(), which takes those settings from the
    // controls.
    return {settings::read(m_store, settings::AutoloadFields) == 1,
            settings::read(m_store, settings::FieldsPath)};
}

MainSettings::LastRunFiles MainSettings::lastRunFiles() const
{
    return {settings::read(m_store, settings::ReopenFiles) == 1,
            settings::read(m_store, settings::CouponPath), settings::read(m_store, settings::ShoppingPath)};
}

std::vector<MainSettings::Stored> MainSettings::current() const
{
    std::vector<Stored> values{
        stored(settings::DCLim, m_options.txtDoubleLimit->text()),
        stored(settings::TCLim, m_options.txtTripleLimit->text()),
        stored(settings::PMode, m_state.purgemode),
        stored(settings::PItem, m_state.purgeitem),
        stored(settings::NoDbl, m_options.chkNoDouble->isChecked() ? 1 : 0),
        stored(settings::NoTrp, m_options.chkNoTriple->isChecked() ? 1 : 0),
        stored(settings::AutoloadFields, m_options.chkAutoload->isChecked() ? 1 : 0),
        stored(settings::FieldsPath, m_options.txtAutoload->text()),
    };
    // Each grid adds its column widths and then one row height: with three columns in its keys,
    // four entries.
    appendGrid(values, settings::CoupGrid, m_couponGrid);
    appendGrid(values, settings::ShopGrid, m_shoppingGrid);
    values.push_back(stored(settings::ReopenFiles, m_options.chkReopen->isChecked() ? 1 : 0));
    // Added even when no file is open: the empty text then replaces the path of an earlier run.
    values.push_back(stored(settings::CouponPath, openFilePath(m_state.GotCFile, m_data.datcoupons)));
    values.push_back(stored(settings::ShoppingPath, openFilePath(m_state.GotSFile, m_data.datShopping)));
    // Asked once, so that width, height and maximized state describe the same moment.
    const WindowSize window = m_windowSize.current();
    values.push_back(stored(settings::MainWidth, window.widthTwips));
    values.push_back(stored(settings::MainHeight, window.heightTwips));
    values.push_back(stored(settings::MainMaximized, window.maximized ? 1 : 0));
    return values;
}

void MainSettings::save()
{
    for (const Stored& value : current())
        m_store.write(settings::appName, value.section, value.key, value.value);
}
