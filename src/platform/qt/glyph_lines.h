#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

class QFontMetricsF;
class QPaintDevice;
class QPainter;

// Draws and measures lines of a report a glyph per character, each character looked up in the
// font once: a report is lines of plain text that need no shaping, and shaping each of a million
// lines again costs most of a PDF export. Like a font that prefers no shaping, it sets no
// ligatures and no kerning, and the glyphs go out as text that reads back as the line. A line with
// a character this font lacks (another font stands in for it) or one that shaping changes (marks,
// right-to-left text, controls, characters beyond the first plane) is left to QPainter's own text
// drawing and measuring.
class GlyphLines
{
public:
    // `font` as it prints on `device`.
    GlyphLines(const QFont& font, const QPaintDevice* device);

    // The width of `line`, by `metrics` (of the same font) when it is not drawn a glyph per
    // character.
    qreal width(const QString& line, const QFontMetricsF& metrics);
    // Draws `line` with its baseline's start at `origin` on `painter`, whose font is this one. The
    // glyphs of a font without underline or strike-out wait for drawPending(), so that a page goes
    // out as one run of glyphs rather than a text item per line.
    void draw(QPainter& painter, QPointF origin, const QString& line);
    // Draws the glyphs that wait, before the page ends.
    void drawPending(QPainter& painter);

private:
    struct Glyph
    {
        quint32 index = 0;
        qreal advance = 0;
        bool plain = false; // drawn a glyph per character
    };
    Glyph lookUp(QChar character) const;
    const Glyph& glyphOf(QChar character);
    // Appends the glyphs of `line` from `origin` to m_indexes and m_positions; false, appending
    // nothing, when a character of it is not plain.
    bool layOut(const QString& line, QPointF origin);

    QFont m_font;
    QRawFont m_raw;
    QList<Glyph> m_latin; // the first 256 characters, looked up at the start
    QHash<char16_t, Glyph> m_others;
    QList<quint32> m_indexes;
    QList<QPointF> m_positions;
};
