#pragma once

#include <QWidget>
#include <functional>

class CommandGuard;
class DataSource;
class EngineError;
class QLabel;
class QToolButton;

// The bar of a data source: first, previous, next and last buttons around its caption. Each move
// runs as a command of `commands`; an engine error goes to `onError`.
class DataNavigator : public QWidget
{
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(const EngineError&)>;

    DataNavigator(DataSource& source, const QString& caption, ErrorHandler onError,
                  const CommandGuard& commands, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QString& glyph, const CommandGuard& commands,
                           std::function<void()> move);

    DataSource& m_source;
    ErrorHandler m_onError;
    QLabel* m_caption;
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
};
