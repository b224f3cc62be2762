#pragma once

#include "app/window_size.h"

#include <QString>
#include <vector>

class GridColumns;
class QMainWindow;
struct DataSources;
class SettingsStore;
struct AppState;
struct OptionsTab;

// The choices that survive from one run to the next: the limits and their switches, the purge
// options, the field list to open at start, the sizes of the two grids and of the main window. Restored once
// when the main window loads and saved once when it unloads; in between the controls are the only copy.
class MainSettings
{
public:
    struct Stored
    {
        QString section;
        QString key;
        QString value;
    };
    struct Autoload
    {
        bool enabled;
        QString path;
    };
    struct LastRunFiles
    {
        bool reopen;
        QString couponFile;
        QString shoppingList;
    };

    // `data` gives the paths of the coupon file and the shopping list open at unload.
    MainSettings(SettingsStore& store, AppState& state, const OptionsTab& options, GridColumns& couponGrid,
                 GridColumns& shoppingGrid, const DataSources& data, QMainWindow& window);

    // Setting the switches runs their click handlers, which give the limit boxes their enabled
    // states; as the switches start clear, the handlers only ever disable, so no limit is compared.
    void restore();
    // The two settings read at the first activation.
    Autoload autoload() const;
    // Read at the first activation too: the files of the last run and whether to open them again.
    LastRunFiles lastRunFiles() const;
    // What unload writes, in the order it writes it.
    std::vector<Stored> current() const;
    void save();
    // Once the window shows, its frame known: fits it to its screen.
    void windowShown() { m_windowSize.fitOnFirstShow(); }

private:
    SettingsStore& m_store;
    AppState& m_state;
    const OptionsTab& m_options;
    GridColumns& m_couponGrid;
    GridColumns& m_shoppingGrid;
    const DataSources& m_data;
    KeptWindowSize m_windowSize;
};
