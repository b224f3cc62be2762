#pragma once

#include "platform/printer.h"

#include <QStringList>
#include <optional>

// A printer for tests: keeps what was printed as text. The transcript holds each ended line as
// printed, and a font change or the end of a document as a bracketed note where it happened.
class RecordingPrinter final : public Printer
{
public:
    static QString fontNote(const Font& font);
    static inline const QString endNote = QStringLiteral("[end of document]");

    void print(const QString& text) override;
    void printLine(const QString& text) override;
    void setFont(const Font& font) override;
    void endDocument() override;

    const QStringList& transcript() const { return m_transcript; }
    // The printed lines alone, of every document.
    const QStringList& lines() const { return m_lines; }
    int documentsEnded() const { return m_documentsEnded; }

private:
    QStringList m_transcript;
    QStringList m_lines;
    std::optional<QString> m_openLine;
    int m_documentsEnded = 0;
};
