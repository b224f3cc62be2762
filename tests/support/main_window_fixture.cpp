/*
 * Drives the real main window by its widget and action names, with the answers to its dialogs
 * queued beforehand. start() comes before any call that looks something up in the window, since
 * there is none until then. Tests queue what a command will ask, then run it through trigger() or
 * click(), which both settle before they return, so the outcome can be read straight away.
 */
#include "support/main_window_fixture.h"

#include "models/query_lines_model.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QListView>
#include <QTest>

MainWindowFixture::MainWindowFixture() = default;

MainWindowFixture::~MainWindowFixture()
{
    // Destroyed here and not left to the member destructors, which run after this body, so that
    // the check below comes once the window is gone.
    m_window.reset();
    dialogs.verifyAllUsed();
}

frmMain& MainWindowFixture::start(const QStringList& commandLineFiles)
{
    m_window = std::make_unique<frmMain>(dialogs, settings);
    m_window->openAtStart(commandLineFiles);
    m_window->setPrintOutput(&printOutput);
    m_window->show();
    m_window->activateWindow();
    // qFail() records the failure without leaving the function, so the window is still returned.
    if (!QTest::qWaitForWindowActive(m_window.get()))
        QTest::qFail("The main window was never activated", __FILE__, __LINE__);
    settle();
    return *m_window;
}

QString MainWindowFixture::filePath(const QString& name) const
{
    return m_files.filePath(name);
}

QAction* MainWindowFixture::action(const QString& name)
{
    auto* a = m_window->findChild<QAction*>(name);
    // The caller still gets the null pointer after the recorded failure and has to check it.
    if (!a)
        QTest::qFail(qPrintable(QStringLiteral("No action ") + name), __FILE__, __LINE__);
    return a;
}

void MainWindowFixture::trigger(const QString& actionName)
{
    QAction* a = action(actionName);
    // A disabled command is passed over without a failure; a dialog queued for it then stays
    // unused.
    if (a && a->isEnabled())
        a->trigger();
    settle();
}

void MainWindowFixture::click(const QString& buttonName)
{
    auto* button = m_window->findChild<QAbstractButton*>(buttonName);
    if (!button) {
        QTest::qFail(qPrintable(QStringLiteral("No button ") + buttonName), __FILE__, __LINE__);
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

void MainWindowFixture::createFile(const QString& name, const QString& message)
{
    dialogs.expectOpenFile(filePath(name));
    if (!message.isEmpty())
        dialogs.expectMessage(message);
    trigger(QStringLiteral("mnuFileNew"));
}

void MainWindowFixture::openFile(const QString& name, const QString& message)
{
    dialogs.expectOpenFile(filePath(name));
    if (!message.isEmpty())
        dialogs.expectMessage(message);
    trigger(QStringLiteral("mnuFileOpen"));
}

QStringList MainWindowFixture::queryLines()
{
    const QAbstractItemModel* model = widget<QListView>(QStringLiteral("lstQuery"))->model();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines.append(model->index(row, 0).data().toString());
    return lines;
}

void MainWindowFixture::showQueryLine(const QString& line)
{
    // The cast needs the view to hold the QueryLinesModel itself, with no proxy model in between.
    auto* lines = qobject_cast<QueryLinesModel*>(widget<QListView>(QStringLiteral("lstQuery"))->model());
    lines->append(line);
    lines->showAppended();
}

void MainWindowFixture::expectReportProgress(RecordingPrintOutput::Destination destination,
                                             const QString& report, const QString& pdfFile,
                                             std::optional<qint64> cancelAt)
{
    switch (destination) {
    case RecordingPrintOutput::Destination::Printer:
        dialogs.expectProgress(QStringLiteral("Printing %1...").arg(report), QStringLiteral("Print"),
                               cancelAt);
        return;
    case RecordingPrintOutput::Destination::Preview:
        dialogs.expectProgress(QStringLiteral("Preparing the preview of %1...").arg(report),
                               QStringLiteral("Preview"), cancelAt);
        return;
    case RecordingPrintOutput::Destination::Pdf:
        // For "the coupons" and "/tmp/a.pdf" the text is "Writing the coupons into a.pdf...": the
        // folder is dropped.
        dialogs.expectProgress(
            QStringLiteral("Writing %1 into %2...").arg(report, QFileInfo(pdfFile).fileName()),
            QStringLiteral("Export to PDF"), cancelAt);
        return;
    }
}

void MainWindowFixture::exportToPdf(const QString& actionName, const QString& report, const QString& pdfFile,
                                    const Dialogs::FontChoice& font)
{
    // The file, the font and the progress window are all queued before the command runs. The check
    // at the end covers the whole script, so an expectation left over from before this call fails
    // here too.
    dialogs.expectSaveFile(pdfFile);
    dialogs.expectFont(font);
    expectReportProgress(RecordingPrintOutput::Destination::Pdf, report, pdfFile);
    trigger(actionName);
    dialogs.verifyAllUsed();
}
