/*
 * Drives the real main window through its coupon entry form, grid and Find box with simulated
 * clicks and keys, then checks what the controls show against what the data files hold. CouponForm
 * starts from an empty coupon file and types entries in as a user would; FindableForm fills the
 * file first and keeps the same coupons in memory, so that a test can work out which rows the grid
 * should show. Both helpers read stored rows back through Database::open, apart from the window's
 * own recordset. A dialog has to be scripted before the click or key that raises it, because that
 * event is handled before the simulating call returns. Effects that come from queued events are
 * checked after settle().
 */
#include "../data/copy_checks.h"
#include "../data/engine_fixture.h"
#include "app/frm_main.h"
#include "data/batched_writes.h"
#include "data/database.h"
#include "data/recordset.h"
#include "support/findable_coupons.h"
#include "support/full_disk.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The texts typed for one coupon, in the form a user types them rather than as typed values. The
// defaults make a coupon the form accepts, so a test changes just the field it is about. The
// struct is also used as an aggregate: Entry{QStringLiteral("Brand 1")} sets the first member and
// leaves the others at their defaults, so brand has to stay first.
struct Entry
{
    QString brand = QStringLiteral("Acme");
    QString product = QStringLiteral("Bath Soap");
    QString category = QStringLiteral("Soap");
    // Empty by default, so the usual coupon also covers an optional field left blank:
    // saveStoresTheCoupon expects an empty text stored for it, which an invalid QVariant would not
    // equal.
    QString subCategory;
    QString value = QStringLiteral("0.55");
    // Typed with a two-digit year on purpose. It is read as 31 January 2027, and the box shows
    // 1/31/2027 once the coupon is stored.
    QString expiration = QStringLiteral("1/31/27");
    QString quantity = QStringLiteral("2");
    QString location = QStringLiteral("Drawer");
    QString comments = QStringLiteral("double on Tuesdays");
};

// The warning that the last changes to the coupon file `path` stay in its log.
void expectLogKeptWarning(ScriptedDialogs& dialogs, const QString& path)
{
    // The path goes into the text just as it is given, while the name of the log is fixed there as
    // coupons.cpn-wal. The helper therefore fits only a data file called coupons.cpn.
    dialogs.expectMessage(
        QStringLiteral("Not all changes could be written into %1: the disk may be full.\rThey "
                       "are kept in coupons.cpn-wal. Keep that file in the same folder as the "
                       "data file, and copy or move the two together; Snipkeeper takes the "
                       "changes in when it next opens the file.")
            .arg(path),
        QStringLiteral("Snipkeeper"), Dialogs::Icon::Warning);
}

// A coupon file and, when asked, a field list file, open in the real main window.
class CouponForm
{
public:
    // With a field list open too, a Save also writes the typed values into its pick lists, and a
    // failure there can end the Save before the coupon is stored. Tests ask for the list only when
    // that matters; the others work with the coupon file alone.
    explicit CouponForm(bool withFieldList = false)
    {
        f.start();
        f.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        if (withFieldList)
            f.createFile(QStringLiteral("fields.fld"), QStringLiteral("Fields List Database Created"));
    }

    // The names given here and to the three shortcuts below are the strings that focusName() gives
    // back, so a test can look a control up and check the focus with the same text.
    template <typename W> W* w(const char* name) { return f.widget<W>(QLatin1String(name)); }
    QComboBox* combo(const char* name) { return w<QComboBox>(name); }
    QLineEdit* box(const char* name) { return w<QLineEdit>(name); }
    QPushButton* button(const char* name) { return w<QPushButton>(name); }

    // Types into a control as the user would: focus, select everything, type.
    void type(QWidget* control, const QString& text)
    {
        // The Tab reason matters: a QLineEdit selects its text when the focus comes that way.
        // Taking the focus also makes the control used before run what it does on being left,
        // which is how a value or a date typed earlier gets formatted before the next field is
        // filled.
        control->setFocus(Qt::TabFocusReason);
        // An editable combo box keeps its text in an inner line edit, so the selection is made
        // there, while the keys go to the combo box, which passes them on. Whatever is not a combo
        // box is cast to QLineEdit without a check, so callers may pass only these two kinds of
        // control.
        if (auto* c = qobject_cast<QComboBox*>(control))
            c->lineEdit()->selectAll();
        else
            static_cast<QLineEdit*>(control)->selectAll();
        // The old text is removed by a key of its own, because typing an empty text sends no key
        // at all. Without it, type(box, "") would leave the old text in place and the cases for an
        // empty brand or quantity would test nothing.
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClicks(control, text);
    }

    // The comments box comes last and keeps the focus. By then the value and expiration boxes have
    // been left, so their texts are already formatted when fill() returns;
    // entriesReadBackInTheLocale reads them right away. The In Use box is not touched.
    void fill(const Entry& e)
    {
        type(combo("dbcBrand"), e.brand);
        type(combo("dbcProduct"), e.product);
        type(combo("dbcCategory"), e.category);
        type(combo("dbcSubCategory"), e.subCategory);
        type(box("txtValue"), e.value);
        type(box("txtExpiration"), e.expiration);
        type(box("txtQuantity"), e.quantity);
        type(combo("dbcLocation"), e.location);
        type(box("txtComments"), e.comments);
    }

    // Reports nothing about the outcome. A refused coupon leaves the form in its adding state with
    // the typed texts, so the caller tells the two apart with adding(), browsing() or the stored
    // count, and scripts the expected message before calling.
    void addAndSave(const Entry& e)
    {
        f.click(QStringLiteral("cmdCAdd"));
        fill(e);
        f.click(QStringLiteral("cmdCSave"));
    }

    // Opens the file anew at each call, so a test sees what is stored and not what the window
    // holds in memory. The handle from Database::open is a temporary here, so the recordset
    // returned must be enough by itself to keep the database in use.
    std::unique_ptr<Recordset> table(const QString& file, const QString& name)
    {
        return Database::open(f.filePath(file))->openRecordset(name);
    }
    std::unique_ptr<Recordset> coupons()
    {
        return table(QStringLiteral("coupons.cpn"), QStringLiteral("Coupons"));
    }
    // Collects one column in the order of the recordset, from position 0 up, and gives an empty
    // list for an empty table. The callers compare whole lists, so a duplicate, a value too many
    // or another order fails the test as well as a missing value does.
    QStringList pickList(const QString& name, const QString& field)
    {
        QStringList values;
        auto rs = table(QStringLiteral("fields.fld"), name);
        for (qsizetype i = 0; i < rs->size(); ++i) {
            rs->moveTo(i);
            values.append(rs->value(field).toString());
        }
        return values;
    }

    // All three buttons must agree. When Save, Cancel and Add are enabled together, as after a
    // file is created in the middle of an entry, both this and browsing() are false, so neither
    // can be used as the opposite of the other.
    bool adding()
    {
        return button("cmdCSave")->isEnabled() && button("cmdCCancel")->isEnabled() &&
               !button("cmdCAdd")->isEnabled();
    }
    // Leaves the Add button out, so the tests that care for it check it beside this. The grid is
    // included because it is disabled while a coupon is being entered.
    bool browsing()
    {
        return !button("cmdCSave")->isEnabled() && !button("cmdCCancel")->isEnabled() &&
               w<QTableView>("dbgCoupons")->isEnabled();
    }
    // An empty text stands for no focus at all, so a comparison with a control's name then fails
    // with a readable message instead of the test going through a null pointer.
    QString focusName()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // Reads "Total Coupons: 3" without a Find text and "Shown: 2 of 3" with one, so a comparison
    // of the whole text also tells whether the grid is being narrowed.
    QString countPanel() { return w<QLabel>("StatusBarMainPanel1")->text(); }

    MainWindowFixture f;
};

// A coupon file of findable coupons, open in the real main window.
class FindableForm
{
public:
    // Writes the coupons straight into the file, without typing them, which keeps tests with 600
    // rows quick, and has the window open the file afterwards. The keys run from 1 to count in the
    // order made, and the last coupon is the current one once the file is open.
    explicit FindableForm(int count)
    {
        f.start();
        {
            // The recordset lives only in this block, so it is gone before the window opens the
            // file. The returned coupons stay in the member and are what the tests work out their
            // expected rows from.
            auto rs = createDataFile(f.filePath(QStringLiteral("coupons.cpn")), DataFileKind::Coupon)
                          ->openRecordset(QStringLiteral("Coupons"));
            coupons = addFindableCoupons(*rs, count);
        }
        f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
    }

    QTableView* grid() { return f.widget<QTableView>(QStringLiteral("dbgCoupons")); }
    QLineEdit* findBox() { return f.widget<QLineEdit>(QStringLiteral("txtFind")); }
    QString countPanel() { return f.widget<QLabel>(QStringLiteral("StatusBarMainPanel1"))->text(); }
    // Comes from the recordset the window itself works with, so it follows the clicks and moves
    // made in the window; storedKeys() by contrast reads the file.
    qint64 currentKey() { return f.window().data().datcoupons.records().currentKey(); }
    // The row as the grid shows it now, sorted and narrowed, so the same key can give another row
    // after a header click. Without a current index the result is -1.
    int currentRow() { return grid()->selectionModel()->currentIndex().row(); }

    // The click goes to the header's viewport, the widget that receives its mouse events, and to
    // the middle of the section, since a press near an edge would start a resize: a section at 100
    // that is 80 wide is clicked at 140. Nothing is scrolled, so the column must be in view.
    void clickHeader(int column)
    {
        QHeaderView* header = grid()->horizontalHeader();
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        settle();
    }
    // The row counts from 0 in the order shown and is not a key. visualRect() gives the place of
    // the cell within the viewport, so the row has to be in view for the click to land on it.
    void clickRow(int row)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(row, 1)).center());
        settle();
    }
    // Replaces the whole Find text. An empty text sends only the Delete key, which is how the
    // tests clear the box again. Other texts arrive letter by letter, so the box passes through
    // every beginning of the text on the way; a test that needs one single step pastes instead.
    void find(const QString& text)
    {
        QLineEdit* box = findBox();
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        // A key for each letter, as a keyboard of the user's language gives it.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(box->text(), text);
        settle();
    }

    // The entry fields' texts, the In Use box as "1" or "0".
    QStringList formFields()
    {
        // The order is fixed: five combo boxes, four line edits, then the In Use box, ten texts in
        // all. noCoupon lists its ten values in the same order, and brandAndProductShown() relies
        // on the brand and the product being the first two.
        QStringList texts;
        for (const char* name : {"dbcBrand", "dbcProduct", "dbcCategory", "dbcSubCategory", "dbcLocation"})
            texts.append(f.widget<QComboBox>(QLatin1String(name))->currentText());
        for (const char* name : {"txtValue", "txtExpiration", "txtQuantity", "txtComments"})
            texts.append(f.widget<QLineEdit>(QLatin1String(name))->text());
        texts.append(f.widget<QCheckBox>(QStringLiteral("chkInUse"))->isChecked() ? QStringLiteral("1")
                                                                                  : QStringLiteral("0"));
        return texts;
    }
    QPushButton* deleteButton() { return f.widget<QPushButton>(QStringLiteral("cmdCDelete")); }
    // Delete, clicked and chosen by its key (Alt+D), as the user would try it.
    void tryDelete()
    {
        // Both ways are tried because each could be guarded separately. A disabled button takes
        // neither the click nor the key, so the call then changes nothing. When the button is
        // enabled, the question has to be scripted beforehand.
        QTest::mouseClick(deleteButton(), Qt::LeftButton);
        settle();
        QTest::keyClick(&f.window(), Qt::Key_D, Qt::AltModifier);
        settle();
    }
    // Every key in the file, whatever the Find text hides at the moment. Compared before and after
    // an action, the list shows exactly which coupon went, where a count would only show how many.
    std::vector<qint64> storedKeys()
    {
        auto rs = Database::open(f.filePath(QStringLiteral("coupons.cpn")))
                      ->openRecordset(QStringLiteral("Coupons"));
        std::vector<qint64> keys;
        for (qsizetype i = 0; i < rs->size(); ++i)
            keys.push_back(rs->keyAtPosition(i));
        return keys;
    }
    // The coupons that hold `typed`, in key order.
    std::vector<qint64> keysHolding(const QString& typed) const
    {
        // The list is walked as it was made, with rising keys, so the result matches the grid only
        // while no header has been clicked. A test that sorts passes the matching coupons through
        // keysSorted instead.
        std::vector<qint64> keys;
        for (const FindableCoupon& c : coupons) {
            if (c.holds(typed))
                keys.push_back(c.key);
        }
        return keys;
    }
    // The brand and the product of a coupon (each product is another), as the entry fields show
    // them, and what they show.
    QStringList brandAndProductOf(qint64 key) const
    {
        // Keys start at 1 and the list at 0, so the coupon with key 124 is found at index 123. A
        // coupon added during the test is not in the list, and at() throws for its key.
        const FindableCoupon& c = coupons.at(static_cast<size_t>(key - 1));
        return {c.brand, c.product};
    }
    QStringList brandAndProductShown() { return formFields().mid(0, 2); }

    MainWindowFixture f;
    // The coupons as they were written at the start, in key order. Edits and deletes made in the
    // window do not change this list, so after those a test adjusts its expectation itself.
    std::vector<FindableCoupon> coupons;
};

// What the entry fields show with no coupon, as for an empty file.
const QStringList noCoupon{{}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("0")};

} // namespace

// Each test makes its own window and files, so the tests do not depend on their order. Only the
// environment and the folder for copies last for the whole run. A slot named like a test with
// _data at its end supplies that test's rows, and the test body runs once for each row.
class TestCouponEditing : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    // Belongs to the class and not to a form, so files copied here can still be examined after the
    // form that made them has been destroyed. The folder is removed together with the test object.
    QTemporaryDir m_copies;

private Q_SLOTS:
    // Qt Test calls this once, before the first test, so the environment is in place before any
    // window is made, and it stays until the test object is destroyed.
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    // While a coupon is being entered, Delete and the grid are disabled, so the current record
    // cannot be changed under the entry. Cancel has to undo all of that, drop the typed brand and
    // give the focus back to Add, ready for the next entry.
    void addThenCancelStoresNothing()
    {
        CouponForm form;
        form.f.click(QStringLiteral("cmdCAdd"));
        QVERIFY(form.adding());
        QVERIFY(!form.button("cmdCDelete")->isEnabled());
        QVERIFY(!form.w<QTableView>("dbgCoupons")->isEnabled());
        QCOMPARE(form.focusName(), QStringLiteral("dbcBrand"));
        QCOMPARE(form.box("txtQuantity")->text(), QStringLiteral("1")); // the field defaults of a new record
        form.type(form.combo("dbcBrand"), QStringLiteral("Acme"));
        form.f.click(QStringLiteral("cmdCCancel"));
        QVERIFY(form.browsing());
        QVERIFY(form.button("cmdCAdd")->isEnabled());
        QCOMPARE(form.focusName(), QStringLiteral("cmdCAdd"));
        // The count is taken from the file as well as from the panel: a coupon stored by mistake
        // would show in the first, a panel not brought up to date in the second.
        QCOMPARE(form.coupons()->RecordCount(), 0);
        QCOMPARE(form.countPanel(), QStringLiteral("Total Coupons: 0"));
        QCOMPARE(form.combo("dbcBrand")->currentText(), QString());
    }

    // The grid's record selectors: a narrow column before the first field; a click on one makes
    // its coupon current in the form.
    void recordSelectorChoosesTheCoupon()
    {
        CouponForm form;
        // Three coupons, saved in this order, leave Cora current. The click further down goes to
        // the middle row, so the change to Brio can come neither from staying on the last coupon
        // nor from falling back to the first.
        for (const char* brand : {"Acme", "Brio", "Cora"}) {
            Entry e;
            e.brand = QLatin1String(brand);
            form.addAndSave(e);
        }
        auto* grid = form.w<QTableView>("dbgCoupons");
        QHeaderView* selectors = grid->verticalHeader();
        QCOMPARE(selectors->width(), 12);
        QCOMPARE(grid->viewport()->x(), selectors->x() + 12);
        QCOMPARE(form.combo("dbcBrand")->currentText(), QStringLiteral("Cora"));
        // The middle of the second row's selector: its top edge plus half its height. The 6 given
        // for x is half of the width of 12 checked above, so a change of that width calls for a
        // change of both numbers.
        const int y = selectors->sectionViewportPosition(1) + selectors->sectionSize(1) / 2;
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {}, QPoint(6, y));
        QCoreApplication::processEvents();
        QCOMPARE(form.combo("dbcBrand")->currentText(), QStringLiteral("Brio"));
    }

    void saveStoresTheCoupon()
    {
        CouponForm form;
        form.addAndSave(Entry{});
        QVERIFY(form.browsing());
        QVERIFY(form.button("cmdCAdd")->isEnabled() && form.button("cmdCDelete")->isEnabled());
        QCOMPARE(form.focusName(), QStringLiteral("cmdCAdd"));
        QCOMPARE(form.countPanel(), QStringLiteral("Total Coupons: 1"));
        QCOMPARE(form.w<QTableView>("dbgCoupons")->model()->rowCount(), 1);
        QVERIFY(form.f.action(QStringLiteral("mnuFileExpCheck"))->isEnabled());
        // The recordset is read without a move first, so the values come from the record it opens
        // on. The count of 1 makes sure that this is the coupon just saved.
        auto rs = form.coupons();
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(rs->value(QStringLiteral("Brand")).toString(), QStringLiteral("Acme"));
        QCOMPARE(rs->value(QStringLiteral("Product")).toString(), QStringLiteral("Bath Soap"));
        QCOMPARE(rs->value(QStringLiteral("Category")).toString(), QStringLiteral("Soap"));
        QCOMPARE(rs->value(QStringLiteral("Sub-Category")), QVariant(QString("")));
        QCOMPARE(rs->value(QStringLiteral("Value")).toDouble(), 0.55);
        // The date is compared as a QDate, so the check does not depend on how the box or the file
        // writes it, nor on a time of day stored beside it.
        QCOMPARE(rs->value(QStringLiteral("Expiration")).toDateTime().date(), QDate(2027, 1, 31));
        QCOMPARE(rs->value(QStringLiteral("Quantity")).toInt(), 2);
        QCOMPARE(rs->value(QStringLiteral("Location")).toString(), QStringLiteral("Drawer"));
        QCOMPARE(rs->value(QStringLiteral("Comments")).toString(), QStringLiteral("double on Tuesdays"));
        QCOMPARE(rs->value(inUseField), QVariant(false));
        QCOMPARE(form.box("txtExpiration")->text(),
                 QStringLiteral("1/31/2027")); // the stored date, shown again
    }

    // Each row changes one field of an otherwise valid Entry. The last column tells where the
    // focus must be afterwards: on the control to be corrected when the coupon is refused, on the
    // Add button when it is stored.
    void validationRefuses_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: the coupon is stored
        QTest::addColumn<QString>("focus");
        QTest::newRow("no brand") << "brand"
                                  << ""
                                  << "The Brand Name must be entered!"
                                  << "dbcBrand";
        // Only an empty text counts as no brand. A single space passes the check, and this row
        // keeps it so.
        QTest::newRow("a blank brand is not empty") << "brand"
                                                    << " "
                                                    << ""
                                                    << "cmdCAdd";
        QTest::newRow("no product") << "product"
                                    << ""
                                    << "The Product Name must be entered!"
                                    << "dbcProduct";
        QTest::newRow("no category") << "category"
                                     << ""
                                     << "The Category field cannot be blank!"
                                     << "dbcCategory";
        QTest::newRow("value of 0") << "value"
                                    << "0"
                                    << "Please enter the coupon's value!"
                                    << "txtValue";
        QTest::newRow("negative value") << "value"
                                        << "-1"
                                        << "Please enter the coupon's value!"
                                        << "txtValue";
        // The amount would be fine without its sign. The row fixes that a currency sign makes the
        // text no number for this box, and that it gets the same message as an amount of zero.
        QTest::newRow("currency sign") << "value"
                                       << "$1.50"
                                       << "Please enter the coupon's value!"
                                       << "txtValue";
        QTest::newRow("value below one") << "value"
                                         << "0.35"
                                         << ""
                                         << "cmdCAdd";
        // The text has the form of a date but names a day that does not exist. It must be refused,
        // and not moved on into March.
        QTest::newRow("February 30") << "expiration"
                                     << "2/30/98"
                                     << "Please enter a valid expiration date!"
                                     << "txtExpiration";
        QTest::newRow("not a date") << "expiration"
                                    << "soon"
                                    << "Please enter a valid expiration date!"
                                    << "txtExpiration";
        QTest::newRow("never expires") << "expiration"
                                       << "12/31/2999"
                                       << ""
                                       << "cmdCAdd";
        QTest::newRow("no coupons") << "quantity"
                                    << "0"
                                    << "You must have at least one coupon!"
                                    << "txtQuantity";
        QTest::newRow("no quantity") << "quantity"
                                     << ""
                                     << "You must have at least one coupon!"
                                     << "txtQuantity";
    }

    // The message column decides everything else. With a message, the form must still be adding
    // and the file empty; without one, the coupon must be stored. A row for another field needs a
    // branch of its own in the chain below, since every unknown name ends up as the quantity.
    void validationRefuses()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        CouponForm form;
        Entry e;
        if (field == QLatin1String("brand"))
            e.brand = text;
        else if (field == QLatin1String("product"))
            e.product = text;
        else if (field == QLatin1String("category"))
            e.category = text;
        else if (field == QLatin1String("value"))
            e.value = text;
        else if (field == QLatin1String("expiration"))
            e.expiration = text;
        else
            e.quantity = text;
        // Scripted before the Save, during which the message appears. For the rows that are
        // accepted nothing is scripted, so a message shown there would be one the script does not
        // hold.
        if (!message.isEmpty())
            form.f.dialogs.expectMessage(message);
        form.addAndSave(e);
        QCOMPARE(form.focusName(), focus);
        QCOMPARE(form.adding(), !message.isEmpty());
        QCOMPARE(form.coupons()->RecordCount(), message.isEmpty() ? 1 : 0);
        // A refused text in a line edit is selected as a whole, so that typing replaces it. When
        // the focus is on a combo box or on a button the cast gives null and the check is passed
        // over.
        if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            QCOMPARE(box->selectedText(), box->text());
    }

    // The first coupon fills the lists. The second differs in the brand by letter case alone,
    // which must add nothing, and in the product by its text, which must add an entry.
    void pickListsGrowWithoutDuplicates()
    {
        CouponForm form(true);
        Entry first;
        first.subCategory = QStringLiteral("Bar");
        form.addAndSave(first);
        settle();
        QCOMPARE(form.pickList(QStringLiteral("Brands"), QStringLiteral("Brand")), QStringList{"Acme"});
        QCOMPARE(form.pickList(QStringLiteral("SubCategories"), QStringLiteral("SubCategory")),
                 QStringList{"Bar"});
        QCOMPARE(form.pickList(QStringLiteral("Locations"), QStringLiteral("Location")),
                 QStringList{"Drawer"});
        QCOMPARE(form.combo("dbcBrand")->count(), 1); // the drop-down offers the new value at once
        QCOMPARE(form.combo("dbcLocation")->itemText(0), QStringLiteral("Drawer"));

        // ACME matches the listed Acme without regard to case, so the list keeps the spelling it
        // had. The coupon itself keeps what was typed, as the last record read below shows.
        Entry second;
        second.brand = QStringLiteral("ACME");
        second.product = QStringLiteral("Dish Soap");
        second.location.clear();
        form.addAndSave(second);
        QCOMPARE(form.pickList(QStringLiteral("Brands"), QStringLiteral("Brand")), QStringList{"Acme"});
        QCOMPARE(form.pickList(QStringLiteral("Products"), QStringLiteral("Product")),
                 (QStringList{"Bath Soap", "Dish Soap"}));
        auto rs = form.coupons();
        rs->MoveLast();
        QCOMPARE(rs->value(QStringLiteral("Brand")).toString(), QStringLiteral("ACME"));
        QCOMPARE(rs->value(QStringLiteral("Location")), QVariant(QString("")));
    }

    // The pick lists are written before the coupon is checked. The value of 0 therefore stops the
    // coupon, while Acme and Soap are already in their lists. The empty sub-category adds no
    // entry, so a blank never turns up as a choice.
    void pickListsGrowEvenWhenRefused()
    {
        CouponForm form(true);
        Entry e;
        e.value = QStringLiteral("0");
        form.f.dialogs.expectMessage(QStringLiteral("Please enter the coupon's value!"));
        form.addAndSave(e);
        QVERIFY(form.adding());
        QCOMPARE(form.pickList(QStringLiteral("Brands"), QStringLiteral("Brand")), QStringList{"Acme"});
        QCOMPARE(form.pickList(QStringLiteral("Categories"), QStringLiteral("Category")),
                 QStringList{"Soap"});
        QCOMPARE(form.pickList(QStringLiteral("SubCategories"), QStringLiteral("SubCategory")),
                 QStringList{});
        QCOMPARE(form.coupons()->RecordCount(), 0);
    }

    // The two stores have different limits. A brand of 45 characters still fits the pick list and
    // is added there, but it exceeds the 40 characters of the coupon's field, so the Save fails
    // after the list has grown. The form must stay in its adding state, from which Cancel still
    // leads out.
    void brandTooLongForTheCoupon()
    {
        CouponForm form(true);
        Entry e;
        e.brand = QString(45, QLatin1Char('B'));
        form.f.dialogs.expectMessage(
            QStringLiteral("Error Processing Coupon File:\r\n3163\r\nThe text is too long for the field "
                           "'Brand', which holds at most 40 characters."));
        form.addAndSave(e);
        QVERIFY(form.adding());
        QCOMPARE(form.pickList(QStringLiteral("Brands"), QStringLiteral("Brand")), QStringList{e.brand});
        QCOMPARE(form.coupons()->RecordCount(), 0);
        form.f.click(QStringLiteral("cmdCCancel"));
        QVERIFY(form.browsing());
    }

    // The lists are written in turn, brand before product before category. The product of 51
    // characters fails as the second, so the brand of 30 stays in its list, the category is not
    // reached, and the coupon is not stored at all.
    void pickListFailureEndsTheSave()
    {
        CouponForm form(true);
        Entry e;
        e.brand = QString(30, QLatin1Char('b'));
        e.product = QString(51, QLatin1Char('p')); // too long even for its pick list
        form.f.dialogs.expectMessage(QStringLiteral("Error Processing Field List!"));
        form.addAndSave(e);
        QCOMPARE(form.pickList(QStringLiteral("Brands"), QStringLiteral("Brand")), QStringList{e.brand});
        QCOMPARE(form.pickList(QStringLiteral("Products"), QStringLiteral("Product")), QStringList{});
        QCOMPARE(form.pickList(QStringLiteral("Categories"), QStringLiteral("Category")), QStringList{});
        QCOMPARE(form.coupons()->RecordCount(), 0);
        QVERIFY(form.adding());
    }

    void enterMovesOnInTheOtherTabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("item list to its Add button") << 1 << "dbcItem"
                                                     << "cmdShoppingAdd";
        QTest::newRow("double limit to triple limit") << 3 << "txtDoubleLimit"
                                                      << "txtTripleLimit";
    }

    // The tab is made current before the focus is set, because a widget on a hidden page cannot
    // take the focus yet. The shopping list file is created beforehand, so that the item row works
    // with an open list.
    void enterMovesOnInTheOtherTabs()
    {
        QFETCH(int, tab);
        QFETCH(QString, from);
        QFETCH(QString, to);
        CouponForm form;
        form.f.createFile(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database Created"));
        form.w<QTabWidget>("SSTabMain")->setCurrentIndex(tab);
        QWidget* start = form.f.widget<QWidget>(from);
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Return);
        settle();
        QCOMPARE(form.focusName(), to);
    }

    // Goes through the three outcomes in order: an answer of No leaves both coupons, Yes removes
    // the current one, and Yes on the last one empties the file. Brite was saved last and is
    // therefore current, so it goes first and Acme is what remains.
    void deleteAsks()
    {
        CouponForm form;
        form.addAndSave(Entry{});
        Entry other;
        other.brand = QStringLiteral("Brite");
        form.addAndSave(other);
        form.f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                      false);
        form.f.click(QStringLiteral("cmdCDelete"));
        QCOMPARE(form.coupons()->RecordCount(), 2);
        form.f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                      true);
        form.f.click(QStringLiteral("cmdCDelete"));
        auto rs = form.coupons();
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(rs->value(QStringLiteral("Brand")).toString(), QStringLiteral("Acme"));
        QCOMPARE(form.countPanel(), QStringLiteral("Total Coupons: 1"));
        form.f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                      true);
        form.f.click(QStringLiteral("cmdCDelete"));
        QCOMPARE(form.coupons()->RecordCount(), 0);
        QCOMPARE(form.countPanel(), QStringLiteral("Total Coupons: 0"));
        // With no coupon left there is nothing to delete, print or purge, so the button and the
        // two menu commands have to be unavailable again.
        QVERIFY(!form.button("cmdCDelete")->isEnabled());
        QVERIFY(!form.f.action(QStringLiteral("mnuFilePrintCoupons"))->isEnabled());
        QVERIFY(!form.f.action(QStringLiteral("mnuFilePurge"))->isEnabled());
    }

    // The keyboard reaches the Find box and leaves the grids: Ctrl+F, from any tab, and the label's
    // access key put the focus in the box, Escape empties it; Tab and Shift+Tab move on from both
    // grids. The box's clear button has a name a screen reader says.
    void keyboardReachesFindAndLeavesTheGrids()
    {
        FindableForm form(300);
        auto* tabs = form.f.widget<QTabWidget>(QStringLiteral("SSTabMain"));
        // Sends the key to whatever has the focus at that moment, not to a fixed control, so each
        // step goes on from where the one before really led. Some widget must therefore have the
        // focus at each call.
        const auto press = [](int key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
            settle();
        };
        form.clickRow(3);
        form.grid()->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), form.grid());
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), form.findBox());
        for (const QChar c : QStringLiteral("zeta"))
            QTest::sendKeyEvent(QTest::Click, form.findBox(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        settle();
        // Proves that the typed letters narrowed the grid. Otherwise the count of 300 after Escape
        // would hold even if the Find box did nothing.
        QVERIFY(form.grid()->model()->rowCount() < 300);
        press(Qt::Key_Escape);
        QCOMPARE(form.findBox()->text(), QString());
        QCOMPARE(form.grid()->model()->rowCount(), 300);

        // The focus is first moved away to the brand, so that finding it in the Find box
        // afterwards can only be the work of Alt+I, the label's access key.
        form.f.widget<QWidget>(QStringLiteral("dbcBrand"))->setFocus(Qt::MouseFocusReason);
        press(Qt::Key_I, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), form.findBox());
        // The Find box is on the first tab. From another tab the shortcut has to bring that tab
        // forward as well, since the box could not take the focus on a hidden page.
        tabs->setCurrentIndex(1);
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), form.findBox());

        form.grid()->setFocus(Qt::MouseFocusReason);
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set. The simulated key has to look the same to be taken for it.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form.findBox());
        form.grid()->setFocus(Qt::MouseFocusReason);
        press(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != form.grid());
        // A null pointer also differs from the grid, so the check before would pass with the focus
        // lost altogether. This one asks that it really arrived somewhere.
        QVERIFY(QApplication::focusWidget() != nullptr);
        // Ctrl+Tab goes on to the next tab, Ctrl+Shift+Tab to the one before, from the grid too.
        for (const auto& [modifiers, tab] :
             {std::pair{Qt::KeyboardModifiers(Qt::ControlModifier), 1},
              std::pair{Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier), 3}}) {
            // Each round starts on tab 0. Forward leads to tab 1, and backward goes round the end
            // to tab 3, the last one.
            tabs->setCurrentIndex(0);
            form.grid()->setFocus(Qt::MouseFocusReason);
            press(modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
            QCOMPARE(tabs->currentIndex(), tab);
            QVERIFY(QApplication::focusWidget() != form.grid());
        }
        tabs->setCurrentIndex(1);
        auto* listGrid = form.f.widget<QTableView>(QStringLiteral("dbgShopping"));
        for (const auto& [key, modifiers] :
             {std::pair{int(Qt::Key_Tab), Qt::KeyboardModifiers()},
              std::pair{int(Qt::Key_Backtab), Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            listGrid->setFocus(Qt::MouseFocusReason);
            QCOMPARE(QApplication::focusWidget(), listGrid);
            press(key, modifiers);
            QVERIFY(QApplication::focusWidget() != listGrid);
        }

        tabs->setCurrentIndex(0);
        // The clear button inside a QLineEdit is a QToolButton that is its child, and it is looked
        // up by its type. Its accessible name is read through the same interface a screen reader
        // uses, since the button itself shows no text.
        auto* clear = form.findBox()->findChild<QToolButton*>();
        QVERIFY(clear);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(clear);
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Clear Find"));
    }

    // A click on a column header sorts the grid by that column, a second click the other way; the
    // entry fields follow the row picked, and the bar's arrows walk the rows as the grid shows them.
    void headerClickSortsTheGrid()
    {
        FindableForm form(600);
        QHeaderView* header = form.grid()->horizontalHeader();
        QVERIFY(header->isSortIndicatorShown());
        // The indicator is switched on but points at no column, so the rows stand in the order of
        // the file until a header is clicked for the first time.
        QCOMPARE(header->sortIndicatorSection(), -1);
        const int brand = 1;
        const int value = 5;

        form.clickHeader(brand);
        const std::vector<qint64> ascending = keysSorted(form.coupons, byBrand);
        QCOMPARE(keysShown(*form.grid()->model()), ascending);
        QCOMPARE(header->sortIndicatorSection(), brand);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        form.clickHeader(brand);
        // The second click must give the exact reverse, also among coupons with the same brand.
        // Sorting downwards with equal brands still in rising key order would fail here.
        QCOMPARE(keysShown(*form.grid()->model()), std::vector<qint64>(ascending.rbegin(), ascending.rend()));
        form.clickHeader(value);
        // The brand column was descending at this point. A click on another column starts
        // ascending again and does not take over the direction of the column sorted before.
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        const std::vector<qint64> shown = keysSorted(form.coupons, byValue);
        QCOMPARE(keysShown(*form.grid()->model()), shown);
        // The coupon that was current stays current, in its new row.
        QCOMPARE(form.currentKey(), 600);
        // The expected row is worked out from the sorted keys: the position of key 600 in that
        // list is the row the grid must have moved its current index to.
        QCOMPARE(form.currentRow(), int(std::find(shown.begin(), shown.end(), 600) - shown.begin()));

        form.clickRow(2);
        QCOMPARE(form.currentKey(), shown[2]);
        const FindableCoupon& picked = form.coupons[static_cast<size_t>(shown[2] - 1)];
        QCOMPARE(form.f.widget<QComboBox>(QStringLiteral("dbcProduct"))->currentText(), picked.product);
        // Each pair holds a button and the row expected after its click, counted from row 2 picked
        // above: Next leads to 3 and 4, Previous back to 3, Last to 599 of the 600 rows, Previous
        // to 598 and First to 0. Moving in key order instead would give other keys for these rows.
        const std::vector<std::pair<const char*, size_t>> walk{
            {"datcouponsNext", 3},   {"datcouponsNext", 4},       {"datcouponsPrevious", 3},
            {"datcouponsLast", 599}, {"datcouponsPrevious", 598}, {"datcouponsFirst", 0}};
        for (const auto& [button, row] : walk) {
            form.f.click(QLatin1String(button));
            QCOMPARE(form.currentKey(), shown[row]);
            QCOMPARE(form.currentRow(), int(row));
            QCOMPARE(form.f.widget<QComboBox>(QStringLiteral("dbcProduct"))->currentText(),
                     form.coupons[static_cast<size_t>(shown[row] - 1)].product);
        }
    }

    // A header click sorts a text column as the user's language sorts words: accented letters among
    // their letters, accents and then letter case only between texts otherwise alike, the locale's
    // own letters where it has them (Swedish "å" and "ä" after "z"); empty values first, those
    // without any before the empty texts; equal texts in key order, the second click the exact
    // reverse. The texts repeat over more rows than the grid reads at once.
    void headerClickSortsAsTheLanguageReads_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("order");
        const QStringList alphabetical{
            QStringLiteral("ärla"), QStringLiteral("åsa"),     QStringLiteral("Économie"),
            QStringLiteral("Elan"), QStringLiteral("ELAN"),    QStringLiteral("élan"),
            QStringLiteral("Élan"), QStringLiteral("Organic"), QStringLiteral("Zeta")};
        QTest::newRow("en_US") << "en_US" << alphabetical;
        QTest::newRow("de_DE") << "de_DE" << alphabetical;
        QTest::newRow("sv_SE") << "sv_SE"
                               << QStringList{QStringLiteral("Économie"), QStringLiteral("Elan"),
                                              QStringLiteral("ELAN"),     QStringLiteral("élan"),
                                              QStringLiteral("Élan"),     QStringLiteral("Organic"),
                                              QStringLiteral("Zeta"),     QStringLiteral("åsa"),
                                              QStringLiteral("ärla")};
    }

    // Works out the expected order from a plain list of words in the wanted sequence, and compares
    // it with the keys the grid shows, once for the brands and once for the locations, which may
    // also be empty or without a value.
    void headerClickSortsAsTheLanguageReads()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, order);
        constexpr int count = 700;
        // Deliberately in no alphabetical order, so that rows left as they are stored cannot pass
        // for sorted ones.
        const QStringList brands{
            QStringLiteral("Zeta"), QStringLiteral("Élan"),     QStringLiteral("élan"),
            QStringLiteral("ELAN"), QStringLiteral("Elan"),     QStringLiteral("ärla"),
            QStringLiteral("åsa"),  QStringLiteral("Économie"), QStringLiteral("Organic")};
        const QList<QVariant> locations =
            QList<QVariant>{QVariant(), QString()} + QList<QVariant>(brands.begin(), brands.end());
        std::vector<std::pair<QString, QVariant>> stored; // brand and location of each key, from 1
        MainWindowFixture f;
        f.start();
        {
            auto rs = createDataFile(f.filePath(QStringLiteral("c.cpn")), DataFileKind::Coupon)
                          ->openRecordset(QStringLiteral("Coupons"));
            // All 700 coupons go in as one transaction. It is committed before the block ends, so
            // that the window finds them when it opens the file.
            Transaction transaction(*rs->database());
            for (int i = 0; i < count; ++i) {
                CouponRow row{brands[i % brands.size()], QStringLiteral("P"), QStringLiteral("Dairy")};
                // There are 11 locations, and stepping by 7 reaches all of them, as 7 and 11 share
                // no factor: rows 0, 1 and 2 take the entries 0, 7 and 3. The brands repeat after
                // 9 rows, so the two columns do not run side by side and sorting by one does not
                // sort the other.
                row.location = locations[(i * 7) % locations.size()];
                addCoupon(*rs, row);
                stored.emplace_back(row.brand, row.location);
            }
            transaction.commit();
        }
        // Takes effect before the file is opened, so that the grid reads and sorts its rows under
        // this locale from the start, and stays in force until the test ends.
        const LocaleScope inLocale(locale);
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        const auto clickHeader = [grid](int column) {
            // The location is column 8 and may lie outside the visible part of the grid. It is
            // scrolled into view first, because the position worked out for the click is relative
            // to the viewport.
            grid->scrollTo(grid->model()->index(0, column));
            QHeaderView* header = grid->horizontalHeader();
            const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
            settle();
        };
        // The keys of the values in the order given, each value's keys rising.
        const auto keysInOrder = [&](const QList<QVariant>& values, bool byBrand) {
            std::vector<qint64> keys;
            for (const QVariant& value : values) {
                for (size_t i = 0; i < stored.size(); ++i) {
                    const QVariant& has = byBrand ? QVariant(stored[i].first) : stored[i].second;
                    // A missing value and an empty text both give an empty toString(), so isNull()
                    // has to tell them apart. Without it each of the two would collect the keys of
                    // both, and the list would come out too long.
                    if (has.isNull() == value.isNull() && has.toString() == value.toString())
                        keys.push_back(static_cast<qint64>(i) + 1);
                }
            }
            return keys;
        };
        const QList<QVariant> brandOrder(order.begin(), order.end());
        const std::vector<qint64> byBrand = keysInOrder(brandOrder, true);
        // Guards the expectation itself: a word misspelled or left out in the order column would
        // match no stored brand, and the list would hold fewer than 700 keys.
        QCOMPARE(byBrand.size(), size_t(count));
        clickHeader(1);
        QCOMPARE(keysShown(*grid->model()), byBrand);
        // As a screen reader reads the column.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(table && table->tableInterface());
        // Goes through all 700 rows, so the cells beyond the part of the column on screen must
        // also give the right text. The row leads to a key, and the key less 1 to the stored pair.
        for (int row = 0; row < count; ++row)
            QCOMPARE(table->tableInterface()->cellAt(row, 1)->text(QAccessible::Name),
                     stored[static_cast<size_t>(byBrand[static_cast<size_t>(row)] - 1)].first);
        clickHeader(1);
        QCOMPARE(keysShown(*grid->model()), std::vector<qint64>(byBrand.rbegin(), byBrand.rend()));

        // The coupons without a location come first, then those with an empty one, then the words
        // in the order used for the brands.
        const std::vector<qint64> byLocation =
            keysInOrder(QList<QVariant>{QVariant(), QString()} + brandOrder, false);
        QCOMPARE(byLocation.size(), size_t(count));
        clickHeader(8);
        QCOMPARE(keysShown(*grid->model()), byLocation);
        clickHeader(8);
        QCOMPARE(keysShown(*grid->model()), std::vector<qint64>(byLocation.rbegin(), byLocation.rend()));
    }

    // The Find box shows only the coupons whose brand, product, category, sub-category, location or
    // comments hold its text, letter case and accents aside; the status bar says how many of how
    // many. An empty box shows them all again.
    void findShowsTheCouponsHoldingTheText_data()
    {
        QTest::addColumn<QString>("typed");
        // The literals are plain chars holding UTF-8, so they are decoded as such for the typed
        // text. Letters like É would otherwise arrive as two wrong characters each.
        for (const char* typed : {"ÉLAN", "creme", "FRAICHE", "box", "item 59", "dairy", "Brío", "zz"})
            QTest::newRow(typed) << QString::fromUtf8(typed);
    }

    void findShowsTheCouponsHoldingTheText()
    {
        QFETCH(QString, typed);
        FindableForm form(600);
        QVERIFY(form.findBox());
        // Sorting comes before searching, so that the comparison below also shows that the Find
        // text leaves the chosen order as it is.
        form.clickHeader(5); // by value
        form.find(typed);
        std::vector<FindableCoupon> holding;
        // The expected coupons come from the list kept in memory and its own matching, not from
        // the window. They are then put in order of value, as the grid was sorted.
        std::copy_if(form.coupons.begin(), form.coupons.end(), std::back_inserter(holding),
                     [&](const FindableCoupon& c) { return c.holds(typed); });
        // Makes sure that a text really hides something, as otherwise a Find box without effect
        // would pass. Only dairy is allowed to match every coupon.
        QVERIFY(holding.size() < form.coupons.size() || typed == QLatin1String("dairy"));
        const std::vector<qint64> shown = keysSorted(holding, byValue);
        QCOMPARE(keysShown(*form.grid()->model()), shown);
        QCOMPARE(form.countPanel(), QStringLiteral("Shown: %1 of 600").arg(holding.size()));
        // The form shows a coupon the grid shows: the last coupon, current before, while it holds
        // the text, else the first shown; so Delete never takes one hidden by the Find text.
        if (!shown.empty()) {
            const auto last = std::find(shown.begin(), shown.end(), 600);
            const qint64 current = last != shown.end() ? 600 : shown.front();
            QCOMPARE(form.currentKey(), current);
            QCOMPARE(form.currentRow(), int(std::find(shown.begin(), shown.end(), current) - shown.begin()));
            QCOMPARE(form.f.widget<QComboBox>(QStringLiteral("dbcProduct"))->currentText(),
                     form.coupons[static_cast<size_t>(current - 1)].product);
        }
        form.find(QString());
        QCOMPARE(form.grid()->model()->rowCount(), 600);
        QCOMPARE(form.countPanel(), QStringLiteral("Total Coupons: 600"));
    }

    // While the Find text matches no coupon, the form shows none and Delete is unavailable, as for
    // an empty file (Add stays): neither a click nor its key takes a coupon the grid hides. A text
    // that matches again brings back the first coupon shown, and Delete takes that one.
    void findThatMatchesNothingLeavesNothingToDelete_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("matching");
        // The numbers in the last column hold for the 600 coupons the test makes. With more of
        // them a text like ITEM 123 could also be found within a longer number.
        QTest::newRow("nothing matches") << QStringLiteral("Ben & Jerry's") << 0;
        QTest::newRow("nothing matches, accents and letter case aside") << QStringLiteral("FRAÎCHE ZZ") << 0;
        QTest::newRow("one matches") << QStringLiteral("ITEM 123") << 1;
        QTest::newRow("accents and letter case folded") << QStringLiteral("CRÈME") << 12;
    }

    void findThatMatchesNothingLeavesNothingToDelete()
    {
        QFETCH(QString, typed);
        QFETCH(int, matching);
        FindableForm form(600);
        // The keys as they are before anything is tried, to compare with after each attempt to
        // delete.
        const std::vector<qint64> stored = form.storedKeys();
        QCOMPARE(stored.size(), size_t(600));
        form.find(typed);
        const std::vector<qint64> holding = form.keysHolding(typed);
        // The number written in the row is checked against the matching done in memory, so a
        // mistake there cannot slip through by agreeing with the same mistake in the grid.
        QCOMPARE(int(holding.size()), matching);
        QCOMPARE(keysShown(*form.grid()->model()), holding);
        QCOMPARE(form.countPanel(), QStringLiteral("Shown: %1 of 600").arg(matching));
        QVERIFY(form.f.widget<QPushButton>(QStringLiteral("cmdCAdd"))->isEnabled());
        if (matching == 0) {
            QCOMPARE(form.formFields(), noCoupon);
            QVERIFY(!form.deleteButton()->isEnabled());
            // A selection left over from before would still point Delete at a row, so none may
            // remain once every row is hidden.
            QVERIFY(!form.grid()->selectionModel()->hasSelection());
            form.tryDelete(); // asks nothing: the scripted dialogs refuse a question not expected
            QCOMPARE(form.storedKeys(), stored);
            QCOMPARE(form.formFields(), noCoupon);
        } else {
            QCOMPARE(form.brandAndProductShown(), form.brandAndProductOf(holding.front()));
            QVERIFY(form.deleteButton()->isEnabled());
        }

        form.find(QStringLiteral("brío"));
        const std::vector<qint64> brio = form.keysHolding(QStringLiteral("brío"));
        QCOMPARE(keysShown(*form.grid()->model()), brio);
        // The form showed no coupon in the first two cases, and another one may have been current
        // in the others. In each of them the first match must now be current, in row 0.
        QCOMPARE(form.currentKey(), brio.front());
        QCOMPARE(form.currentRow(), 0);
        QCOMPARE(form.brandAndProductShown(), form.brandAndProductOf(brio.front()));
        QVERIFY(form.deleteButton()->isEnabled());
        form.f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                      true);
        form.tryDelete(); // the click asks; the key then asks nothing more than the script holds
        form.f.dialogs.verifyAllUsed();
        // The expected remainder is the original list without that single key. Comparing whole
        // lists shows both that the right coupon went and that no other did.
        std::vector<qint64> left = stored;
        left.erase(std::find(left.begin(), left.end(), brio.front()));
        QCOMPARE(form.storedKeys(), left);
    }

    // A Find text pasted whole that hides every coupon moves the form off the coupon it showed,
    // and that stores what was typed into it, as any move does.
    void findThatMatchesNothingStoresTheEditFirst()
    {
        FindableForm form(600);
        auto* comments = form.f.widget<QLineEdit>(QStringLiteral("txtComments"));
        comments->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(comments, QStringLiteral("kept"));
        // Pasting brings the box from empty to a text without a match in one step, so the form
        // leaves the edited coupon directly, not by way of the matches for the first letters.
        QApplication::clipboard()->setText(QStringLiteral("Ben & Jerry's"));
        form.findBox()->setFocus(Qt::TabFocusReason);
        QTest::keySequence(form.findBox(), QKeySequence::Paste);
        settle();
        QCOMPARE(form.grid()->model()->rowCount(), 0);
        QCOMPARE(form.formFields(), noCoupon);
        auto rs = Database::open(form.f.filePath(QStringLiteral("coupons.cpn")))
                      ->openRecordset(QStringLiteral("Coupons"));
        // Positions count from 0, so 599 is the last of the 600 coupons, the one that was current
        // when the comments were typed.
        rs->moveTo(599);
        QCOMPARE(rs->value(QStringLiteral("Comments")).toString(), QStringLiteral("kept"));
    }

    // Reading the files again keeps the form on a coupon the grid shows, or on none while it shows
    // none, as the delete of the last coupon shown leaves it; an added coupon is then shown and
    // current.
    void nothingShownOnceTheLastShownGoesOrTheFilesAreReadAgain()
    {
        FindableForm form(600);
        form.find(QStringLiteral("Item 123"));
        QCOMPARE(keysShown(*form.grid()->model()), std::vector<qint64>{124});
        form.f.trigger(QStringLiteral("mnuOptionsRefresh")); // the first coupon shown, not the first
        QCOMPARE(form.currentKey(), 124);
        QCOMPARE(form.brandAndProductShown(), form.brandAndProductOf(124));
        form.f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                      true);
        form.f.click(QStringLiteral("cmdCDelete"));
        QCOMPARE(form.storedKeys().size(), size_t(599));
        QCOMPARE(form.grid()->model()->rowCount(), 0);
        QCOMPARE(form.countPanel(), QStringLiteral("Shown: 0 of 599"));
        QCOMPARE(form.formFields(), noCoupon);
        QVERIFY(!form.deleteButton()->isEnabled());

        form.f.trigger(QStringLiteral("mnuOptionsRefresh"));
        QCOMPARE(form.formFields(), noCoupon);
        QVERIFY(!form.deleteButton()->isEnabled());
        // Moving to the last coupon normally makes one current. With no row shown it must lead
        // nowhere, and not to a coupon that the Find text hides.
        form.f.click(QStringLiteral("datcouponsLast"));
        QCOMPARE(form.formFields(), noCoupon);
        form.tryDelete();
        QCOMPARE(form.storedKeys().size(), size_t(599));

        form.f.click(QStringLiteral("cmdCAdd"));
        // Item 1234 contains the Find text Item 123, so the new coupon is one the grid has reason
        // to show.
        for (const auto& [name, text] :
             std::initializer_list<std::pair<const char*, const char*>>{{"dbcBrand", "Ben & Jerry's"},
                                                                        {"dbcProduct", "Item 1234"},
                                                                        {"dbcCategory", "Dairy"},
                                                                        {"txtValue", ".50"},
                                                                        {"txtExpiration", "1/31/27"},
                                                                        {"txtQuantity", "1"}}) {
            auto* control = form.f.widget<QWidget>(QLatin1String(name));
            // Nothing is cleared here before typing. The Tab reason selects the text of a line
            // edit, so the quantity typed replaces the default 1 and does not turn it into 11.
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(control, QString::fromUtf8(text));
        }
        form.f.click(QStringLiteral("cmdCSave"));
        // The new key follows the highest one so far, 600, although key 124 has become free. It is
        // the only row, since the one coupon that matched before is gone.
        QCOMPARE(keysShown(*form.grid()->model()), std::vector<qint64>{601});
        QCOMPARE(form.currentKey(), 601);
        QVERIFY(form.deleteButton()->isEnabled());
    }

    // With a Find text on, a coupon added and saved is shown, a coupon changed so that it no
    // longer holds the text stays shown until the text changes, and a deleted one goes.
    void addSaveAndDeleteWithAFindTextOn()
    {
        CouponForm form;
        // The default category of an Entry is Soap, which would make every coupon match the search
        // below, so the category is always given. The location and the comments are emptied to
        // leave the brand, product and category as the only places for a match.
        const auto entry = [](const char* brand, const char* product, const char* category) {
            Entry e;
            e.brand = QLatin1String(brand);
            e.product = QLatin1String(product);
            e.category = QLatin1String(category);
            e.location.clear();
            e.comments.clear();
            return e;
        };
        form.addAndSave(entry("Acme", "Bath Soap", "Bath"));
        form.addAndSave(entry("Brio", "Dish Soap", "Kitchen"));
        form.addAndSave(entry("Cora", "Tea", "Drinks"));
        auto* grid = form.w<QTableView>("dbgCoupons");
        auto* find = form.box("txtFind");
        QVERIFY(find);
        // Reads the product column row by row as the grid shows it, so one comparison covers which
        // coupons are shown and their order.
        const auto products = [grid] {
            QStringList shown;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                shown.append(grid->model()->index(row, 2).data().toString());
            return shown;
        };
        form.type(find, QStringLiteral("SOAP"));
        settle();
        QCOMPARE(products(), QStringList({"Bath Soap", "Dish Soap"}));
        QCOMPARE(form.countPanel(), QStringLiteral("Shown: 2 of 3"));

        form.addAndSave(entry("Dova", "Coffee", "Drinks"));
        // Coffee does not hold the text soap. It is shown all the same because it was just added,
        // and the count takes it in: 3 of 4, with Tea still hidden.
        QCOMPARE(products(), QStringList({"Bath Soap", "Dish Soap", "Coffee"}));
        QCOMPARE(form.countPanel(), QStringLiteral("Shown: 3 of 4"));
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(form.combo("dbcBrand")->currentText(), QStringLiteral("Dova"));

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, 1)).center());
        settle();
        QCOMPARE(form.combo("dbcProduct")->currentText(), QStringLiteral("Bath Soap"));
        form.type(form.combo("dbcProduct"), QStringLiteral("Bath Oil"));
        form.f.click(QStringLiteral("datcouponsNext")); // stores the change
        // Bath Oil no longer matches either, yet it keeps its row, and Next therefore leads to
        // Dish Soap in the row below it, which the delete then takes.
        QCOMPARE(products(), QStringList({"Bath Oil", "Dish Soap", "Coffee"}));
        QCOMPARE(form.combo("dbcProduct")->currentText(), QStringLiteral("Dish Soap"));

        form.f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                      true);
        form.f.click(QStringLiteral("cmdCDelete"));
        QCOMPARE(products(), QStringList({"Bath Oil", "Coffee"}));
        QCOMPARE(form.countPanel(), QStringLiteral("Shown: 2 of 3"));
        QCOMPARE(form.coupons()->RecordCount(), 3);
        QCOMPARE(form.combo("dbcProduct")->currentText(), QStringLiteral("Coffee")); // the last row shown
        QCOMPARE(grid->currentIndex().row(), 1);

        // The extra space makes this another text than before, so the matching is done afresh. The
        // changed and the added coupon lose their places, and none of the three left holds the
        // text.
        form.type(find, QStringLiteral("soap "));
        settle();
        QCOMPARE(products(), QStringList());
        QCOMPARE(form.countPanel(), QStringLiteral("Shown: 0 of 3"));
        form.type(find, QString());
        settle();
        // With the box empty the coupons stand in key order again. Tea, hidden since the first
        // search, is back between the other two.
        QCOMPARE(products(), QStringList({"Bath Oil", "Tea", "Coffee"}));
        QCOMPARE(form.countPanel(), QStringLiteral("Total Coupons: 3"));
    }

    void deletingARecordGoneElsewhereIsReported()
    {
        CouponForm form;
        form.addAndSave(Entry{});
        // Removes the row through a second recordset, behind the window's back, so the window
        // still shows a coupon that is no longer in the file.
        form.coupons()->Delete();
        // The question comes first and the report second, in the order in which they are scripted.
        // The window notices that the record is gone only when it carries out the confirmed
        // delete.
        form.f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                      true);
        form.f.dialogs.expectMessage(QStringLiteral(
            "Unable to Delete entry\r\n3167\r\nThe record has been deleted by another program."));
        form.f.click(QStringLiteral("cmdCDelete"));
        QCOMPARE(form.w<QTableView>("dbgCoupons")->model()->rowCount(), 0); // re-read after the report
    }

    // Fills a whole coupon with nothing but typing and Enter. The focus is checked before each
    // text is typed, so a wrong step shows at the control where it happens and not just as a wrong
    // coupon at the end.
    void enterWalksTheForm()
    {
        CouponForm form;
        form.f.click(QStringLiteral("cmdCAdd"));
        const Entry e;
        const std::vector<std::pair<const char*, QString>> walk{
            {"dbcBrand", e.brand},         {"dbcProduct", e.product},   {"dbcCategory", e.category},
            {"dbcSubCategory", QString()}, {"txtValue", e.value},       {"txtExpiration", e.expiration},
            {"txtQuantity", e.quantity},   {"dbcLocation", e.location}, {"txtComments", e.comments}};
        for (const auto& [name, text] : walk) {
            QCOMPARE(form.focusName(), QLatin1String(name));
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle();
        }
        QCOMPARE(form.focusName(), QStringLiteral("cmdCSave"));
        // Enter on the focused Save button presses it, so the coupon is stored without the mouse.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        QCOMPARE(form.coupons()->RecordCount(), 1);
        QCOMPARE(form.coupons()->value(QStringLiteral("Quantity")).toInt(),
                 2); // the default 1 was selected and replaced
        QCOMPARE(form.focusName(), QStringLiteral("cmdCAdd"));

        form.box("txtComments")->setFocus();
        QTest::keyClick(form.box("txtComments"), Qt::Key_Return);
        settle();
        QCOMPARE(form.focusName(),
                 QStringLiteral("cmdCAdd")); // Save and Cancel are passed over while browsing
    }

    // A number or a date that can be read is rewritten in the full form. An empty text, or one
    // that cannot be read, stays as typed, so the user can correct it; refusing it is left to the
    // Save.
    void formatsOnLeaving_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("quarter") << "txtValue"
                                 << ".25"
                                 << "0.25";
        QTest::newRow("twelve hundred") << "txtValue"
                                        << "1200"
                                        << "1,200.00";
        QTest::newRow("empty value") << "txtValue"
                                     << ""
                                     << "";
        QTest::newRow("not a number") << "txtValue"
                                      << "abc"
                                      << "abc";
        QTest::newRow("two-digit year") << "txtExpiration"
                                        << "1/5/27"
                                        << "01/05/2027";
        QTest::newRow("month name") << "txtExpiration"
                                    << "Dec 25 2026"
                                    << "12/25/2026";
        QTest::newRow("far future") << "txtExpiration"
                                    << "12/31/2999"
                                    << "12/31/2999";
        QTest::newRow("not a date") << "txtExpiration"
                                    << "soon"
                                    << "soon";
    }

    void formatsOnLeaving()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        CouponForm form;
        form.f.click(QStringLiteral("cmdCAdd"));
        auto* edit = form.f.widget<QLineEdit>(box);
        form.type(edit, typed);
        // Moving the focus to another box is what sets off the formatting. When the box is entered
        // again, its whole formatted text must be selected, so that typing replaces it.
        form.box("txtComments")->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->text(), shown);
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->selectedText(), shown);
    }

    void clickingSaveFormatsTheValueFirst()
    {
        CouponForm form;
        form.f.click(QStringLiteral("cmdCAdd"));
        Entry e;
        e.quantity = QStringLiteral("0"); // refused, so the form keeps what was typed
        form.fill(e);
        // The value is typed again after the other fields, so its box still has the focus when
        // Save is clicked. The formatting can then only come from the click itself, which takes
        // the focus away from the box.
        form.type(form.box("txtValue"), QStringLiteral("1200"));
        form.f.dialogs.expectMessage(QStringLiteral("You must have at least one coupon!"));
        form.f.click(QStringLiteral("cmdCSave"));
        QCOMPARE(form.box("txtValue")->text(), QStringLiteral("1,200.00"));
        // The quantity is corrected first and the value typed last once more, so the second Save
        // also starts from an unformatted 1200 and must store the amount 1200.
        form.type(form.box("txtQuantity"), QStringLiteral("3"));
        form.type(form.box("txtValue"), QStringLiteral("1200"));
        form.f.click(QStringLiteral("cmdCSave"));
        QCOMPARE(form.coupons()->value(QStringLiteral("Value")).toDouble(), 1200.0);
    }

    // Each row holds a typed text, the text the box must show after it is left, and the value to
    // be stored, first for the amount and then for the date. The stored amount is the one shown,
    // rounded to two decimals.
    void entriesReadBackInTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("valueShown");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expiration");
        QTest::addColumn<QString>("expirationShown");
        QTest::addColumn<QDate>("date");
        QTest::newRow("US") << "en_US"
                            << "1200"
                            << "1,200.00" << 1200.0 << "1/31/27"
                            << "01/31/2027" << QDate(2027, 1, 31);
        // 5/1/2027 is 5 January here, as the day comes first. Read in the US order it would be the
        // first of May, so a mix-up shows at once.
        QTest::newRow("British") << "en_GB"
                                 << ".25"
                                 << "0.25" << 0.25 << "5/1/2027"
                                 << "05/01/2027" << QDate(2027, 1, 5);
        QTest::newRow("British, two-digit year") << "en_GB"
                                                 << "1200.5"
                                                 << "1,200.50" << 1200.5 << "31/1/27"
                                                 << "31/01/2027" << QDate(2027, 1, 31);
        QTest::newRow("German") << "de_DE"
                                << "0,25"
                                << "0,25" << 0.25 << "5.1.2027"
                                << "05.01.2027" << QDate(2027, 1, 5);
        QTest::newRow("German, grouped") << "de_DE"
                                         << "1200,5"
                                         << "1.200,50" << 1200.5 << "31/1/27"
                                         << "31.01.2027" << QDate(2027, 1, 31);
        // In German the period separates groups of three digits, but a group cannot follow a lone
        // 0. The text is therefore taken as a decimal fraction and shown as 0,13 after rounding.
        // In the next row 2.675 is a proper grouping and means 2675.
        QTest::newRow("German, a period that groups nothing") << "de_DE"
                                                              << "0.125"
                                                              << "0,13" << 0.13 << "5.1.2027"
                                                              << "05.01.2027" << QDate(2027, 1, 5);
        QTest::newRow("German, a period that groups") << "de_DE"
                                                      << "2.675"
                                                      << "2.675,00" << 2675.0 << "5.1.2027"
                                                      << "05.01.2027" << QDate(2027, 1, 5);
        QTest::newRow("Japanese") << "ja_JP"
                                  << "0.25"
                                  << "0.25" << 0.25 << "2027/1/5"
                                  << "2027/01/05" << QDate(2027, 1, 5);
        QTest::newRow("Japanese, month and day") << "ja_JP"
                                                 << "1200"
                                                 << "1,200.00" << 1200.0 << "12/31"
                                                 << "2026/12/31" << QDate(2026, 12, 31);
        // French groups digits with a narrow no-break space, which the user does not type but the
        // box writes. The box must be able to read its own output back, or the amount would be
        // lost at the next pass.
        QTest::newRow("French") << "fr_FR"
                                << "1200,5" << QStringLiteral("1\u202F200,50") << 1200.5 << "5/1/2027"
                                << "05/01/2027" << QDate(2027, 1, 5);
        // A stored coupon shows its date with Arabic digits and direction marks.
        QTest::newRow("Egyptian Arabic") << "ar_EG"
                                         << "0.25" << QStringLiteral("0\u066B25") << 0.25 << "5/1/2027"
                                         << "05/01/2027" << QDate(2027, 1, 5);
    }

    // What a box writes on leaving must read back as itself: stored as shown, and unchanged by
    // any later pass through the box.
    void entriesReadBackInTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, value);
        QFETCH(QString, valueShown);
        QFETCH(double, amount);
        QFETCH(QString, expiration);
        QFETCH(QString, expirationShown);
        QFETCH(QDate, date);
        const LocaleScope inLocale(locale);
        CouponForm form;
        form.f.click(QStringLiteral("cmdCAdd"));
        Entry e;
        e.value = value;
        e.expiration = expiration;
        form.fill(e);
        QCOMPARE(form.box("txtValue")->text(), valueShown);
        QCOMPARE(form.box("txtExpiration")->text(), expirationShown);
        form.f.click(QStringLiteral("cmdCSave"));
        QVERIFY(form.browsing());
        // Opens the file again at each call, so each comparison is with what is stored at that
        // moment and not with what was read after the Save.
        const auto stored = [&form] {
            auto rs = form.coupons();
            return std::pair(rs->value(QStringLiteral("Value")).toDouble(),
                             rs->value(QStringLiteral("Expiration")).toDateTime().date());
        };
        QCOMPARE(stored(), std::pair(amount, date));
        // Two passes, because a fault in reading back may build up: a text that changes a little
        // each time would be stored differently after the second. After the Save a US date box
        // shows 1/31/2027, and leaving it must bring back 01/31/2027 without changing the stored
        // day.
        for (int pass = 0; pass < 2; ++pass) {
            for (const char* name : {"txtValue", "txtExpiration"}) {
                form.box(name)->setFocus(Qt::TabFocusReason);
                form.box("txtComments")->setFocus(Qt::TabFocusReason);
            }
            QCOMPARE(form.box("txtValue")->text(), valueShown);
            QCOMPARE(form.box("txtExpiration")->text(), expirationShown);
            form.f.click(QStringLiteral("datcouponsFirst")); // moving stores what the boxes show
            QCOMPARE(stored(), std::pair(amount, date));
        }
    }

    // A date typed into the expiration box and left by Tab or by Enter shows as two-digit month
    // and day and a four-digit year, in the locale's order and with its separator, whatever form
    // it was typed in; once the coupon is stored the box and the grid show the stored date in the
    // locale's short date form.
    void typedDateShownOnLeaving_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        // The form member only names the row in the test output. What is typed is the text, and
        // every text stands for the same day, 31 March 2027, so the test can compare with a single
        // date.
        struct Typed
        {
            const char* locale;
            const char* form;
            const char* text;
        };
        const Typed dates[] = {
            {"en_US", "as shown", "03/31/2027"},       {"en_US", "one digit", "3/31/2027"},
            {"en_US", "two-digit year", "3/31/27"},    {"en_US", "year first", "2027-03-31"},
            {"en_US", "month name", "March 31, 2027"}, {"en_GB", "as shown", "31/03/2027"},
            {"en_GB", "two-digit year", "31/3/27"},    {"en_GB", "month name", "31 Mar 2027"},
            {"de_DE", "as shown", "31.03.2027"},       {"de_DE", "two-digit year", "31.3.27"},
            {"de_DE", "slashes", "31/3/2027"},         {"de_DE", "year first", "2027-03-31"},
            {"ja_JP", "as shown", "2027/03/31"},       {"ja_JP", "one digit", "2027/3/31"},
            {"ja_JP", "two-digit year", "27/3/31"},    {"ja_JP", "dashes", "2027-3-31"},
        };
        // For each locale, first the text shown on leaving the box, then the text shown once the
        // coupon is stored. Only en_US has two different ones, 03/31/2027 and 3/31/2027, so it is
        // there that showing the wrong one of the two would be noticed.
        const QHash<QString, std::pair<QString, QString>> forms{
            {QStringLiteral("en_US"), {QStringLiteral("03/31/2027"), QStringLiteral("3/31/2027")}},
            {QStringLiteral("en_GB"), {QStringLiteral("31/03/2027"), QStringLiteral("31/03/2027")}},
            {QStringLiteral("de_DE"), {QStringLiteral("31.03.2027"), QStringLiteral("31.03.2027")}},
            {QStringLiteral("ja_JP"), {QStringLiteral("2027/03/31"), QStringLiteral("2027/03/31")}},
        };
        for (const Typed& date : dates) {
            const auto& [shown, stored] = forms.value(QLatin1String(date.locale));
            // Each of the 16 dates is left once by Tab and once by Enter, which makes 32 rows, as
            // the two keys may reach the formatting by different ways.
            for (const auto& [key, keyName] :
                 {std::pair(Qt::Key_Tab, "Tab"), std::pair(Qt::Key_Return, "Enter")})
                QTest::addRow("%s, %s, %s", date.locale, date.form, keyName)
                    << date.locale << date.text << int(key) << shown << stored;
        }
    }

    void typedDateShownOnLeaving()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        const LocaleScope inLocale(locale);
        CouponForm form;
        form.f.click(QStringLiteral("cmdCAdd"));
        // The other fields are filled with valid texts first, so that the Save further down
        // depends on nothing but the date. The default date is then replaced.
        form.fill(Entry{});
        QLineEdit* box = form.box("txtExpiration");
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, typed); // replaces the whole text, which the box selects
        QCOMPARE(box->text(), typed);
        QTest::keyClick(box, Qt::Key(key));
        settle();
        QCOMPARE(form.focusName(), QStringLiteral("txtQuantity"));
        QCOMPARE(box->text(), shown);

        form.f.click(QStringLiteral("cmdCSave"));
        QVERIFY(form.browsing());
        QCOMPARE(form.coupons()->value(QStringLiteral("Expiration")).toDateTime().date(), QDate(2027, 3, 31));
        QCOMPARE(box->text(), stored);
        const QAbstractItemModel* grid = form.w<QTableView>("dbgCoupons")->model();
        // The column is looked up by its heading, so the check does not depend on where the grid
        // places the expiration.
        int column = 0;
        while (column < grid->columnCount() &&
               grid->headerData(column, Qt::Horizontal).toString() != "Expiration")
            ++column;
        QCOMPARE(grid->index(0, column).data().toString(), stored);
    }

    // The form itself accepts 1e15, as it is a number above zero, and writes it out in full when
    // the box is left. It is the store that refuses it, being more than 922,337,203,685,477, so
    // the message quotes the formatted text and not the one typed.
    void tooLargeAValueIsRefusedWhenStored()
    {
        CouponForm form;
        Entry e;
        e.value = QStringLiteral("1e15");
        form.f.dialogs.expectMessage(
            QStringLiteral("Error Processing Coupon File:\r\n3421\r\nThe value \"1,000,000,000,000,000.00\" "
                           "cannot be stored "
                           "in the field 'Value', which holds an amount between -922,337,203,685,477 and "
                           "922,337,203,685,477."));
        form.addAndSave(e);
        QCOMPARE(form.coupons()->RecordCount(), 0);
    }

    // A null character, pasted into a field, would be stored but never read back past it: the
    // store refuses it and names the field.
    void textWithANullCharacterIsRefused_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("withFieldList");
        QTest::addColumn<QString>("message");
        const QString refused =
            QStringLiteral("Error Processing Coupon File:\r\n3421\r\nThe text for the field "
                           "'%1' holds a null character and cannot be stored.");
        QTest::newRow("comments") << "txtComments" << false << refused.arg("Comments");
        QTest::newRow("brand") << "dbcBrand" << false << refused.arg("Brand");
        // The pick list refuses it first, and the Save ends there.
        QTest::newRow("brand, with a field list") << "dbcBrand" << true << "Error Processing Field List!";
    }

    void textWithANullCharacterIsRefused()
    {
        QFETCH(QString, control);
        QFETCH(bool, withFieldList);
        QFETCH(QString, message);
        CouponForm form(withFieldList);
        form.f.click(QStringLiteral("cmdCAdd"));
        form.fill(Entry{});
        QWidget* target = form.f.widget<QWidget>(control);
        // Empties the field first, so the pasted text is the whole content and no valid rest of
        // the default remains.
        form.type(target, QString());
        // The character goes in by way of the clipboard, in the middle of an otherwise ordinary
        // text, because a user would hardly get it into a field by typing.
        QGuiApplication::clipboard()->setText(QStringLiteral("double") + QChar::Null +
                                              QStringLiteral(" on Tuesdays"));
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        form.f.dialogs.expectMessage(message);
        form.f.click(QStringLiteral("cmdCSave"));
        QCOMPARE(form.coupons()->RecordCount(), 0);
        if (withFieldList)
            QCOMPARE(form.pickList(QStringLiteral("Brands"), QStringLiteral("Brand")), QStringList());
    }

    // The disk fills while the file is open: saves still reach the log, but closing cannot write
    // them into the data file. The user is told that the log must stay with the file, and the two
    // together hold every coupon.
    void fullDiskAtCloseKeepsTheLogAndSaysSo()
    {
        // Put in place before the form is made, so that it is there when the coupon file is
        // opened. The disk counts as full only later, after the file has been created.
        fullDisk::install();
        const QString copies = m_copies.path();
        QString path;
        {
            CouponForm form;
            path = form.f.filePath(QStringLiteral("coupons.cpn"));
            fullDisk::setFull(true);
            for (int i = 0; i < 5; ++i)
                form.addAndSave(Entry{QStringLiteral("Brand %1").arg(i)});
            QVERIFY(form.browsing());
            form.f.dialogs.expectQuestion(QStringLiteral("Close all data files and exit?"),
                                          QStringLiteral("Exit Snipkeeper?"), true);
            expectLogKeptWarning(form.f.dialogs, path);
            form.f.window().close();
            fullDisk::setFull(false);
            // The copies are made before the form is destroyed. The log must be renamed along with
            // its file, because SQLite looks for it under the name of the database with -wal
            // added; under any other name the changes in it would not be found.
            QVERIFY(QFile::copy(path, copies + QStringLiteral("/alone.cpn")));
            QVERIFY(QFile::copy(path, copies + QStringLiteral("/together.cpn")));
            QVERIFY(QFile::copy(path + QStringLiteral("-wal"), copies + QStringLiteral("/together.cpn-wal")));
        }
        // Counts with the sqlite3 command line program, so the result does not rest on the
        // application's own reading of the file. The program has to be installed on the machine
        // that runs the test.
        auto count = [](const QString& file) {
            QProcess shell;
            shell.start(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT count(*) FROM Coupons")});
            shell.waitForFinished();
            return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(count(copies + QStringLiteral("/together.cpn")), QStringLiteral("5"));
        // Shows that the log was really needed. Any other output will do, a smaller number as well
        // as none at all, because it depends on how much had reached the data file before.
        QVERIFY(count(copies + QStringLiteral("/alone.cpn")) != QStringLiteral("5"));
    }

    // Opening another coupon file closes the earlier one: on a full disk the user is told which
    // log must stay with it, before the new file is announced.
    void fullDiskWhenAFileIsReplacedSaysSo()
    {
        fullDisk::install();
        CouponForm form;
        const QString path = form.f.filePath(QStringLiteral("coupons.cpn"));
        // The second file is made while there is still room, so that the full disk affects only
        // the first one.
        createDataFile(form.f.filePath(QStringLiteral("other.cpn")), DataFileKind::Coupon);
        fullDisk::setFull(true);
        // A failing check leaves the test at once. The guard makes room again in that case too, so
        // the tests after it do not run on a full disk. Declared after the form, it also acts
        // before the form is destroyed.
        auto fill = qScopeGuard([] { fullDisk::setFull(false); });
        for (int i = 0; i < 5; ++i)
            form.addAndSave(Entry{QStringLiteral("Brand %1").arg(i)});
        // The order of the script is part of the test: the file is chosen, then the warning for
        // the old file appears, then the announcement of the new one.
        form.f.dialogs.expectOpenFile(form.f.filePath(QStringLiteral("other.cpn")));
        expectLogKeptWarning(form.f.dialogs, path);
        form.f.dialogs.expectMessage(QStringLiteral("Coupon Database opened"));
        form.f.trigger(QStringLiteral("mnuFileOpen"));
        fullDisk::setFull(false);
        QCOMPARE(form.f.window().state().numcoupons, 0);
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
        QCOMPARE(form.coupons()->RecordCount(), 5); // the earlier file with its log
    }

    // Creating a file leaves the typed entry and its Save and Cancel buttons alone but enables
    // Add, whereas opening one ends the entry and goes back to browsing without storing anything.
    void openingDropsTheEntryCreatingKeepsIt()
    {
        CouponForm form;
        writeCouponList(form.f.filePath(QStringLiteral("trip.shl")));
        form.f.click(QStringLiteral("cmdCAdd"));
        form.type(form.combo("dbcBrand"), QStringLiteral("Acme"));
        form.f.createFile(QStringLiteral("new.shl"), QStringLiteral("Shopping List Database Created"));
        // Neither adding() nor browsing() is true at this point, so the buttons are looked at one
        // by one.
        QVERIFY(form.button("cmdCSave")->isEnabled() && form.button("cmdCCancel")->isEnabled());
        QVERIFY(form.button("cmdCAdd")->isEnabled()); // the mixed state
        form.f.openFile(QStringLiteral("trip.shl"), QStringLiteral("Shopping List Database opened"));
        QVERIFY(form.browsing());
        QCOMPARE(form.coupons()->RecordCount(), 0);
        QCOMPARE(form.combo("dbcBrand")->currentText(), QString());
    }

    // A walk over the coupons, as the commands make, redisplays the current record once the command
    // has returned to the event loop. What the user typed meanwhile stays when that is the record
    // the box already showed, and gives way to another record's value.
    void typedTextSurvivesADeferredRedisplay_data()
    {
        QTest::addColumn<bool>("endsOnTheShownRecord");
        QTest::addColumn<QString>("shown");
        QTest::newRow("same record") << true << QStringLiteral("typed meanwhile");
        QTest::newRow("another record") << false << QStringLiteral("double on Tuesdays");
    }

    void typedTextSurvivesADeferredRedisplay()
    {
        QFETCH(bool, endsOnTheShownRecord);
        QFETCH(QString, shown);
        CouponForm form;
        form.addAndSave(Entry{});
        Entry second;
        second.comments = QStringLiteral("second coupon");
        form.addAndSave(second);
        QCOMPARE(form.box("txtComments")->text(), QStringLiteral("second coupon"));

        // The recordset the window itself uses, so moving in it redisplays the form just as a
        // command of the window does.
        Recordset& rs = form.f.window().data().datcoupons.records();
        rs.MoveFirst();
        if (endsOnTheShownRecord)
            rs.MoveLast();
        // There is no settle() between the move and the typing. The redisplay is therefore still
        // waiting when the text goes in, and the settle() that follows lets it run over the typed
        // text.
        form.type(form.box("txtComments"), QStringLiteral("typed meanwhile"));
        settle();
        QCOMPARE(form.box("txtComments")->text(), shown);
        QCOMPARE(form.box("txtQuantity")->text(), QStringLiteral("2"));
    }

    // In the state with Add, Save and Cancel all enabled, a Save writes over the current coupon
    // and adds none: there is still one coupon afterwards, with Brite in place of Acme and its In
    // Use mark gone.
    void mixedStateSaveChangesTheCurrentCoupon()
    {
        CouponForm form;
        form.addAndSave(Entry{});
        {
            // The mark is set from outside the window, so the window has to read its files again
            // before it knows of it. Being true beforehand, it makes the false found after the
            // Save a real change.
            auto rs = form.coupons();
            rs->Edit();
            rs->setValue(inUseField, true);
            rs->Update();
        }
        form.f.trigger(QStringLiteral("mnuOptionsRefresh"));
        form.f.click(QStringLiteral("cmdCAdd"));
        form.f.createFile(QStringLiteral("new.shl"), QStringLiteral("Shopping List Database Created"));
        Entry changed;
        changed.brand = QStringLiteral("Brite");
        form.fill(changed);
        form.f.click(QStringLiteral("cmdCSave"));
        auto rs = form.coupons();
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(rs->value(QStringLiteral("Brand")).toString(), QStringLiteral("Brite"));
        QCOMPARE(rs->value(inUseField), QVariant(false));
        QVERIFY(form.browsing());
    }

    // A copy taken while a coupon is being entered here and another connection is part-way through
    // its batched marks: the copy holds every coupon stored, by it or through the window, and the
    // marks it committed; not the coupon being entered, nor the marks not yet committed. The entry
    // goes on and is stored afterwards.
    void copyTakenDuringAnEdit()
    {
        CouponForm form;
        const QString path = form.f.filePath(QStringLiteral("coupons.cpn"));
        const auto other = Database::open(path);
        // Fills in keys 1 to 5000 with one statement. i % 9 gives the brands Brand 0 to Brand 8,
        // nine different ones, which the totals further down count on.
        other->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, \"In Use\") "
            "SELECT 'Brand ' || (i % 9), 'P', 'C', 5000, '2027-01-01 00:00:00', 1, 0 FROM n"));
        Entry stored;
        stored.brand = QStringLiteral("Stored here");
        form.addAndSave(stored);
        form.f.click(QStringLiteral("cmdCAdd"));
        form.type(form.combo("dbcBrand"), QStringLiteral("Being entered"));
        // With an interval of an hour no batch is committed by the clock during the test. Only
        // commitPending() does so, which leaves the mark for coupon 1 committed and the one for
        // coupon 2 still pending while the copy is made.
        auto marks = std::make_unique<BatchedWrites>(other, couponsTable(), QStringLiteral("In Use"),
                                                     std::chrono::hours(1));
        marks->setValue(1, true);
        marks->commitPending();
        marks->setValue(2, true);

        const QString copy = form.f.filePath(QStringLiteral("copy.cpn"));
        form.f.dialogs.expectSaveFile(copy);
        form.f.dialogs.expectMessage(
            QStringLiteral("Copy saved.\rcoupons.cpn is copied to %1.").arg(QDir::toNativeSeparators(copy)));
        form.f.trigger(QStringLiteral("mnuFileSaveCopy"));
        // Done only after the copy, and it commits the second mark, as the 1,2 in the last
        // comparison shows. Earlier, the copy would have contained both marks.
        marks.reset();

        verifyCopy(copy, DataFileKind::Coupon);
        const auto query = [](const QString& file, const QString& sql) {
            QProcess shell;
            shell.start(QStringLiteral("sqlite3"), {file, sql});
            shell.waitForFinished();
            return QString::fromUtf8(shell.readAllStandardOutput().trimmed());
        };
        // One line sums up the file: all coupons, the different brands, the coupons of each of the
        // two special brands, and the keys marked as in use. A comparison counts as 1 or 0 in a
        // sum, and the CASE gives null for unmarked coupons, which group_concat leaves out.
        const QString summary = QStringLiteral("SELECT count(*), count(DISTINCT Brand), sum(Brand = 'Stored "
                                               "here'), sum(Brand = 'Being entered'), "
                                               "group_concat(CASE WHEN \"In Use\" THEN ID END) FROM Coupons");
        // 5000 coupons inserted and one stored through the window, nine brands and one more, one
        // coupon stored here, none being entered, and only the mark for coupon 1.
        QCOMPARE(query(copy, summary), QStringLiteral("5001|10|1|0|1"));
        // No unfinished part of the copy may be left in the folder once it is done.
        QVERIFY(partFiles(form.f.filePath(QString())).isEmpty());

        QVERIFY(form.adding());
        QCOMPARE(form.combo("dbcBrand")->currentText(), QStringLiteral("Being entered"));
        Entry entered;
        entered.brand = QStringLiteral("Being entered");
        form.fill(entered);
        form.f.click(QStringLiteral("cmdCSave"));
        // After the entry is stored there is one coupon and one brand more, and both marks are in
        // the file, so the copy disturbed neither the entry nor the other connection.
        QCOMPARE(query(path, summary), QStringLiteral("5002|11|1|1|1,2"));
    }

private:
    // Makes a shopping list file with the single item Soap without going through the window. The
    // recordset is gone on return, so nothing here holds the file when the window opens it.
    static void writeCouponList(const QString& path)
    {
        auto rs =
            createDataFile(path, DataFileKind::ShoppingList)->openRecordset(QStringLiteral("Shopping List"));
        addValue(*rs, QStringLiteral("Item"), QStringLiteral("Soap"));
    }
};

// Supplies main(), which creates the application object, runs the private slots of the class as
// tests and returns a nonzero code when some of them fail. The moc output is included below
// because a class with Q_OBJECT that is defined in a source file needs it in the same translation
// unit.
QTEST_MAIN(TestCouponEditing)
#include "tst_coupon_editing.moc"
