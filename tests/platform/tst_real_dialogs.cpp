#include "app/frm_main.h"
#include "data/database.h"
#include "data/engine_fixture.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/settings_store.h"
#include "support/main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace {

const QString dataFileName = QStringLiteral("c.cpn");
// The child stores two rounds, coupons 1 to 5 and then 6 to 10, so the parent waits for "stored 5"
// and later "stored 10" and expects ten records at the end.
constexpr int couponsPerRound = 5;

// Scripted messages, but Qt's real file dialog.
class DialogsWithRealFileDialog final : public Dialogs
{
public:
    ScriptedDialogs scripted;
    // Gets its parent through setParent later, because the main window needs this object for its
    // own construction.
    QtDialogs real;

    void message(const QString& text, const QString& title, Icon icon) override
    {
        scripted.message(text, title, icon);
    }
    bool askYesNo(const QString& text, const QString& title) override
    {
        return scripted.askYesNo(text, title);
    }
    std::optional<QString> openFileName(const QString& filter, int filterIndex) override
    {
        return real.openFileName(filter, filterIndex);
    }
    std::optional<QString> saveFileName(const QString& filter, const QString& suggestedName) override
    {
        return real.saveFileName(filter, suggestedName);
    }
    std::optional<int> askChoice(const QString& text, const QString& title,
                                 const QStringList& choices) override
    {
        return scripted.askChoice(text, title, choices);
    }
    std::optional<int> askChoiceWithDetails(const QString& text, const QString& title,
                                            const QStringList& choices, const QString& details) override
    {
        return scripted.askChoiceWithDetails(text, title, choices, details);
    }
    // Busy bars are the real ones; counting progress windows are scripted.
    std::unique_ptr<Progress> showProgress(const QString& text, const QString& title, qint64 maximum) override
    {
        if (maximum == unknownLength)
            return real.showProgress(text, title, maximum);
        return scripted.showProgress(text, title, maximum);
    }
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override
    {
        return scripted.chooseFont(initial);
    }
    void showHelp(const QString& helpFile, const QString& topic) override
    {
        scripted.showHelp(helpFile, topic);
    }
    void beep() override { scripted.beep(); }
};

// Sends one line to the parent. Stdout is a pipe in child mode and so is fully buffered; without
// the flush the line would stay here while the parent waits for it.
void report(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void waitForGo()
{
    // Blocks without running the event loop, so the window handles no events meanwhile. A null
    // result means that the pipe has closed, as when the parent has ended; the child then exits
    // instead of staying behind.
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(1);
}

// Runs `drive` on the next file dialog once it is the active window, inside its modal loop.
void onNextFileDialog(std::function<void(QFileDialog&)> drive)
{
    // Queued before the caller's blocking call, this fires once the dialog's own loop runs. The
    // lambda copies drive because this function has returned by then; whatever drive captured by
    // reference must outlive the dialog call.
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            report(QStringLiteral("error: no file dialog"));
            return;
        }
        dialog->activateWindow();
        // The window system may grant activation some time after the request. A failure is
        // reported but drive still runs, since drive is what closes the dialog and lets the
        // blocked call return.
        if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
            report(QStringLiteral("error: the file dialog was never activated"));
        drive(*dialog);
    });
}

// Types into the dialog's file name box and presses Enter, as a user picks a file or a folder.
void typeName(QFileDialog& dialog, const QString& name)
{
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // A save form opens with the suggested name in the box, and the typed characters would be
    // added to it.
    edit->clear();
    QTest::keyClicks(edit, name);
    QWidget* completions = edit->completer()->popup(); // takes the keys while it is shown
    QTest::keyClick(completions->isVisible() ? completions : edit, Qt::Key_Return);
}

// True once the dialog's listing shows `fileName` with its type, so it has looked at the file.
bool listsWithType(QFileDialog& dialog, const QString& fileName)
{
    // QFileSystemModel gathers file details in a background thread, so a name can be listed while
    // its type is still empty. Callers poll this through qWaitFor, which lets the model's updates
    // arrive between calls.
    auto* model = dialog.findChild<QFileSystemModel*>();
    const QModelIndex folder = model->index(dialog.directory().absolutePath());
    for (int row = 0; row < model->rowCount(folder); ++row) {
        const QModelIndex entry = model->index(row, 0, folder);
        if (model->fileName(entry) == fileName)
            return !model->type(entry).isEmpty();
    }
    return false;
}

// Built in one place because the child prints it and the parent compares with it.
QByteArray storedLine(int count)
{
    return "stored " + QByteArray::number(count);
}

// Stores coupons through the window's own recordset, as its commands do, and reports the count.
void storeCoupons(frmMain& window, int from)
{
    Recordset& rs = window.data().datcoupons.records();
    // From 1 this gives 1 + 5 - 1 = 5, from 6 it gives 10. The last number equals the total stored
    // because the rounds start at 1 and follow on without a gap.
    const int last = from + couponsPerRound - 1;
    for (int i = from; i <= last; ++i)
        addCoupon(rs,
                  {QStringLiteral("Brand %1").arg(i), QStringLiteral("Product"), QStringLiteral("Dairy")});
    report(QString::fromLatin1(storedLine(last)));
}

// Child mode: File > New in the real dialog, stores coupons, then File > Open and the save form
// shown on the same folder and cancelled; after the parent's go, stores more coupons and waits to be killed.
int holdCouponFileOpen(const QString& folder)
{
    TestEnvironment environment;
    DialogsWithRealFileDialog dialogs;
    SettingsStore settings;
    frmMain window(dialogs, settings);
    dialogs.real.setParent(&window);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        report(QStringLiteral("error: the main window was never activated"));

    // Both the expected message and the dialog's driver are set up first, because trigger() runs
    // the command and its modal dialog before it returns.
    dialogs.scripted.expectMessage(QStringLiteral("Coupon Database Created"));
    onNextFileDialog(
        [&](QFileDialog& dialog) { typeName(dialog, folder + QLatin1Char('/') + dataFileName); });
    window.findChild<QAction*>(QStringLiteral("mnuFileNew"))->trigger();
    settle();
    storeCoupons(window, 1);

    // Enter on a folder name moves the dialog into that folder without choosing a file. The dialog
    // then examines the data file while this process has it open. Escape follows even if the
    // listing never comes, so that the modal loop ends.
    onNextFileDialog([&](QFileDialog& dialog) {
        typeName(dialog, folder);
        if (!QTest::qWaitFor([&] { return listsWithType(dialog, dataFileName); }))
            report(QStringLiteral("error: the dialog never listed the file"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    window.findChild<QAction*>(QStringLiteral("mnuFileOpen"))->trigger();
    settle();
    // The save form, as Export to PDF shows it, listing the same folder.
    onNextFileDialog([&](QFileDialog& dialog) {
        // The form's own filter admits PDF names and would hide c.cpn, so listsWithType could not
        // find it.
        dialog.setNameFilter(QStringLiteral("All files (*)"));
        if (!QTest::qWaitFor([&] { return listsWithType(dialog, dataFileName); }))
            report(QStringLiteral("error: the save dialog never listed the file"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    (void)dialogs.real.saveFileName(QStringLiteral("PDF Files (*.pdf)|*.pdf"),
                                    folder + QStringLiteral("/report.pdf"));
    report(QStringLiteral("dialog closed"));

    waitForGo();
    // Stores coupons 6 to 10 after the shell has opened and closed the file, to show that later
    // records still reach it.
    storeCoupons(window, couponsPerRound + 1);
    // The parent sends a single go, so this holds the process, with its file open, until the kill.
    // No destructor runs, and the records have to be readable without an orderly close.
    waitForGo();
    return 0;
}

// The child's next line: what it did, an "error: ..." line, or its end with what it wrote to stderr.
QByteArray nextLine(QProcess& child)
{
    // Output can arrive in pieces, so this waits for a whole line. After 30 seconds of silence, or
    // once the child has ended, the answer starts with "ended: " and matches no expected line,
    // which puts the child's stderr into the failure text.
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(30000))
            return "ended: " + child.readAllStandardError();
    }
    return child.readLine().trimmed();
}

// POSIX locks that the process holds on the file, as the kernel lists them.
int locksHeld(qint64 pid, const QString& path)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The list names a file as major:minor:inode. The leading colon makes the whole inode number
    // match: for inode 123, ":123" fits 08:01:123 but not 08:01:9123.
    const QByteArray inode = ':' + QByteArray::number(static_cast<qulonglong>(status.st_ino));
    int held = 0;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // In "1: POSIX ADVISORY READ 4321 08:01:123 0 EOF" field 4 is the process and field 5 the
        // file, once simplified() has reduced the padding to single blanks. A waiting request has
        // "->" as its second field, which shifts the rest by one, so it is not counted.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields[4].toLongLong() == pid && fields[5].endsWith(inode))
            ++held;
    }
    return held;
}

// Runs sqlite3 from the PATH as a process of its own, since POSIX locks do not conflict within one
// process. If it cannot start, the output is empty and the callers' comparisons fail.
QByteArray shellQuery(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path, sql});
    shell.waitForFinished();
    return shell.readAllStandardOutput().trimmed();
}

} // namespace

class TestRealDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontDialogAnswersTheChoiceOrNothing_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void fontDialogAnswersTheChoiceOrNothing()
    {
        QFETCH(bool, accept);
        const Dialogs::FontChoice initial{QStringLiteral("Liberation Mono"), 12, true, false, true};
        QtDialogs dialogs;
        bool answered = false;
        QTimer::singleShot(0, [&] {
            // The wider QDialog cast lets even a wrong dialog be closed, so chooseFont returns and
            // the check on answered can report it.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answered = qobject_cast<QFontDialog*>(dialog) != nullptr;
            accept&& answered ? dialog->accept() : dialog->reject();
        });
        const std::optional<Dialogs::FontChoice> chosen = dialogs.chooseFont(initial);
        QVERIFY2(answered, "the font dialog was not the window shown");
        QCOMPARE(chosen, accept ? std::optional(initial) : std::nullopt);
    }

    // The reports' font, which most Linux systems do not have, starts the dialog on the
    // fixed-pitch family that prints in its place, at the reports' size.
    void fontDialogStartsOnTheReportsFixedPitchFont()
    {
        QtDialogs dialogs;
        QFont shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->currentFont();
            dialog->accept();
        });
        const std::optional<Dialogs::FontChoice> chosen =
            dialogs.chooseFont({QStringLiteral("Courier New"), 10});
        QFont printed(QStringLiteral("Courier New"));
        printed.setStyleHint(QFont::TypeWriter);
        const QString family = QFontInfo(printed).family();
        QVERIFY2(QFontDatabase::isFixedPitch(family), qPrintable(family));
        QCOMPARE(shown.family(), family);
        QCOMPARE(shown.pointSizeF(), 10.0);
        QCOMPARE(chosen, std::optional(Dialogs::FontChoice{family, 10}));
    }

    // Window > Help shows the help document with a section for every command, and its examples
    // of dates and amounts as the user's locale writes them.
    void helpCoversEveryCommandInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");   // as the Expiration box shows 2027-01-31
        QTest::addColumn<QString>("amount"); // as the Value box shows 1200
        QTest::newRow("en_US") << "en_US"
                               << "01/31/2027"
                               << "1,200.00";
        QTest::newRow("en_GB") << "en_GB"
                               << "31/01/2027"
                               << "1,200.00";
        QTest::newRow("de_DE") << "de_DE"
                               << "31.01.2027"
                               << "1.200,00";
        QTest::newRow("ja_JP") << "ja_JP"
                               << "2027/01/31"
                               << "1,200.00";
    }

    void helpCoversEveryCommandInTheUsersLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QFETCH(QString, amount);
        TestEnvironment environment;
        const LocaleScope scope(locale);
        MainWindowFixture f;
        frmMain& main = f.start();
        QtDialogs dialogs;
        dialogs.setParent(&main);
        dialogs.showHelp(QStringLiteral("snipkeeper.hlp"), Dialogs::helpContents);
        auto* browser = main.findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
        QVERIFY(browser);
        QTRY_VERIFY(browser->window()->isVisible());

        QStringList contents; // the list before the first section
        QStringList headings;
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().headingLevel() == 2)
                headings.append(block.text());
            else if (headings.isEmpty() && block.textList())
                contents.append(block.text().trimmed());
        }
        const QStringList commands{"What Snipkeeper does",
                                   "Installing and starting Snipkeeper",
                                   "The command line",
                                   "Data files: creating and opening",
                                   "Converting the files of earlier versions",
                                   "Files opened at start: Autoload and Reopen",
                                   "Save a Copy",
                                   "A file open in two programs",
                                   "Entering, saving and deleting coupons",
                                   "Entry fields, dates and amounts",
                                   "Finding and sorting coupons",
                                   "Expiry colours in the coupon grid",
                                   "The shopping list",
                                   "Coupon value limits",
                                   "The Query Output tab",
                                   "Go Shopping",
                                   "Clearing the in-use marks",
                                   "Exp. Check",
                                   "Purge",
                                   "The manual purge",
                                   "Undo",
                                   "Printing",
                                   "Preview and PDF files",
                                   "CSV files: export and import",
                                   "Settings kept between runs",
                                   "When a command fails",
                                   "This help",
                                   "Menus and keys",
                                   "Screen readers",
                                   "Leaving the program",
                                   "For developers: tests and source"};
        QCOMPARE(headings, commands);
        QCOMPARE(contents, commands);

        const QString text = browser->toPlainText();
        QVERIFY2(text.contains(date), qPrintable(date));
        QVERIFY2(text.contains(amount), qPrintable(amount));
        QVERIFY2(!text.contains(QLatin1Char('{')), "a placeholder was left as it stands");
    }

    // The help opens at the section asked for, at the top of its window; Ctrl+F there puts the
    // focus in its Find box, and Find goes from one place that holds the text to the next, and
    // back, round the document's ends.
    void helpOpensAtItsTopicAndFinds()
    {
        TestEnvironment environment;
        MainWindowFixture f;
        frmMain& main = f.start();
        QtDialogs dialogs;
        dialogs.setParent(&main);
        dialogs.showHelp(QStringLiteral("snipkeeper.hlp"), QStringLiteral("keyboard"));
        auto* browser = main.findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
        QVERIFY(browser);
        QWidget* window = browser->window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const auto topBlock = [browser] { return browser->cursorForPosition(QPoint(4, 4)).block().text(); };
        QTRY_COMPARE(topBlock(), QStringLiteral("Entry fields, dates and amounts"));
        dialogs.showHelp(QStringLiteral("snipkeeper.hlp"), QStringLiteral("conversion"));
        QTRY_COMPARE(topBlock(), QStringLiteral("Converting the files of earlier versions"));

        QTRY_VERIFY(window->isActiveWindow());
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        auto* find = window->findChild<QLineEdit*>(QStringLiteral("txtHelpFind"));
        QVERIFY(find && find->hasFocus());
        QTest::keyClicks(find, QStringLiteral("jet"));
        const QString text = browser->toPlainText();
        QList<int> places; // as a text cursor counts
        for (qsizetype at = text.indexOf(QLatin1String("jet"), 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(QLatin1String("jet"), at + 1, Qt::CaseInsensitive))
            places.append(static_cast<int>(at));
        QVERIFY(places.size() >= 3);
        const auto selected = [browser] {
            const QTextCursor cursor = browser->textCursor();
            return std::pair(cursor.selectionStart(), cursor.selectedText());
        };
        QCOMPARE(selected(), std::pair(places[0], QStringLiteral("Jet")));
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(selected().first, places[1]);
        QTest::keyClick(find, Qt::Key_F3);
        QCOMPARE(selected().first, places[2]);
        QTest::keyClick(find, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(selected().first, places[1]);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdHelpFindPrevious")),
                          Qt::LeftButton);
        QCOMPARE(selected().first, places[0]);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdHelpFindPrevious")),
                          Qt::LeftButton);
        QCOMPARE(selected().first, places.last()); // round the start to the end
        auto* result = window->findChild<QLabel*>(QStringLiteral("lblHelpFindResult"));
        QCOMPARE(result->text(), QString());
        QTest::keyClicks(find, QStringLiteral("zzq"));
        QCOMPARE(result->text(), QStringLiteral("Not found"));
        window->close();
    }

    // The list below the text shows in the message box's details; the first choice answers 0.
    void choiceWithDetailsShowsTheList()
    {
        QtDialogs dialogs;
        QString details;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            details = box->detailedText();
            for (QAbstractButton* button : box->buttons()) {
                // Found by its text, since a message box with details also has a button of its own
                // to show them.
                if (button->text() == QLatin1String("Import 3 coupons"))
                    button->click();
            }
        });
        const std::optional<int> choice = dialogs.askChoiceWithDetails(
            QStringLiteral("3 coupons can be imported."), QStringLiteral("Import Coupons"),
            {QStringLiteral("Import 3 coupons")}, QStringLiteral("Line 2: one\nLine 3: two"));
        QCOMPARE(details, QStringLiteral("Line 2: one\nLine 3: two"));
        QCOMPARE(choice, std::optional<int>(0));
    }

    // The progress window tells its command of the user's Cancel.
    void progressWindowReportsCancel()
    {
        QWidget window;
        QtDialogs dialogs;
        dialogs.setParent(&window);
        // The length exceeds a 32-bit int (2147483647) while QProgressDialog counts in int, so the
        // amounts have to be scaled: 2000000000 of 4000000000 must show as half of the dialog's
        // maximum.
        const std::unique_ptr<Progress> progress = dialogs.showProgress(
            QStringLiteral("Reading coupons.csv..."), QStringLiteral("Import Coupons"), 4000000000LL);
        auto* dialog = window.findChild<QProgressDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(), QStringLiteral("Reading coupons.csv..."));
        QVERIFY(progress->setValue(2000000000LL));
        QCOMPARE(dialog->value(), dialog->maximum() / 2);
        dialog->cancel();
        QVERIFY(!progress->setValue(3000000000LL));
    }

    // Closing any descriptor of a file drops every lock the process holds on it; a dialog that
    // read the open file would let the shell below take itself for the last user and delete the
    // log the program goes on writing.
    void fileDialogOnTheDataFolderKeepsTheLockAndTheRecords()
    {
        TestEnvironment environment;
        QTemporaryDir dir;
        const QString path = dir.filePath(dataFileName);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-open"), dir.path()});
        QVERIFY(child.waitForStarted());
        // The child's lines come in a fixed order, so an "error: ..." line lands in one of these
        // comparisons and fails it with its text.
        QCOMPARE(nextLine(child), storedLine(couponsPerRound));
        QCOMPARE(nextLine(child), QByteArray("dialog closed"));

        QVERIFY2(locksHeld(child.processId(), path) > 0, "the program no longer locks its open file");
        // Another process opens and closes the file, as the shell or a backup tool would.
        QCOMPARE(shellQuery(path, QStringLiteral("SELECT count(*) FROM Coupons")),
                 QByteArray::number(couponsPerRound));
        child.write("go\n");
        QCOMPARE(nextLine(child), storedLine(2 * couponsPerRound));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();

        // The child was killed before it could close its database, so this and the count below
        // show that what it left on disk still yields all ten records.
        QCOMPARE(shellQuery(path, QStringLiteral("PRAGMA integrity_check")), QByteArray("ok"));
        auto database = Database::open(path);
        auto rs = database->openRecordset(QStringLiteral("Coupons"));
        QCOMPARE(rs->RecordCount(), 2 * couponsPerRound);
        rs->MoveLast();
        QCOMPARE(rs->value(QStringLiteral("Brand")).toString(),
                 QStringLiteral("Brand %1").arg(2 * couponsPerRound));
    }

    void saveFormAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Yes") << true;
        QTest::newRow("No, then Cancel") << false;
    }

    // Save a Copy and Export to PDF rely on the save form asking before it names a file that
    // exists; No keeps the form open, and nothing is chosen until the user decides.
    void saveFormAsksBeforeReplacing()
    {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("backup.cpn"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QtDialogs dialogs;
        bool asked = false;
        onNextFileDialog([&](QFileDialog& dialog) {
            // Queued before typeName, whose Enter opens the question and does not return until it
            // is answered. This timer fires in the question's loop, inside the file form's.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                asked = box && box->text().contains(QLatin1String("backup.cpn"));
                if (box)
                    box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                // After No the file form is still open and saveFileName still waiting; the queued
                // reject cancels the form.
                if (!replace)
                    QTimer::singleShot(0, &dialog, &QDialog::reject);
            });
            typeName(dialog, existing);
        });
        const std::optional<QString> chosen =
            dialogs.saveFileName(QStringLiteral("Coupon File (*.cpn)|*.cpn"), existing);
        // Checked on its own because with Yes the same path would come back from a form that had
        // not asked at all.
        QVERIFY(asked);
        QCOMPARE(chosen, replace ? std::optional<QString>(existing) : std::nullopt);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Decided before QTest::qExec, which would take --hold-open for one of its own arguments. The
    // application object comes first because both modes show windows.
    if (argc == 3 && QByteArray(argv[1]) == "--hold-open")
        return holdCouponFileOpen(QString::fromLocal8Bit(argv[2]));
    TestRealDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_dialogs.moc"
