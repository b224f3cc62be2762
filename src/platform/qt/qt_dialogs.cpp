#include "platform/qt/qt_dialogs.h"

#include "platform/qt/help_window.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <functional>

namespace {

QMessageBox::Icon messageBoxIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QStringList qtNameFilters(const QString& filter)
{
    QStringList names;
    for (const FileFilter& f : parseFileFilter(filter)) {
        names.append(f.description.contains(QLatin1Char('('))
                         ? f.description
                         : QStringLiteral("%1 (%2)").arg(f.description, f.patterns));
    }
    return names;
}

// Icons and types in the file dialog, told from the name alone. Qt's own provider reads files
// whose name it does not know to sniff their type, and closing that read drops every lock this
// process holds on the file: another program then takes itself for an open data file's last user
// and deletes the write-ahead log the program is still writing.
class NameOnlyIconProvider final : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }

    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : QStringLiteral("%1 File").arg(suffix.toUpper());
    }
};

// The help document that ships with the program, found by the help file's base name.
QString helpDocument(const QString& helpFile)
{
    return QStringLiteral(":/help/%1.html").arg(QFileInfo(helpFile).completeBaseName());
}

} // namespace

void QtDialogs::message(const QString& text, const QString& title, Icon icon)
{
    QMessageBox box(messageBoxIcon(icon), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtDialogs::askYesNo(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

namespace {

// Qt's own file dialog (not the platform's), with icons and types told from the names alone, so
// that it never reads a file it lists; `prepare` sets the form. The chosen file, or none on Cancel.
std::optional<QString> chooseFile(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter,
                                  const std::function<void(QFileDialog&)>& prepare)
{
    NameOnlyIconProvider iconProvider; // outlives the dialog's file list
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&iconProvider);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(qtNameFilters(filter));
    prepare(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

std::optional<QString> QtDialogs::openFileName(const QString& filter, int filterIndex)
{
    // The open form lets a name that does not exist yet be typed, as New needs.
    return chooseFile(m_parent, QFileDialog::AcceptOpen, filter, [&](QFileDialog& dialog) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        const QStringList names = dialog.nameFilters();
        if (!names.isEmpty())
            dialog.selectNameFilter(names.value(qMax(filterIndex, 1) - 1, names.first()));
    });
}

std::optional<QString> QtDialogs::saveFileName(const QString& filter, const QString& suggestedName)
{
    return chooseFile(m_parent, QFileDialog::AcceptSave, filter, [&](QFileDialog& dialog) {
        const QList<FileFilter> filters = parseFileFilter(filter);
        if (!filters.isEmpty())
            dialog.setDefaultSuffix(
                filters.first().patterns.section(QLatin1Char('.'), 1).section(QLatin1Char(' '), 0, 0));
        dialog.selectFile(suggestedName);
    });
}

std::optional<int> QtDialogs::askChoice(const QString& text, const QString& title, const QStringList& choices)
{
    return askChoiceWithDetails(text, title, choices, QString());
}

std::optional<int> QtDialogs::askChoiceWithDetails(const QString& text, const QString& title,
                                                   const QStringList& choices, const QString& details)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, m_parent);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
    box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return chosen < 0 ? std::nullopt : std::optional<int>(static_cast<int>(chosen));
}

namespace {

// Qt's progress dialog, modal to the window; it counts in thousandths of the maximum, so any
// maximum fits its int range.
class CountingProgress final : public Progress
{
public:
    CountingProgress(const QString& text, const QString& title, qint64 maximum, QWidget* parent)
        : m_dialog(text, QStringLiteral("Cancel"), 0, steps, parent), m_maximum(qMax<qint64>(maximum, 1))
    {
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }

    bool setValue(qint64 value) override
    {
        m_dialog.setValue(static_cast<int>(qBound<qint64>(0, value, m_maximum) * steps / m_maximum));
        return !m_dialog.wasCanceled();
    }

private:
    static constexpr int steps = 1000;
    QProgressDialog m_dialog;
    qint64 m_maximum;
};

} // namespace

std::optional<Dialogs::FontChoice> QtDialogs::chooseFont(const FontChoice& initial)
{
    QFont font(initial.name);
    // A family that is not installed ("Courier New" on most Linux systems) starts the dialog on the
    // fixed-pitch family that prints in its place, which the dialog's list holds.
    font.setStyleHint(QFont::TypeWriter);
    font.setFamily(QFontInfo(font).family());
    font.setPointSizeF(initial.size);
    font.setBold(initial.bold);
    font.setItalic(initial.italic);
    font.setUnderline(initial.underline);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, m_parent);
    if (!ok)
        return std::nullopt;
    return FontChoice{chosen.family(), chosen.pointSizeF(), chosen.bold(), chosen.italic(),
                      chosen.underline()};
}

void QtDialogs::showHelp(const QString& helpFile, const QString& topic)
{
    const QString document = helpDocument(helpFile);
    if (!QFile::exists(document)) {
        message(QStringLiteral("Cannot find the help file %1.").arg(helpFile), QStringLiteral("Help"),
                Icon::Warning);
        return;
    }
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_parent.data();
    if (m_helpWindow && m_helpWindow->parentWidget() != owner)
        delete m_helpWindow;
    if (!m_helpWindow) {
        m_helpWindow = new HelpWindow(document, owner);
        m_helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_helpWindow->show();
    m_helpWindow->showTopic(topic);
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void QtDialogs::beep()
{
    QApplication::beep();
}

namespace {

// A busy bar in a window of its own, shown once the work has gone on for half a second. While it
// shows, each call handles the events it needs to paint, and none of the user's input.
class BusyProgress final : public Progress
{
public:
    BusyProgress(QWidget* parent, QString text, QString title)
        : m_parent(parent), m_text(std::move(text)), m_title(std::move(title))
    {
        m_started.start();
    }
    ~BusyProgress() override { delete m_window; }

    bool setValue(qint64) override
    {
        if (!m_window) {
            if (m_started.elapsed() < showAfterMs)
                return true;
            m_window = new QProgressDialog(m_text, QString(), 0, 0, m_parent);
            m_window->setWindowTitle(m_title);
            m_window->setWindowModality(Qt::ApplicationModal);
            m_window->setMinimumDuration(0);
            m_window->show();
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }

private:
    static constexpr qint64 showAfterMs = 500;
    QPointer<QWidget> m_parent;
    QString m_text;
    QString m_title;
    QElapsedTimer m_started;
    QPointer<QProgressDialog> m_window; // null once a parent that closed took it along
};

} // namespace

std::unique_ptr<Progress> QtDialogs::showProgress(const QString& text, const QString& title, qint64 maximum)
{
    if (maximum == unknownLength)
        return std::make_unique<BusyProgress>(m_parent, text, title);
    return std::make_unique<CountingProgress>(text, title, maximum, m_parent);
}
