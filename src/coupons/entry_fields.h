#pragma once

#include <QHash>
#include <QObject>

class QLineEdit;
class QWidget;

// The keyboard and formatting behaviour of the entry fields: Enter moves on as Tab does, some
// text boxes select their whole text when they receive the focus, and the value and expiration
// boxes rewrite their text in a fixed format when the focus leaves them.
class EntryFields : public QObject
{
    Q_OBJECT
public:
    enum class Format
    {
        Amount,
        Date
    };

    explicit EntryFields(QObject* parent = nullptr);

    void enterActsAsTab(QWidget* control);
    void selectAllOnFocus(QLineEdit* box);
    void formatOnLeaving(QLineEdit* box, Format format);

    // The text a box shows after leaving it, when the text reads as an amount or a date in the
    // locale: "#,##0.00" for an amount; two-digit day and month and a four-digit year in the
    // locale's order for a date ("mm/dd/yyyy" in en_US). Otherwise the text unchanged. Either
    // form reads back as the same amount or date.
    static QString formatted(const QString& text, Format format);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<QObject*, int> m_roles; // bit set of the behaviours per control
    QHash<QObject*, Format> m_formats;
};
