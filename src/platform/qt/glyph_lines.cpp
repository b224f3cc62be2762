#include "platform/qt/glyph_lines.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>

namespace {

constexpr char16_t latinCount = 256;

// Whether shaping leaves `character` as its own glyph at its own advance, in a line of such
// characters: no marks, controls or invisible formatting, nothing right-to-left, and only scripts
// whose shaping is no more than ligatures and kerning.
bool drawnAsItIs(QChar character)
{
    if (character.isSurrogate())
        return false;
    switch (character.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        break;
    }
    switch (character.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        break;
    default:
        return false;
    }
    switch (character.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return true;
    default:
        return false;
    }
}

} // namespace

GlyphLines::GlyphLines(const QFont& font, const QPaintDevice* device)
    : m_font(font, device), m_raw(QRawFont::fromFont(m_font))
{
    m_latin.reserve(latinCount);
    for (char16_t c = 0; c < latinCount; ++c)
        m_latin.append(lookUp(QChar(c)));
}

GlyphLines::Glyph GlyphLines::lookUp(QChar character) const
{
    if (!m_raw.isValid() || !drawnAsItIs(character))
        return {};
    const QList<quint32> indexes = m_raw.glyphIndexesForString(QString(character));
    if (indexes.size() != 1 || indexes.front() == 0)
        return {}; // another font stands in for it
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(indexes);
    return {indexes.front(), advances.value(0).x(), true};
}

const GlyphLines::Glyph& GlyphLines::glyphOf(QChar character)
{
    if (character.unicode() < latinCount)
        return m_latin[character.unicode()];
    auto found = m_others.find(character.unicode());
    if (found == m_others.end())
        found = m_others.insert(character.unicode(), lookUp(character));
    return *found;
}

bool GlyphLines::layOut(const QString& line, QPointF origin)
{
    const qsizetype start = m_indexes.size();
    qreal x = 0;
    for (const QChar character : line) {
        const Glyph& glyph = glyphOf(character);
        if (!glyph.plain) {
            m_indexes.resize(start);
            m_positions.resize(start);
            return false;
        }
        m_indexes.append(glyph.index);
        m_positions.append(origin + QPointF(x, 0));
        x += glyph.advance;
    }
    return true;
}

// The advances add up in the order layOut() places the glyphs, so a line measures as wide as it
// is drawn.
qreal GlyphLines::width(const QString& line, const QFontMetricsF& metrics)
{
    qreal x = 0;
    for (const QChar character : line) {
        const Glyph& glyph = glyphOf(character);
        if (!glyph.plain)
            return metrics.horizontalAdvance(line);
        x += glyph.advance;
    }
    return x;
}

void GlyphLines::draw(QPainter& painter, QPointF origin, const QString& line)
{
    if (line.isEmpty())
        return;
    if (!layOut(line, origin)) {
        drawPending(painter); // the text reads in the order of its lines
        painter.drawText(origin, line);
        return;
    }
    if (m_font.underline() || m_font.strikeOut() || m_font.overline())
        drawPending(painter); // a decoration spans its run, which is then one line
}

void GlyphLines::drawPending(QPainter& painter)
{
    if (m_indexes.isEmpty())
        return;
    {
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setGlyphIndexes(m_indexes);
        run.setPositions(m_positions);
        run.setUnderline(m_font.underline());
        run.setStrikeOut(m_font.strikeOut());
        run.setOverline(m_font.overline());
        painter.drawGlyphRun(QPointF(0, 0), run);
    } // the run shares the lists until it goes: emptied after, they keep their room for the next page
    m_indexes.resize(0);
    m_positions.resize(0);
}
