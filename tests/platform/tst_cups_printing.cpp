#include "../data/engine_fixture.h"
#include "platform/qt/qt_printer.h"
#include "support/main_window_fixture.h"
#include "support/pdf_text.h"
#include "support/private_cups.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>

// Printing through a real CUPS queue of a CUPS server the test starts itself: the reports reach
// the queue on its paper, and every job the printing system does not take is told.

namespace {

using Destination = RecordingPrintOutput::Destination;

const Dialogs::FontChoice courier{QStringLiteral("Courier New"), 10};
// Debian's cups-pdf driver: a PostScript printer of every common paper, A4 unless told.
const QString cupsPdfDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString queue = QStringLiteral("Q");

struct PdfText
{
    QSizeF page; // of the first page, in points
    int pages = 0;
    QList<QStringList> lines; // of each page
    qreal left = -1;          // where the first word starts, in points
};

// Its lines read as printed in `font`.
PdfText readPdf(const QString& fileName, const Dialogs::FontChoice& font = courier)
{
    PdfText text;
    const QString info = run(QStringLiteral("pdfinfo"), {fileName});
    static const QRegularExpression size(QStringLiteral(R"(Page size: +([\d.]+) x ([\d.]+) pts)"));
    static const QRegularExpression pages(QStringLiteral(R"(Pages: +(\d+))"));
    const QRegularExpressionMatch sizeFound = size.match(info);
    text.page = QSizeF(sizeFound.captured(1).toDouble(), sizeFound.captured(2).toDouble());
    text.pages = pages.match(info).captured(1).toInt();
    text.lines = pdfPages(fileName, font);
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), fileName, QStringLiteral("-")});
    const qsizetype at = boxes.indexOf(QLatin1String("<word xMin=\""));
    if (at >= 0)
        text.left = boxes.mid(at + 12).section(QLatin1Char('"'), 0, 0).toDouble();
    return text;
}

// The cups-pdf driver with Letter's printable area a quarter of an inch smaller on every side
// than the margins of half an inch the reports keep.
QString driverWithSmallerLetterArea(const QString& fileName)
{
    QFile original(cupsPdfDriver);
    QFile changed(fileName);
    if (!original.open(QIODevice::ReadOnly) || !changed.open(QIODevice::WriteOnly))
        return QString();
    QByteArray text = original.readAll();
    text.replace("*ImageableArea Letter/US Letter: \"0 0 612 792\"",
                 "*ImageableArea Letter/US Letter: \"54 54 558 738\"");
    changed.write(text);
    return fileName;
}

// The preview's Print button.
QAction* printButton(QPrintPreviewDialog& dialog)
{
    for (QAction* action : dialog.findChild<QToolBar*>()->actions()) {
        if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
            return action;
    }
    return nullptr;
}

// What a preview showed when the user chose Print.
struct PreviewShown
{
    QSize page; // in points
    int pages;
};

} // namespace

class TestCupsPrinting : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    PrivateCups m_cups;

    // The window with a coupon file of `coupons` Acme coupons at `location`, its reports going to
    // Qt's printer layer; a CUPS server running with the queue Q of `driver`.
    // Empty once started, else why the test cannot run here.
    QString startWithQueue(MainWindowFixture& f, const QString& driver = cupsPdfDriver, int coupons = 3,
                           const QString& location = QStringLiteral("Kitchen"))
    {
        if (!QFile::exists(cupsPdfDriver))
            return QStringLiteral("the cups-pdf driver is not installed (printer-driver-cups-pdf)");
        if (const QString failure = m_cups.start(); !failure.isEmpty())
            return failure;
        m_cups.addQueue(queue, driver);
        {
            auto records = createDataFile(f.filePath(QStringLiteral("coupons.cpn")), DataFileKind::Coupon)
                               ->openRecordset(QStringLiteral("Coupons"));
            for (int i = 1; i <= coupons; ++i)
                addCoupon(*records,
                          {QStringLiteral("Acme"), QStringLiteral("Coffee %1").arg(i),
                           QStringLiteral("Drinks"), 0.5, QStringLiteral("06/12/2027"), location, false, 2});
        }
        f.start().setPrintOutput(nullptr);
        f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        return QString();
    }

    // File > Print > Coupons, in Courier, expecting `message` (none when empty).
    void printCoupons(MainWindowFixture& f, const QString& message = QString())
    {
        f.dialogs.expectFont(courier);
        f.expectReportProgress(Destination::Printer, QStringLiteral("the coupons"));
        if (!message.isEmpty())
            f.dialogs.expectMessage(message);
        f.trigger(QStringLiteral("mnuFilePrintCoupons"));
        f.dialogs.verifyAllUsed();
    }

    // File > Export > Coupons into `pdf`, in Courier.
    void exportCoupons(MainWindowFixture& f, const QString& pdf)
    {
        f.exportToPdf(QStringLiteral("mnuFileExportCoupons"), QStringLiteral("the coupons"), pdf, courier);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_cups.pointHere();
    }
    void cleanupTestCase() { m_env.reset(); }
    void cleanup() { m_cups.stop(); }

    // The queue's paper, as lpadmin sets it for everyone or lpoptions for the user, is the paper
    // of the job and of the PDF file, whatever the locale's paper (Letter here);
    // the reports keep within the paper's printable area.
    void printsOnTheQueuesPaper_data()
    {
        QTest::addColumn<QStringList>("lpadmin");
        QTest::addColumn<QStringList>("lpoptions");
        QTest::addColumn<bool>("smallerArea");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<double>("left");
        const QSizeF letter(612, 792);
        const QSizeF a4(595, 842);
        QTest::newRow("the driver's A4") << QStringList() << QStringList() << false << a4 << 36.0;
        QTest::newRow("lpadmin PageSize=Letter")
            << QStringList{"-p", "Q", "-o", "PageSize=Letter"} << QStringList() << false << letter << 36.0;
        QTest::newRow("lpoptions media=Letter")
            << QStringList() << QStringList{"-p", "Q", "-o", "media=Letter"} << false << letter << 36.0;
        QTest::newRow("lpoptions media=A4 over lpadmin Letter")
            << QStringList{"-p", "Q", "-o", "PageSize=Letter"} << QStringList{"-p", "Q", "-o", "media=A4"}
            << false << a4 << 36.0;
        QTest::newRow("Letter printing within 0.75 inch")
            << QStringList{"-p", "Q", "-o", "PageSize=Letter"} << QStringList() << true << letter << 54.0;
    }

    void printsOnTheQueuesPaper()
    {
        QFETCH(QStringList, lpadmin);
        QFETCH(QStringList, lpoptions);
        QFETCH(bool, smallerArea);
        QFETCH(QSizeF, page);
        QFETCH(double, left);
        MainWindowFixture f;
        const QString driver = smallerArea
                                   ? driverWithSmallerLetterArea(f.filePath(QStringLiteral("small.ppd")))
                                   : cupsPdfDriver;
        if (const QString why = startWithQueue(f, driver); !why.isEmpty())
            QSKIP(qPrintable(why));
        if (!lpadmin.isEmpty())
            m_cups.run(QStringLiteral("lpadmin"), lpadmin);
        if (!lpoptions.isEmpty())
            m_cups.run(QStringLiteral("lpoptions"), lpoptions);

        printCoupons(f);
        const QStringList jobs = m_cups.jobFiles();
        QCOMPARE(jobs.size(), 1);
        const PdfText printed = readPdf(jobs.first());
        QCOMPARE(printed.page.toSize(), page.toSize());
        QCOMPARE(printed.pages, 1);
        QVERIFY2(qAbs(printed.left - left) < 0.5, qPrintable(QString::number(printed.left)));

        const QString pdf = f.filePath(QStringLiteral("coupons.pdf"));
        exportCoupons(f, pdf);
        const PdfText exported = readPdf(pdf);
        QCOMPARE(exported.page.toSize(), page.toSize());
        if (smallerArea)
            return; // the lines stand further right on paper
        QCOMPARE(printed.lines, exported.lines);
        QCOMPARE(printed.lines.first().first(),
                 QStringLiteral("COUPON FILE CONTENTS - coupons.cpn 12/20/2026"));
        QCOMPARE(printed.lines.first().last(), QStringLiteral("Total number of coupons:  3"));
    }

    // A job the printing system does not take is told, and no job is left; a queue that holds its
    // jobs takes it without a word.
    void everyRefusalIsTold_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("message");
        const QString error = QStringLiteral("Printer Error: \r\n482\r\n");
        QTest::newRow("rejecting jobs, with a reason")
            << "cupsreject -r Out of paper" << error + "The printer Q does not accept jobs: Out of paper";
        QTest::newRow("rejecting jobs")
            << "cupsreject" << error + "The printer Q does not accept jobs: Rejecting Jobs";
        QTest::newRow("too many jobs waiting")
            << "a job waiting" << error + "The printer Q refused the document: Quota limit reached.";
        QTest::newRow("deleted while the font dialog shows")
            << "lpadmin -x" << error + "No printer is installed on this computer.";
        QTest::newRow("CUPS stopped while the font dialog shows")
            << "stop" << error + "The printing system is not running.";
        QTest::newRow("paused") << "cupsdisable" << QString();
    }

    void everyRefusalIsTold()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, message);
        MainWindowFixture f;
        if (const QString why = startWithQueue(f); !why.isEmpty())
            QSKIP(qPrintable(why));
        qsizetype jobsBefore = 0;
        if (refusal.startsWith(QLatin1String("cupsreject"))) {
            QStringList arguments{queue};
            if (refusal.contains(QLatin1String("-r")))
                arguments = QStringList{QStringLiteral("-r"), QStringLiteral("Out of paper"), queue};
            m_cups.run(QStringLiteral("cupsreject"), arguments);
        } else if (refusal == QLatin1String("cupsdisable")) {
            m_cups.run(QStringLiteral("cupsdisable"), {queue});
        } else if (refusal == QLatin1String("a job waiting")) {
            m_cups.run(QStringLiteral("cupsdisable"), {queue});
            QFile waiting(f.filePath(QStringLiteral("waiting.txt")));
            QVERIFY(waiting.open(QIODevice::WriteOnly));
            waiting.write("an earlier job\n");
            waiting.close();
            m_cups.run(QStringLiteral("lp"), {QStringLiteral("-d"), queue, waiting.fileName()});
            jobsBefore = 1;
        }
        QCOMPARE(m_cups.jobFiles().size(), jobsBefore);

        f.dialogs.expectFont(courier);
        if (refusal == QLatin1String("lpadmin -x"))
            f.dialogs.whileShown([&] {
                m_cups.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
            });
        else if (refusal == QLatin1String("stop"))
            f.dialogs.whileShown([&] { m_cups.stop(); });
        f.expectReportProgress(Destination::Printer, QStringLiteral("the coupons"));
        if (!message.isEmpty())
            f.dialogs.expectMessage(message);
        f.trigger(QStringLiteral("mnuFilePrintCoupons"));
        f.dialogs.verifyAllUsed();

        const QStringList jobs = m_cups.jobFiles();
        QCOMPARE(jobs.size(), jobsBefore + (message.isEmpty() ? 1 : 0));
        if (message.isEmpty()) {
            QCOMPARE(readPdf(jobs.last()).lines.first().last(),
                     QStringLiteral("Total number of coupons:  3"));
            QVERIFY(m_cups.run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue})
                        .startsWith(queue + "-1 "));
        }
    }

    // A printer deleted while the pages are drawn, once the printing system was asked, refuses the
    // job when it is sent.
    void printerDeletedWhileDrawnIsTold()
    {
        if (!QFile::exists(cupsPdfDriver))
            QSKIP("the cups-pdf driver is not installed (printer-driver-cups-pdf)");
        if (const QString failure = m_cups.start(); !failure.isEmpty())
            QSKIP(qPrintable(failure));
        m_cups.addQueue(queue, cupsPdfDriver);
        QString failure;
        try {
            QtPrinter().printOnPrinter({courier, {QStringLiteral("ACME.....$0.50")}}, [&](int page, int) {
                if (page == 1)
                    m_cups.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
                return true;
            });
        } catch (const PrinterError& error) {
            failure = error.description();
        }
        QCOMPARE(failure, QStringLiteral("The printer Q is no longer installed."));
        QVERIFY(m_cups.jobFiles().isEmpty());
    }

    // Print in the preview prints the pages the preview shows: when its print dialog changes the
    // paper, the preview lays them out again on that paper, and prints them once the user chooses
    // Print again. 130 coupons fill three Letter pages at 10 points, and two A4 pages at the 9.5
    // points that their lines fit A4's width in.
    void previewPrintsThePagesItShows()
    {
        MainWindowFixture f;
        if (const QString why = startWithQueue(f, cupsPdfDriver, 130, QStringLiteral("Fridge door"));
            !why.isEmpty())
            QSKIP(qPrintable(why));
        m_cups.run(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), queue, QStringLiteral("-o"), QStringLiteral("PageSize=Letter")});
        QList<PreviewShown> shown;
        int printDialogs = 0;
        bool paperPicked = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
                if (shown.size() > printDialogs)
                    return; // its print dialog is on the way
                const QPrinter* printer = preview->printer();
                shown.append({printer->pageLayout().fullRectPoints().size(),
                              preview->findChild<QPrintPreviewWidget*>()->pageCount()});
                if (shown.size() > 3) {
                    preview->reject();
                    return;
                }
                QMetaObject::invokeMethod(printButton(*preview), &QAction::trigger, Qt::QueuedConnection);
            } else if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
                // The first time the user picks A4 in the printer's properties.
                if (printDialogs == 0 && !paperPicked) {
                    QMetaObject::invokeMethod(print->findChild<QPushButton*>(QStringLiteral("properties")),
                                              &QPushButton::click, Qt::QueuedConnection);
                    return;
                }
                ++printDialogs;
                print->accept();
            } else if (modal && !paperPicked && modal->inherits("QPrintPropertiesDialog")) {
                auto* paper = modal->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
                paper->setCurrentIndex(paper->findText(QStringLiteral("A4")));
                paperPicked = true;
                qobject_cast<QDialog*>(modal)->accept();
            }
        });
        user.start(20);
        f.dialogs.expectFont(courier);
        f.expectReportProgress(Destination::Preview, QStringLiteral("the coupons"));
        f.trigger(QStringLiteral("mnuFilePreviewCoupons"));
        user.stop();

        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].page, QSize(612, 792));
        QCOMPARE(shown[0].pages, 3);
        QCOMPARE(shown[1].page, QSize(595, 842));
        QCOMPARE(shown[1].pages, 2);
        const QStringList jobs = m_cups.jobFiles();
        QCOMPARE(jobs.size(), 1);
        const Dialogs::FontChoice fitted{courier.name, 9.5};
        const PdfText printed = readPdf(jobs.first(), fitted);
        QCOMPARE(printed.page.toSize(), shown.last().page);
        QCOMPARE(printed.pages, shown.last().pages);
        QCOMPARE(printed.lines.first().size() + 1, // its empty first line does not show
                 PdfPage(fitted, QPageSize::A4).linesPerPage());
        QCOMPARE(printed.lines.last().last(), QStringLiteral("Total number of coupons:  130"));
    }
};

QTEST_MAIN(TestCupsPrinting)
#include "tst_cups_printing.moc"
