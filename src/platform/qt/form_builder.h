#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

// The fonts of the windows: MS Sans Serif 8.25 pt, its bold form, and the fixed-pitch Courier New
// 8.25 pt, each with the fonts that stand in for it where it is missing.
QFont windowFont();
QFont boldFont();
QFont fixedPitchFont();

// Builds the controls of one page, frame or window from positions in twips. The positions of a
// page of a tabbed control are given relative to the tabbed control: `origin` is where the page
// begins within it. Every control gets its name as its objectName.
// A label is the caption of the field built right after it: the next text box, drop-down list or
// check box without caption that the same builder builds is named after it for screen readers
// (without the colon that ends a caption) and becomes its buddy. Any other control built in
// between takes the label's turn.
class FormBuilder
{
public:
    explicit FormBuilder(QWidget* parent, QPoint origin = {});

    QWidget* parent() const { return m_parent; }
    // A builder for the controls of a frame, placed relative to the frame.
    FormBuilder inside(QGroupBox* frame) const;

    // A named control of type W at the rectangle.
    template <typename W> W* control(const QString& name, QRect twipsRect) const
    {
        auto* widget = new W(m_parent);
        widget->setObjectName(name);
        place(widget, twipsRect);
        return widget;
    }
    void place(QWidget* widget, QRect twipsRect) const;

    QLabel* label(const QString& text, int left, int top) const;
    QLabel* boldLabel(const QString& text, int left, int top) const;
    // A frame with its caption on its top line, as the controls inside it expect.
    QGroupBox* frame(const QString& name, const QString& caption, QRect twipsRect) const;
    QLineEdit* textBox(const QString& name, QRect twipsRect) const;
    // An editable drop-down list that keeps the letter case the user typed.
    QComboBox* dropDown(const QString& name, QRect twipsRect) const;
    // A button that Enter presses as Space does.
    QPushButton* button(const QString& name, const QString& caption, QRect twipsRect) const;
    // A check box without caption at the rectangle, grown where its box would not fit.
    QCheckBox* checkBox(const QString& name, QRect twipsRect) const;
    // A check box sized to its caption.
    QCheckBox* checkBox(const QString& name, const QString& caption, int left, int top) const;
    QTableView* grid(const QString& name, QRect twipsRect) const;
    // An option button array: one button per caption, `name` followed by its index, one below the
    // other from `top` on, each `step` further down. The group's id of a button is its index; the
    // first is selected.
    QButtonGroup* optionGroup(const QString& name, const QStringList& captions, int left, int top,
                              int step) const;

private:
    QPoint pixelsAt(int left, int top) const;
    // Names `field` after the label built just before it, if any.
    void nameByLabel(QWidget* field, QLabel* label) const;

    QWidget* m_parent;
    QPoint m_origin;
    mutable QLabel* m_caption = nullptr; // the label waiting for its field
};

// What a screen reader says for a caption: without its access key marks and the colon at its end.
QString spokenCaption(const QString& caption);

// A menu bar's menus and their items, named, in the menu bar's font (menus drop down as windows of
// their own and would take the application's menu font otherwise).
class MenuBuilder
{
public:
    explicit MenuBuilder(QMenuBar* bar) : m_bar(bar) {}
    QMenu* menu(const QString& name, const QString& caption) const;
    QMenu* submenu(QMenu* parent, const QString& name, const QString& caption) const;
    QAction* item(QMenu* menu, const QString& name, const QString& caption) const;

private:
    QMenu* named(QMenu* menu, const QString& name) const;

    QMenuBar* m_bar;
};

// Where the pages of a tabbed control begin, within the tabbed control.
QPoint pageOrigin(QTabWidget* tabs);
