/*
 * Runs a helper process for a target and keeps the first line it prints as the part's name.
 */
#include "support/part_holder.h"

PartHolder::PartHolder(const QString& target)
{
    m_process.start(QStringLiteral(SNIP_PART_HOLDER), {target});
    // A line may arrive in pieces, so the wait repeats until a whole one is buffered.
    while (m_process.waitForReadyRead(10000) || m_process.canReadLine()) {
        if (m_process.canReadLine()) {
            m_partName = QString::fromLocal8Bit(m_process.readLine()).trimmed();
            return;
        }
    }
}

PartHolder::~PartHolder()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        kill();
}

void PartHolder::kill()
{
    m_process.kill();
    m_process.waitForFinished();
}
