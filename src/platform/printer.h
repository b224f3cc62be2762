#pragma once

#include "platform/dialogs.h"

#include <QByteArray>
#include <QString>
#include <exception>

// What the reports print through: lines of text in one font, the pages following by themselves
// when one is full, so callers issue no page breaks. Production collects the lines and draws them
// with Qt (CollectingPrinter, QtPrinter); tests record them.
class Printer
{
public:
    using Font = Dialogs::FontChoice;

    virtual ~Printer();

    // Prints `text` and stays on the line: what is printed next follows on the same line.
    virtual void print(const QString& text) = 0;
    // Prints `text` and ends the line.
    virtual void printLine(const QString& text) = 0;
    void printEmptyLine() { printLine(QString()); }
    virtual void setFont(const Font& font) = 0;
    // Ends the document: what was printed goes out to where the printer sends it.
    virtual void endDocument() = 0;
};

// A document that could not be printed, with a number and a description in our own words.
class PrinterError : public std::exception
{
public:
    static constexpr int printerErrorNumber = 482;

    explicit PrinterError(QString description);

    int number() const { return printerErrorNumber; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};
