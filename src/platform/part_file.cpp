/*
 * Reserves a uniquely named empty file next to the target; success renames it over the target,
 * otherwise the destructor deletes it.
 */
#include "platform/part_file.h"

#include <QFile>
#include <QTemporaryFile>
#include <filesystem>

namespace {

std::filesystem::path nativePath(const QString& name)
{
    return std::filesystem::path(name.toStdU16String());
}

} // namespace

PartFile::PartFile(const QString& target) : m_target(target)
{
    QTemporaryFile file(target + QStringLiteral(".XXXXXX.part"));
    // The file must outlive this local object, so that its name stays taken until the caller
    // writes to it.
    file.setAutoRemove(false);
    if (file.open())
        m_fileName = file.fileName();
    else
        m_error = file.errorString();
}

PartFile::~PartFile()
{
    if (!m_inPlace && !m_fileName.isEmpty())
        QFile::remove(m_fileName);
}

bool PartFile::putInPlace()
{
    std::error_code error;
    std::filesystem::rename(nativePath(m_fileName), nativePath(m_target), error);
    // m_inPlace stays false here, so the destructor still removes the part.
    if (error) {
        m_error = QString::fromStdString(error.message());
        return false;
    }
    m_inPlace = true;
    return true;
}
