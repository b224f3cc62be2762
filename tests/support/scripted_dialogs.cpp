/*
 * Plays the user in tests from a queue of scripted prompts. The expect functions append to
 * m_expected the prompt that should appear and the answer to give; the overridden dialog functions
 * build a Prompt from their arguments and hand it to take(), which compares it with the front of
 * the queue. Prompts therefore have to appear in the order they were expected. Busy bars are the
 * exception: showProgress() records them in m_busy without consulting the queue.
 */
#include "support/scripted_dialogs.h"

#include <QTest>

namespace {

QString describe(const ScriptedDialogs::Prompt& p)
{
    // Indexed by the value of Kind, so the entries have to keep the order of that enum: Progress
    // is 8 and gives "progress window".
    static const char* kinds[] = {"message",     "question", "file dialog", "save file dialog", "choice",
                                  "font dialog", "help",     "beep",        "progress window"};
    QString text = p.text;
    text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    QString described = QStringLiteral("%1 \"%2\" (title \"%3\", icon %4, buttons %5)")
                            .arg(QLatin1String(kinds[static_cast<int>(p.kind)]), text, p.title)
                            .arg(static_cast<int>(p.icon))
                            .arg(p.buttons);
    if (!p.details.isEmpty())
        described += QStringLiteral(" with details \"%1\"")
                         .arg(QString(p.details).replace(QLatin1Char('\n'), QLatin1String("\\n")));
    return described;
}

// File dialogs, the font dialog and beeps are matched by kind alone, because their expectations
// carry no other prompt field; the filter and the suggested name still reach prompts(), where a
// test can check them. The other kinds have to agree in every field.
bool matches(const ScriptedDialogs::Prompt& expected, const ScriptedDialogs::Prompt& seen)
{
    switch (seen.kind) {
    case ScriptedDialogs::Kind::OpenFile:
    case ScriptedDialogs::Kind::SaveFile:
    case ScriptedDialogs::Kind::Font:
    case ScriptedDialogs::Kind::Beep:
        return expected.kind == seen.kind;
    default:
        return expected.kind == seen.kind && expected.text == seen.text && expected.title == seen.title &&
               expected.icon == seen.icon && expected.buttons == seen.buttons &&
               expected.details == seen.details;
    }
}

} // namespace

ScriptedDialogs::~ScriptedDialogs()
{
    verifyAllUsed();
}

void ScriptedDialogs::expectMessage(const QString& text, const QString& title, Icon icon)
{
    m_expected.push_back({{Kind::Message, text, title, icon, QStringLiteral("OK")}});
}

void ScriptedDialogs::expectQuestion(const QString& text, const QString& title, bool answerYes)
{
    Expectation e{{Kind::Question, text, title, Icon::Question, QStringLiteral("Yes/No")}};
    e.yes = answerYes;
    m_expected.push_back(e);
}

void ScriptedDialogs::expectOpenFile(const std::optional<QString>& fileName)
{
    Expectation e{{Kind::OpenFile}};
    e.fileName = fileName;
    m_expected.push_back(e);
}

void ScriptedDialogs::expectSaveFile(const std::optional<QString>& fileName)
{
    Expectation e{{Kind::SaveFile}};
    e.fileName = fileName;
    m_expected.push_back(e);
}

namespace {

// Used on both the expecting and the asking side so that the two strings agree: choices Save and
// Discard give "Save/Discard/Cancel".
QString choiceButtons(const QStringList& choices)
{
    return (choices + QStringList{QStringLiteral("Cancel")}).join(QLatin1Char('/'));
}

} // namespace

// Details that are not empty can be met only by askChoiceWithDetails(), since askChoice() leaves
// that field empty.
void ScriptedDialogs::expectChoice(const QString& text, const QString& title, const QStringList& choices,
                                   std::optional<int> answer, const QString& details)
{
    Expectation e{{Kind::Choice, text, title, Icon::Information, choiceButtons(choices), details}};
    e.choice = answer;
    m_expected.push_back(e);
}

void ScriptedDialogs::expectProgress(const QString& text, const QString& title,
                                     std::optional<qint64> cancelAt)
{
    Expectation e{{Kind::Progress, text, title, Icon::None, QStringLiteral("Cancel")}};
    e.cancelAt = cancelAt;
    m_expected.push_back(e);
}

void ScriptedDialogs::expectFont(const std::optional<FontChoice>& choice)
{
    Expectation e{{Kind::Font}};
    e.font = choice;
    m_expected.push_back(e);
}

void ScriptedDialogs::expectHelp(const QString& helpFile, const QString& topic)
{
    m_expected.push_back({{Kind::Help, helpFile, topic, Icon::None, QString()}});
}

void ScriptedDialogs::expectBeep()
{
    m_expected.push_back({{Kind::Beep}});
}

// Changes the expectation at the back of the queue, so it has to follow the expect call it belongs
// to before another is added or the prompt is shown.
void ScriptedDialogs::failWhenShown(std::exception_ptr failure)
{
    if (m_expected.empty()) {
        QTest::qFail("No prompt is expected to fail", __FILE__, __LINE__);
        return;
    }
    m_expected.back().failure = std::move(failure);
}

void ScriptedDialogs::whileShown(std::function<void()> meanwhile)
{
    if (m_expected.empty()) {
        QTest::qFail("No prompt is expected to wait", __FILE__, __LINE__);
        return;
    }
    m_expected.back().meanwhile = std::move(meanwhile);
}

void ScriptedDialogs::verifyAllUsed()
{
    while (!m_expected.empty()) {
        const QString text = QStringLiteral("Expected, never shown: ") + describe(m_expected.front().prompt);
        // Dropped before it is reported, so a later call, such as the destructor's, does not
        // report it again.
        m_expected.pop_front();
        QTest::qFail(text.toUtf8().constData(), __FILE__, __LINE__);
    }
}

// Records the prompt before checking it, so prompts() also holds unexpected ones. When nothing is
// expected or the front differs, the test is marked failed and a default Expectation comes back,
// which means No or Cancel, so the calling code can go on. A prompt that differs still uses up the
// expectation it was compared with.
ScriptedDialogs::Expectation ScriptedDialogs::take(const Prompt& seen)
{
    m_prompts.append(seen);
    if (m_expected.empty()) {
        QTest::qFail(("Unexpected " + describe(seen)).toUtf8().constData(), __FILE__, __LINE__);
        return {};
    }
    // Copied out and removed first, so that meanwhile may itself show prompts or add expectations.
    // It runs to its end before a failure set on the same prompt is thrown.
    Expectation next = m_expected.front();
    m_expected.pop_front();
    if (!matches(next.prompt, seen)) {
        QTest::qFail(("Shown " + describe(seen) + ", expected " + describe(next.prompt)).toUtf8().constData(),
                     __FILE__, __LINE__);
        return {};
    }
    if (next.meanwhile)
        next.meanwhile();
    if (next.failure)
        std::rethrow_exception(next.failure);
    return next;
}

void ScriptedDialogs::message(const QString& text, const QString& title, Icon icon)
{
    take({Kind::Message, text, title, icon, QStringLiteral("OK")});
}

bool ScriptedDialogs::askYesNo(const QString& text, const QString& title)
{
    return take({Kind::Question, text, title, Icon::Question, QStringLiteral("Yes/No")}).yes;
}

std::optional<QString> ScriptedDialogs::openFileName(const QString& filter, int filterIndex)
{
    m_lastFilterIndex = filterIndex;
    return take({Kind::OpenFile, filter, QString::number(filterIndex)}).fileName;
}

std::optional<QString> ScriptedDialogs::saveFileName(const QString& filter, const QString& suggestedName)
{
    return take({Kind::SaveFile, filter, suggestedName}).fileName;
}

std::optional<int> ScriptedDialogs::askChoice(const QString& text, const QString& title,
                                              const QStringList& choices)
{
    return take({Kind::Choice, text, title, Icon::Information, choiceButtons(choices)}).choice;
}

std::optional<int> ScriptedDialogs::askChoiceWithDetails(const QString& text, const QString& title,
                                                         const QStringList& choices, const QString& details)
{
    return take({Kind::Choice, text, title, Icon::Information, choiceButtons(choices), details}).choice;
}

namespace {

// Shares its ProgressSeen with m_progress, so what it was told can still be read after the window
// is gone.
class ScriptedProgress final : public Progress
{
public:
    ScriptedProgress(std::shared_ptr<ScriptedDialogs::ProgressSeen> seen, std::optional<qint64> cancelAt)
        : m_seen(std::move(seen)), m_cancelAt(cancelAt)
    {
    }

    bool setValue(qint64 value) override
    {
        // Values may repeat but not fall or pass the maximum; last starts at -1, so a first value
        // of 0 is accepted.
        if (value < m_seen->last || value > m_seen->maximum)
            QTest::qFail(qPrintable(QStringLiteral("Progress went from %1 to %2 of %3")
                                        .arg(m_seen->last)
                                        .arg(value)
                                        .arg(m_seen->maximum)),
                         __FILE__, __LINE__);
        m_seen->last = value;
        // With cancelAt 50, a value of 49 lets the work go on and 50 answers false, the user's
        // Cancel.
        return !m_cancelAt || value < *m_cancelAt;
    }

private:
    std::shared_ptr<ScriptedDialogs::ProgressSeen> m_seen;
    std::optional<qint64> m_cancelAt;
};

} // namespace

// Finds its entry by index, because appending another busy bar may move the elements of m_busy.
// Its destructor still writes to the ScriptedDialogs, so it must not outlive it.
class ScriptedDialogs::RecordedBusy final : public Progress
{
public:
    RecordedBusy(ScriptedDialogs& dialogs, qsizetype index) : m_dialogs(dialogs), m_index(index) {}
    ~RecordedBusy() override { m_dialogs.m_busy[m_index].promptsWhenGone = m_dialogs.m_prompts.size(); }
    bool setValue(qint64) override
    {
        ++m_dialogs.m_busy[m_index].advances;
        return true;
    }

private:
    ScriptedDialogs& m_dialogs;
    qsizetype m_index;
};

std::unique_ptr<Progress> ScriptedDialogs::showProgress(const QString& text, const QString& title,
                                                        qint64 maximum)
{
    if (maximum == unknownLength) {
        m_busy.append({text});
        return std::make_unique<RecordedBusy>(*this, m_busy.size() - 1);
    }
    // A prompt told to fail throws here, before any window is recorded. After a mismatch cancelAt
    // is empty, so the window does not cancel.
    const Expectation e = take({Kind::Progress, text, title, Icon::None, QStringLiteral("Cancel")});
    auto seen = std::make_shared<ProgressSeen>(ProgressSeen{maximum, -1});
    m_progress.append(seen);
    return std::make_unique<ScriptedProgress>(seen, e.cancelAt);
}

QList<ScriptedDialogs::ProgressSeen> ScriptedDialogs::progressSeen() const
{
    QList<ProgressSeen> seen;
    for (const auto& p : m_progress)
        seen.append(*p);
    return seen;
}

// The font offered at first is ignored and does not reach the recorded prompt.
std::optional<Dialogs::FontChoice> ScriptedDialogs::chooseFont(const FontChoice&)
{
    return take({Kind::Font}).font;
}

void ScriptedDialogs::showHelp(const QString& helpFile, const QString& topic)
{
    // The topic travels in the title field, as in expectHelp(), so matches() compares it too.
    take({Kind::Help, helpFile, topic, Icon::None, QString()});
}

void ScriptedDialogs::beep()
{
    take({Kind::Beep});
}
