#include "../data/engine_fixture.h"
#include "app/main_shell.h"
#include "data/data_sources.h"
#include "data/engine_error.h"
#include "data/error_report.h"
#include "shopping/shopping_list_editor.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The Shopping List tab's controls over a real shopping list file, with the real SetMenus and
// UpdateCounts deciding on the buttons.
struct ListTab
{
    ListTab()
    {
        createDataFile(dir.filePath("list.shl"), DataFileKind::ShoppingList);
        data.datShopping.setRecordset(
            Database::open(dir.filePath("list.shl"))->openRecordset("Shopping List"));
        state.GotSFile = true;
        auto* layout = new QVBoxLayout(&window);
        dbcItem->setEditable(true);
        for (QWidget* w : std::initializer_list<QWidget*>{dbcItem, cmdShoppingAdd, cmdShoppingDelete,
                                                          panels[0], panels[1]})
            layout->addWidget(w);
        QObject::connect(cmdShoppingAdd, &QPushButton::clicked, [this] { editor.cmdShoppingAdd_Click(); });
        QObject::connect(cmdShoppingDelete, &QPushButton::clicked,
                         [this] { editor.cmdShoppingDelete_Click(); });
        shell.UpdateCounts();
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            QTest::qFail("The window was never activated", __FILE__, __LINE__);
    }
    ~ListTab() { dialogs.verifyAllUsed(); }

    void add(const QString& text)
    {
        dbcItem->setFocus();
        dbcItem->lineEdit()->selectAll();
        QTest::keyClick(dbcItem, Qt::Key_Delete);
        // Key clicks carry ASCII only; other letters come in as an input method writes them.
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; }))
            QTest::keyClicks(dbcItem, text);
        else
            dbcItem->lineEdit()->insert(text);
        QTest::mouseClick(cmdShoppingAdd, Qt::LeftButton);
        settle();
    }
    QStringList items()
    {
        auto rs = Database::open(dir.filePath("list.shl"))->openRecordset("Shopping List");
        QStringList texts;
        for (const QVariantList& row : rs->rows(0, rs->size()))
            texts.append(row[1].toString());
        return texts;
    }

    QTemporaryDir dir;
    AppState state;
    DataSources data;
    ScriptedDialogs dialogs;
    QWidget window;
    QComboBox* dbcItem = new QComboBox;
    QPushButton* cmdShoppingAdd = new QPushButton("&Add");
    QPushButton* cmdShoppingDelete = new QPushButton("&Delete");
    std::vector<QLabel*> panels{new QLabel, new QLabel};
    QAction menus[8];
    QWidget couponButtons[2];
    MainShell shell{state,
                    data,
                    {&menus[0], &menus[1], &menus[2], &menus[3], &menus[4], &menus[5], &menus[6], &menus[7],
                     cmdShoppingAdd, cmdShoppingDelete, &couponButtons[0], &couponButtons[1]},
                    panels[0],
                    panels[1],
                    &window};
    ShoppingListEditor editor{state, shell, dialogs, data.datShopping, dbcItem};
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
        QCOMPARE(tab.state.numshopping, 1);
        QCOMPARE(tab.panels[1]->text(), "List Items: 1");
        QVERIFY(tab.cmdShoppingDelete->isEnabled());
        QCOMPARE(tab.dbcItem->currentText(), " Dairy ");
        QCOMPARE(QApplication::focusWidget(), tab.dbcItem);
        tab.dialogs.expectMessage("Duplicate Entry!");
        QTest::mouseClick(tab.cmdShoppingAdd, Qt::LeftButton);
        QCOMPARE(tab.items(), QStringList{" Dairy "});
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty text: nothing shown") << ""
                                                   << "";
        QTest::newRow("same text in other letters") << "DAIRY"
                                                    << "Duplicate Entry!";
        QTest::newRow("accented, other letters") << "CRÈME"
                                                 << "Duplicate Entry!";
        QTest::newRow("too long") << QString(51, 'x')
                                  << errorReportText(
                                         "Unable to Add entry:",
                                         EngineError(EngineError::TextTooLong,
                                                     "The text is too long for the field 'Item', which "
                                                     "holds at most 50 characters."));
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
        QCOMPARE(tab.state.numshopping, 2);
    }

    void deleteAsksFirst()
    {
        ListTab tab;
        tab.add("Dairy");
        tab.add("Cereal");
        tab.data.datShopping.moveTo(0);
        tab.dialogs.expectQuestion("Delete the current entry?", "Delete?", false);
        QTest::mouseClick(tab.cmdShoppingDelete, Qt::LeftButton);
        QCOMPARE(tab.items(), (QStringList{"Dairy", "Cereal"}));
        tab.dialogs.expectQuestion("Delete the current entry?", "Delete?", true);
        QTest::mouseClick(tab.cmdShoppingDelete, Qt::LeftButton);
        QCOMPARE(tab.items(), QStringList{"Cereal"});
        tab.data.datShopping.moveTo(0);
        tab.dialogs.expectQuestion("Delete the current entry?", "Delete?", true);
        QTest::mouseClick(tab.cmdShoppingDelete, Qt::LeftButton);
        QCOMPARE(tab.items(), QStringList());
        QCOMPARE(tab.state.numshopping, 0);
        QVERIFY(!tab.cmdShoppingDelete->isEnabled());
    }

    void withoutAListFileNothingHappens()
    {
        ListTab tab;
        tab.state.GotSFile = false;
        tab.dbcItem->setEditText("Dairy");
        tab.editor.cmdShoppingAdd_Click();
        tab.editor.cmdShoppingDelete_Click();
        QCOMPARE(tab.items(), QStringList());
    }
};

QTEST_MAIN(TestShoppingList)
#include "tst_shopping_list.moc"
