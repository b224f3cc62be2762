#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A CUPS server of the tests' own: cupsd with its configuration, spool and logs in a temporary
// folder, listening on a socket there and on nothing else, its queues printing to a file: device
// and keeping every job's file. pointHere() sends this process's CUPS requests (and Qt's) and
// those of the CUPS tools run here to it; the machine's own CUPS is never asked.
class PrivateCups
{
public:
    PrivateCups();
    ~PrivateCups();

    // Sets CUPS_SERVER, CUPS_SERVERROOT and HOME (for lpoptions) of this process to the server;
    // before the first CUPS request of the process, which reads them once.
    void pointHere() const;

    // Starts cupsd afresh, with no queue and no job; empty when it runs, else why it does not.
    QString start();
    void stop();

    // Runs a CUPS tool (lpadmin, lpoptions, cupsreject...) on this server; its output, or empty
    // with a failure noted in the test.
    QString run(const QString& tool, const QStringList& arguments) const;
    // Adds the queue `name` with the driver `ppd`, printing to /dev/null, accepting jobs, the
    // server's default.
    void addQueue(const QString& name, const QString& ppd) const;
    // The files of the jobs sent, oldest first.
    QStringList jobFiles() const;

    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
};
