#pragma once

#include <QString>
#include <functional>

class Dialogs;
class QAbstractButton;
class QAction;

// Runs the window's commands so that no failure crosses the event loop. A failure a command does
// not report itself (an engine or printer error it lets through, memory running out, a fault of
// the program) is shown in the error report; then `recover` brings the window back in line with
// the files, and a failure of that is reported the same way. After each command `afterEach` runs
// and the memory the command freed goes back to the system.
class CommandGuard
{
public:
    static inline const QString errorContext = QStringLiteral("Error Processing Command:");

    CommandGuard(Dialogs& dialogs, std::function<void()> recover, std::function<void()> afterEach = {});

    void run(const std::function<void()>& command) const;
    // Runs `command` through run() each time the action is triggered or the button clicked.
    void connect(QAction* action, std::function<void()> command) const;
    void connect(QAbstractButton* button, std::function<void()> command) const;

private:
    // Whether `step` ran to its end; otherwise its failure has been reported.
    bool reportingFailure(const std::function<void()>& step) const;

    Dialogs& m_dialogs;
    std::function<void()> m_recover;
    std::function<void()> m_afterEach;
};
