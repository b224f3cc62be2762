#pragma once

#include <QString>
#include <QtGlobal>

class SettingsStore;

// Every value the program keeps in the per-user settings store, each key with its default beside
// it. Values are stored as text; numbers in plain decimal.
namespace settings {

inline const QString appName = QStringLiteral("Snipkeeper");

// A text kept exactly as it was written.
struct TextKey
{
    QString section;
    QString key;
    QString defaultValue;
};

// A 16-bit whole number; blanks around it are no part of it (" 1" reads as 1). A stored text that
// does not convert, or a number outside [minimum, maximum], reads as the default.
struct NumberKey
{
    QString section;
    QString key;
    qint16 defaultValue;
    qint16 minimum;
    qint16 maximum;
};

// A length in twips, a positive whole number of 32 bits (a window as wide as a large screen runs
// past 16 bits); anything else reads as the default.
struct LengthKey
{
    QString section;
    QString key;
    qint32 defaultValue;
};

// The column widths ("Column0", "Column1" ...) and the row height ("RowH") of a grid, in twips.
struct GridKeys
{
    QString section;
    int columnCount;
    qint16 defaultColumnWidth;
    qint16 defaultRowHeight;

    NumberKey column(int column) const;
    NumberKey rowHeight() const;
};

inline const QString options = QStringLiteral("Options");

inline const TextKey DCLim{options, QStringLiteral("DCLim"), QStringLiteral(".50")};
inline const TextKey TCLim{options, QStringLiteral("TCLim"), QStringLiteral(".35")};
inline const NumberKey PMode{options, QStringLiteral("PMode"), 0, 0, 2};
inline const NumberKey PItem{options, QStringLiteral("PItem"), 0, 0, 2};
inline const NumberKey NoDbl{options, QStringLiteral("NoDbl"), 0, 0, 1};
inline const NumberKey NoTrp{options, QStringLiteral("NoTrp"), 0, 0, 1};
inline const NumberKey AutoloadFields{options, QStringLiteral("AutoloadFields"), 0, 0, 1};
inline const TextKey FieldsPath{options, QStringLiteral("FieldsPath"), QString()};
// Whether the coupon file and the shopping list open at the end of a run open again at the next
// start, and their paths (empty when none was open).
inline const NumberKey ReopenFiles{options, QStringLiteral("ReopenFiles"), 0, 0, 1};
inline const TextKey CouponPath{options, QStringLiteral("CouponPath"), QString()};
inline const TextKey ShoppingPath{options, QStringLiteral("ShoppingPath"), QString()};
// The main window's client area (below its menu bar) at the end of the last run, in twips, and
// whether it was maximised; the size is the one the window has when not maximised. The default is
// the window's own size, which is also its smallest.
inline const QString mainWindow = QStringLiteral("MainWindow");
inline const LengthKey MainWidth{mainWindow, QStringLiteral("Width"), 8190};
inline const LengthKey MainHeight{mainWindow, QStringLiteral("Height"), 6015};
inline const NumberKey MainMaximized{mainWindow, QStringLiteral("Maximized"), 0, 0, 1};
inline const GridKeys CoupGrid{QStringLiteral("CoupGrid"), 11, 1544, 225};
inline const GridKeys ShopGrid{QStringLiteral("ShopGrid"), 2, 3075, 225};

QString read(const SettingsStore& store, const TextKey& key);
qint16 read(const SettingsStore& store, const NumberKey& key);
qint32 read(const SettingsStore& store, const LengthKey& key);

} // namespace settings
