#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QSettings>
#include <QTextStream>

// One run of the main window, as a process of its own so that it can run at another scale: the
// settings are kept in the folder named first; the window is resized to the width and height that
// follow, when given, in its own pixels; then it is closed as the user closes it, which stores the
// settings. Prints the size it came with and the size it left with, each as "width height".
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2 && arguments.size() != 4)
        return 2;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, arguments.at(1));
    MainWindowFixture run;
    frmMain& window = run.start();
    QTextStream out(stdout);
    out << window.width() << ' ' << window.height() << '\n';
    if (arguments.size() == 4) {
        window.resize(arguments.at(2).toInt(), arguments.at(3).toInt());
        settle();
    }
    out << window.width() << ' ' << window.height() << '\n';
    run.dialogs.expectQuestion(QStringLiteral("Close all data files and exit?"),
                               QStringLiteral("Exit Snipkeeper?"), true);
    window.close();
    settle();
    return window.isVisible() ? 1 : 0;
}
