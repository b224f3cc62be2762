/*
 * Checks PadStr, which fits a text into a column by cutting it to a width and filling up with
 * dots. A row gives the text, the width, the returned string and the text as the caller finds it
 * afterwards, because PadStr also shortens its argument in place.
 */
#include "reports/pad_str.h"

#include <QTest>

class TestPadStr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void padStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("cutText");
        QTest::newRow("shorter") << "ACME" << 11 << "ACME........"
                                 << "ACME";
        QTest::newRow("exactly the width") << "SUNNY ACRES" << 11 << "SUNNY ACRES."
                                           << "SUNNY ACRES";
        QTest::newRow("longer") << "SUNNY ACRES FARMS" << 11 << "SUNNY ACRES."
                                << "SUNNY ACRES";
        QTest::newRow("empty") << "" << 11 << "..........."
                               << "";
        QTest::newRow("width 5") << "Kitchen" << 5 << "Kitch."
                                 << "Kitch";
        QTest::newRow("width 0") << "Acme" << 0 << ""
                                 << "";
        // U+1F600 takes two QChars, so width 3 keeps four of them here; counting QChars would cut
        // the pair in half.
        QTest::newRow("a character beyond the plane counts once")
            << QStringLiteral("ab\U0001F600cd") << 3 << QStringLiteral("ab\U0001F600.")
            << QStringLiteral("ab\U0001F600");
    }

    void padStr()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, result);
        QFETCH(QString, cutText);
        QCOMPARE(PadStr(text, width), result);
        // Holds the argument after the call above, so the two comparisons must keep this order.
        QCOMPARE(text, cutText);
    }
};

QTEST_GUILESS_MAIN(TestPadStr)
#include "tst_padstr.moc"
