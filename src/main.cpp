/*
 * Sets the application's identity, lets the command line answer first, then runs the event loop
 * behind a splash window. The splash gets two callbacks: one builds the main window and opens the
 * files, the other shows it and relies on the first having run.
 */
#include "app/command_line.h"
#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QLocale>
#include <memory>

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Snipkeeper"));
    QCoreApplication::setOrganizationName(QStringLiteral("Snipkeeper"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SNIPKEEPER_VERSION));
    commandLine::answerHelpOrVersion(argc, argv);
    QApplication app(argc, argv);
    const QStringList files = commandLine::dataFiles(QApplication::arguments());
    // Closing a window does not end the event loop; the main window's ended signal does.
    QApplication::setQuitOnLastWindowClosed(false);
    // A system without a locale (C/POSIX) gets US English numbers and dates, the program's own.
    if (QLocale().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Declared before mainWindow, so both outlive the window that is constructed with them.
    QtDialogs dialogs;
    SettingsStore settings;
    std::unique_ptr<frmMain> mainWindow;

    auto* splash = new frmSplash(
        [&] {
            mainWindow = std::make_unique<frmMain>(dialogs, settings);
            mainWindow->openAtStart(files);
            dialogs.setParent(mainWindow.get());
            // Queued, so quit runs from the event loop after the code that emitted ended has
            // returned.
            QObject::connect(mainWindow.get(), &frmMain::ended, &app, &QCoreApplication::quit,
                             Qt::QueuedConnection);
        },
        [&] {
            mainWindow->show();
            mainWindow->raise();
            mainWindow->activateWindow();
        });
    splash->show();
    return QApplication::exec();
}
