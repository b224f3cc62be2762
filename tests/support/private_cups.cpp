/*
 * Runs a cupsd inside a temporary folder and drives it with the CUPS command-line tools. start()
 * clears what an earlier run left, writes both configuration files, launches the server and polls
 * it until it answers; after that addQueue() and run() work on it, and jobFiles() looks straight
 * into its spool. Socket, configuration and spool all lie under m_dir, so the destructor stops the
 * server before that folder goes. start() returns its own failures as text, while write() and
 * run() note theirs in the running test.
 */
#include "support/private_cups.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

namespace {

// The CUPS tools live in both.
const QStringList toolFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                              QStringLiteral("/sbin")};

// Tries the search path first, then toolFolders, because the folders for system programs are often
// not on an ordinary user's path. Empty when neither has the tool.
QString tool(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, toolFolders) : found;
}

// A failure is noted in the test but does not stop the caller: start() still goes on to launch
// cupsd.
void write(const QString& fileName, const QByteArray& text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        QTest::qFail(qPrintable(QStringLiteral("Cannot write ") + fileName), __FILE__, __LINE__);
}

} // namespace

PrivateCups::PrivateCups() : m_dir(QDir::tempPath() + QStringLiteral("/cups-XXXXXX"))
{
    // Filters run as the lp user, who must reach the spool inside.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ExeGroup | QFile::ExeOther);
}

PrivateCups::~PrivateCups()
{
    stop();
}

// The variables stay set after stop(). start() and run() do not depend on them, as they name the
// socket themselves.
void PrivateCups::pointHere() const
{
    qputenv("CUPS_SERVER", QFile::encodeName(filePath(QStringLiteral("cups.sock"))));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(m_dir.path()));
    qputenv("HOME", QFile::encodeName(m_dir.path()));
}

QString PrivateCups::start()
{
    // A server left from an earlier start() would still be using the files removed below.
    stop();
    const QString cupsd = tool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty())
        return QStringLiteral("cupsd is not installed (Debian's cups)");
    for (const char* name : {"spool", "cache", "state", "log", "ppd", ".cups"})
        QDir(filePath(name)).removeRecursively();
    for (const char* name : {"printers.conf", "classes.conf", "subscriptions.conf", "lpoptions"})
        QFile::remove(filePath(name));
    QDir(m_dir.path()).mkdir(QStringLiteral("log"));
    const QByteArray root = QFile::encodeName(m_dir.path());
    write(filePath(QStringLiteral("cupsd.conf")),
          "Listen " + root +
              "/cups.sock\n"
              "LogLevel info\nWebInterface No\nBrowsing Off\nPreserveJobFiles Yes\nPreserveJobHistory Yes\n"
              // One job waiting on a queue at most, so that a test can have CUPS refuse a job.
              "MaxJobsPerPrinter 1\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    write(filePath(QStringLiteral("cups-files.conf")),
          "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nCacheDir " + root + "/cache\nStateDir " +
              root + "/state\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
              "/log/access_log\nPageLog " + root + "/log/page_log\nFileDevice Yes\n");
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so m_cupsd is the server process itself and its state and
    // terminate() apply to it.
    m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), filePath(QStringLiteral("cupsd.conf")),
                          QStringLiteral("-s"), filePath(QStringLiteral("cups-files.conf"))});
    if (!m_cupsd.waitForStarted())
        return QStringLiteral("cupsd does not start: ") + m_cupsd.errorString();
    // Ready once its socket answers; a few seconds at most.
    for (int tries = 0; tries < 100; ++tries) {
        if (m_cupsd.state() != QProcess::Running)
            break;
        QProcess status;
        status.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        status.start(tool(QStringLiteral("lpstat")),
                     {QStringLiteral("-h"), filePath(QStringLiteral("cups.sock")), QStringLiteral("-r")});
        status.waitForFinished();
        // The words are checked as well as the exit code, since lpstat -r can also answer that the
        // scheduler is not running, which does not contain "is running".
        if (status.exitCode() == 0 && status.readAllStandardOutput().contains("is running"))
            return QString();
        QThread::msleep(100);
    }
    QFile log(filePath(QStringLiteral("log/error_log")));
    log.open(QIODevice::ReadOnly);
    const QString why = QStringLiteral("cupsd does not answer: ") +
                        QString::fromLocal8Bit(m_cupsd.readAll()) +
                        QString::fromLocal8Bit(log.readAll().right(2000));
    stop();
    return why;
}

// Does nothing when cupsd is not running, so start() and the destructor can call it in either
// state. The server gets 10 seconds to end by itself before it is killed.
void PrivateCups::stop()
{
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished();
    }
}

// The server is named in the child's environment alone. A tool that succeeds without printing
// gives an empty string too, so an empty result does not by itself mean failure.
QString PrivateCups::run(const QString& name, const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), filePath(QStringLiteral("cups.sock")));
    environment.insert(QStringLiteral("CUPS_SERVERROOT"), m_dir.path());
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    process.setProcessEnvironment(environment);
    process.start(tool(name), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("%1 %2 failed: %3")
                                    .arg(name, arguments.join(QLatin1Char(' ')),
                                         QString::fromLocal8Bit(process.readAllStandardError()))),
                     __FILE__, __LINE__);
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void PrivateCups::addQueue(const QString& name, const QString& ppd) const
{
    // -E has to follow -p: there it enables the queue and lets it accept jobs, while before -p it
    // asks for encryption.
    run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                    QStringLiteral("file:/dev/null"), QStringLiteral("-P"), ppd});
    run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

// CUPS puts the job number, padded with zeros, at the start of a document's name, so sorting by
// name sorts by job: d00001-001 comes before d00002-001. The pattern leaves out the control files,
// which start with c.
QStringList PrivateCups::jobFiles() const
{
    QStringList files;
    const QDir spool(filePath(QStringLiteral("spool")));
    for (const QString& name : spool.entryList({QStringLiteral("d*")}, QDir::Files, QDir::Name))
        files.append(spool.filePath(name));
    return files;
}
