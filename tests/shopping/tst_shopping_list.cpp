/*
 * Tests adding and deleting entries on the Shopping List tab of the real main window. ListTab
 * starts the window, creates a list file if asked and acts through the keyboard, clipboard and
 * mouse; items() then reads the file itself, so the tests compare what was stored and not just
 * what is shown. The entry count, the count panel and the state of the buttons are checked beside
 * it. Questions and messages are queued before the click that raises them.
 */
#include "../data/engine_fixture.h"
#include "app/frm_main.h"
#include "data/data_sources.h"
#include "data/engine_error.h"
#include "state/error_report.h"
#include "support/main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The Shopping List tab of the real main window over a real shopping list file.
struct ListTab
{
    // Members are initialised in the order of their declaration: f, then w through start(), then
    // the widget pointers. Moving a pointer above w would look up its widget before the window is
    // started.
    explicit ListTab(bool withListFile = true) : w(f.start())
    {
        if (withListFile)
            f.createFile(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database Created"));
        w.findChild<QTabWidget*>(QStringLiteral("SSTabMain"))->setCurrentIndex(1);
        settle();
    }

    // Replaces the text in the combo box and clicks Add. An empty text counts as printable, so
    // nothing is typed and the box is left blank for the click.
    void add(const QString& text)
    {
        dbcItem->setFocus();
        dbcItem->lineEdit()->selectAll();
        QTest::keyClick(dbcItem, Qt::Key_Delete);
        // Key clicks carry printable ASCII only; other characters come in pasted.
        if (std::all_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() >= 32 && c.unicode() < 128; })) {
            QTest::keyClicks(dbcItem, text);
        } else {
            // Accented letters take this path, and so does the null character, which lies below
            // 32. It overwrites the clipboard.
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(dbcItem, Qt::Key_V, Qt::ControlModifier);
        }
        QTest::mouseClick(cmdShoppingAdd, Qt::LeftButton);
        settle();
    }
    // Opens the file afresh on each call and returns the second column of every row. A missing
    // file gives an empty list, the same result as a file without entries.
    QStringList items()
    {
        if (!QFileInfo::exists(f.filePath(QStringLiteral("list.shl"))))
            return {};
        auto rs = Database::open(f.filePath(QStringLiteral("list.shl")))->openRecordset("Shopping List");
        QStringList texts;
        for (const QVariantList& row : rs->rows(0, rs->size()))
            texts.append(row[1].toString());
        return texts;
    }
    const AppState& state() const { return w.state(); }
    QString countPanel() { return f.widget<QLabel>(QStringLiteral("StatusBarMainPanel2"))->text(); }

    MainWindowFixture f;
    frmMain& w;
    ScriptedDialogs& dialogs = f.dialogs;
    QComboBox* dbcItem = f.widget<QComboBox>(QStringLiteral("dbcItem"));
    QPushButton* cmdShoppingAdd = f.widget<QPushButton>(QStringLiteral("cmdShoppingAdd"));
    QPushButton* cmdShoppingDelete = f.widget<QPushButton>(QStringLiteral("cmdShoppingDelete"));
};

} // namespace

class TestShoppingList : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    void addKeepsTheTextAndTheFocus()
    {
        ListTab tab;
        QVERIFY(!tab.cmdShoppingDelete->isEnabled());
        tab.add(" Dairy ");
        QCOMPARE(tab.items(), QStringList{" Dairy "});
        QCOMPARE(tab.state().numshopping, 1);
        QCOMPARE(tab.countPanel(), "List Items: 1");
        QVERIFY(tab.cmdShoppingDelete->isEnabled());
        QCOMPARE(tab.dbcItem->currentText(), " Dairy ");
        QCOMPARE(QApplication::focusWidget(), tab.dbcItem);
        // The text is still in the box after the first add, so a second click offers the same
        // entry again, and the list must stay at one.
        tab.dialogs.expectMessage("Duplicate Entry!");
        QTest::mouseClick(tab.cmdShoppingAdd, Qt::LeftButton);
        QCOMPARE(tab.items(), QStringList{" Dairy "});
    }

    // An empty message means that the refusal must be silent. Each row is tried against a list
    // that already holds "Dairy" and "crème".
    void addRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty text: nothing shown") << ""
                                                   << "";
        QTest::newRow("same text in other letters") << "DAIRY"
                                                    << "Duplicate Entry!";
        // Letter case is ignored beyond ASCII too, so È matches è.
        QTest::newRow("accented, other letters") << "CRÈME"
                                                 << "Duplicate Entry!";
        // One character over the limit of 50 that the message names.
        QTest::newRow("too long") << QString(51, 'x')
                                  << errorReportText(
                                         "Unable to Add entry:",
                                         EngineError(EngineError::TextTooLong,
                                                     "The text is too long for the field 'Item', which "
                                                     "holds at most 50 characters."));
        QTest::newRow("null character")
            << QStringLiteral("Dai") + QChar::Null + QStringLiteral("ry")
            << errorReportText("Unable to Add entry:", EngineError(EngineError::ConversionFailed,
                                                                   "The text for the field 'Item' holds a "
                                                                   "null character and cannot be stored."));
    }

    void addRefusals()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        ListTab tab;
        tab.add("Dairy");
        tab.add("crème");
        if (!message.isEmpty())
            tab.dialogs.expectMessage(message);
        tab.add(text);
        QCOMPARE(tab.items(), (QStringList{"Dairy", "crème"}));
        QCOMPARE(tab.state().numshopping, 2);
    }

    void deleteAsksFirst()
    {
        ListTab tab;
        tab.add("Dairy");
        tab.add("Cereal");
        // Makes the first entry current, so that the delete is known to concern "Dairy" and not
        // the entry added last.
        tab.w.data().datShopping.moveTo(0);
        tab.dialogs.expectQuestion("Delete the current entry?", "Delete?", false);
        QTest::mouseClick(tab.cmdShoppingDelete, Qt::LeftButton);
        QCOMPARE(tab.items(), (QStringList{"Dairy", "Cereal"}));
        // The same click with the answer yes removes the entry; the answer no above had to leave
        // both in the file.
        tab.dialogs.expectQuestion("Delete the current entry?", "Delete?", true);
        QTest::mouseClick(tab.cmdShoppingDelete, Qt::LeftButton);
        QCOMPARE(tab.items(), QStringList{"Cereal"});
        // The current entry is gone, so the remaining one is made current before the next delete.
        tab.w.data().datShopping.moveTo(0);
        tab.dialogs.expectQuestion("Delete the current entry?", "Delete?", true);
        QTest::mouseClick(tab.cmdShoppingDelete, Qt::LeftButton);
        QCOMPARE(tab.items(), QStringList());
        QCOMPARE(tab.state().numshopping, 0);
        // Deleting the last entry disables the button again, as it was before the first add.
        QVERIFY(!tab.cmdShoppingDelete->isEnabled());
    }

    // Both buttons are disabled without a list file, so the clicks must have no effect: no entry
    // is counted and no file appears.
    void withoutAListFileNothingHappens()
    {
        ListTab tab(false);
        QVERIFY(!tab.cmdShoppingAdd->isEnabled() && !tab.cmdShoppingDelete->isEnabled());
        tab.add("Dairy");
        QTest::mouseClick(tab.cmdShoppingDelete, Qt::LeftButton);
        QCOMPARE(tab.state().numshopping, 0);
        QVERIFY(!QFileInfo::exists(tab.f.filePath(QStringLiteral("list.shl"))));
    }
};

QTEST_MAIN(TestShoppingList)
#include "tst_shopping_list.moc"
