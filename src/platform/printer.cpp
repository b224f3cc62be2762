/*
 * Builds printer errors, storing the UTF-8 bytes that what() points into.
 */
#include "platform/printer.h"

Printer::~Printer() = default;

PrinterError::PrinterError(QString description)
    : m_description(std::move(description)), m_what(m_description.toUtf8())
{
}
