/*
 * Routes each action or button signal through run, which passes the command, and on failure the
 * recovery, to one catch-all helper. The connections capture the guard by pointer, so it must
 * outlive the widgets connected to it.
 */
#include "app/command_guard.h"

#include "platform/dialogs.h"
#include "platform/freed_memory.h"
#include "state/error_report.h"

#include <QAbstractButton>
#include <QAction>

CommandGuard::CommandGuard(Dialogs& dialogs, std::function<void()> recover, std::function<void()> afterEach)
    : m_dialogs(dialogs), m_recover(std::move(recover)), m_afterEach(std::move(afterEach))
{
}

void CommandGuard::run(const std::function<void()>& command) const
{
    // An m_recover left empty would throw std::bad_function_call here and be reported as a second
    // failure; m_afterEach may be empty.
    if (!reportingFailure(command))
        reportingFailure(m_recover);
    if (m_afterEach)
        m_afterEach();
    giveBackFreedMemory();
}

bool CommandGuard::reportingFailure(const std::function<void()>& step) const
{
    try {
        step();
        return true;
    } catch (...) {
        // Captured before the inner try, so the report describes the step's failure.
        const std::exception_ptr failure = std::current_exception();
        try {
            m_dialogs.message(errorReportText(errorContext, failure));
        } catch (...) {
            // Not even the report could be shown; the window goes on as it stands.
        }
        return false;
    }
}

void CommandGuard::connect(QAction* action, std::function<void()> command) const
{
    QObject::connect(action, &QAction::triggered, action,
                     [this, command = std::move(command)] { run(command); });
}

void CommandGuard::connect(QAbstractButton* button, std::function<void()> command) const
{
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [this, command = std::move(command)] { run(command); });
}
