#pragma once

#include "app/frm_main.h"
#include "platform/settings_store.h"
#include "support/recording_print_output.h"
#include "support/scripted_dialogs.h"

#include <QTemporaryDir>
#include <memory>

class QAction;
class QAbstractButton;

// The real main window, shown and activated on the offscreen platform, with scripted dialogs and
// a temporary folder for data files.
class MainWindowFixture
{
public:
    MainWindowFixture();
    ~MainWindowFixture();

    // Builds the main window, shows it and waits for its first activation; `commandLineFiles` are
    // the files named on the program's command line.
    frmMain& start(const QStringList& commandLineFiles = {});
    frmMain& window() { return *m_window; }
    ScriptedDialogs dialogs;
    SettingsStore settings;
    RecordingPrintOutput printOutput; // where the window's reports go

    QString filePath(const QString& name) const;

    // A menu command or a button, used as the user would.
    void trigger(const QString& actionName);
    void click(const QString& buttonName);
    QAction* action(const QString& name);
    template <typename W> W* widget(const QString& name) { return m_window->findChild<W*>(name); }

    // The lines lstQuery shows, read through its model.
    QStringList queryLines();
    // Shows `line` in lstQuery as an earlier command's output would.
    void showQueryLine(const QString& line);

    // The progress window of a report that goes to `destination`: `report` names it ("the
    // coupons", "the list items", "the query output"), `pdfFile` the file it is written into. The
    // user chooses Cancel there once it shows `cancelAt` or more.
    void expectReportProgress(RecordingPrintOutput::Destination destination, const QString& report,
                              const QString& pdfFile = QString(),
                              std::optional<qint64> cancelAt = std::nullopt);
    // The File > Export command `actionName` of `report`, saved into `pdfFile` in `font`.
    void exportToPdf(const QString& actionName, const QString& report, const QString& pdfFile,
                     const Dialogs::FontChoice& font);

    // File > New / File > Open with the given name, expecting `message` (none when empty).
    void createFile(const QString& name, const QString& message);
    void openFile(const QString& name, const QString& message);

private:
    QTemporaryDir m_files;
    std::unique_ptr<frmMain> m_window;
};
