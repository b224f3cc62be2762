#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

// What the fuzz targets share: the locales each input runs in, the day they take as today, and
// how a broken invariant stops the run (libFuzzer keeps the input that did it).
namespace fuzz {

// Users' locales with the separators and orders that tell them apart: month or day first, a
// period, comma, no-break or narrow no-break space grouping, a decimal comma, a year first, and
// Arabic with its own digits and the direction marks in its dates.
inline const QList<QLocale>& locales()
{
    static const QList<QLocale> all{QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("en_GB")),
                                    QLocale(QStringLiteral("de_DE")), QLocale(QStringLiteral("ja_JP")),
                                    QLocale(QStringLiteral("fr_FR")), QLocale(QStringLiteral("pl_PL")),
                                    QLocale(QStringLiteral("ar_EG"))};
    return all;
}

inline const QDate today{2026, 12, 20};

// A two-digit year reads as one from this hundred years.
inline bool inCenturyWindow(int year)
{
    return year >= today.year() - 80 && year <= today.year() + 19;
}

// Where a broken invariant is told: stderr, or a copy of it kept by a target that has libFuzzer
// silence what the code under test writes there.
inline std::FILE* report = stderr;

[[noreturn]] inline void broken(const char* invariant, const QLocale& locale, const QString& detail)
{
    std::fprintf(report, "Broken invariant: %s\nLocale: %s\n%s\n", invariant, qPrintable(locale.name()),
                 qPrintable(detail));
    std::fflush(report);
    std::abort();
}

// The input as UTF-8, a zero-width no-break space at its start included.
inline QString textOf(const std::uint8_t* data, std::size_t size)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(data, static_cast<qsizetype>(size)));
}

inline QString shown(const std::optional<double>& number)
{
    return number ? QString::number(*number, 'g', 17) : QStringLiteral("none");
}

inline QString shown(const std::optional<QDate>& date)
{
    return date ? date->toString(Qt::ISODate) : QStringLiteral("none");
}

} // namespace fuzz
