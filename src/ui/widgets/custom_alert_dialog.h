// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDialog>
#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The frame every modal dialog is drawn in: a rounded card with a coloured header (icon,
// title, optional subtitle, close button), a body and an action bar. The close button and
// Escape close the dialog unless the close button is turned off.
//
// A dialog composes the frame: the constructor takes the header's values, then the dialog puts
// its views in. Every setter takes the view over and hands it back with its own type, so the
// dialog keeps typed pointers and never looks its children up again:
//     m_name = setContent(new QLineEdit);
//     m_save = addAction(AppButtons::accent(I18n::tr("Salva")));
// run() shows the dialog modally and completes with its result; nothing runs a nested loop.
class CustomAlertDialog : public QDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        QIcon icon;
        QString title;
        std::optional<QString> subtitle;
        int maxWidth = 460;
        QMargins contentPadding{24, 24, 24, 24};
        bool showCloseButton = true;
        std::optional<QColor> headerColor;
        int titleFontSize = 18;
        bool stretchHeader = false;
        QMargins headerPadding{20, 20, 20, 20};
        // A click outside the dialog closes it as "Annulla" would; otherwise such a click does
        // nothing. Only where the caller allows it.
        bool closesOnOutsideClick = false;
    };

    explicit CustomAlertDialog(Inputs inputs, QWidget *parent = nullptr);

    // The body (one view; a second call replaces the first).
    template<typename View>
    View *setContent(View *view) { return placed(Slot::content, view); }
    // A button (or any view) at the right end of the action bar, after the ones already there.
    template<typename View>
    View *addAction(View *view) { return placed(Slot::action, view); }
    // A view at the left end of the action bar.
    template<typename View>
    View *setActionsLeading(View *view) { return placed(Slot::actionsLeading, view); }
    // Replaces the icon box at the left of the header.
    template<typename View>
    View *setHeaderLeading(View *view) { return placed(Slot::headerLeading, view); }
    // A block under the title and subtitle, inside the header.
    template<typename View>
    View *setHeaderBottom(View *view) { return placed(Slot::headerBottom, view); }
    // A view just right of the title text.
    template<typename View>
    View *setTitleTrailing(View *view) { return placed(Slot::titleTrailing, view); }

    // Opens the dialog modally (open(), not exec()) and completes with the code it closed with.
    // The caller owns the dialog; DialogHandle frees it once the awaiting coroutine is done.
    QCoro::Task<int> run();
    // Whether a click outside closes the dialog. Set before run() to open the dialog that way;
    // turned off and on again while it is open, it holds off such clicks during work that must
    // not be abandoned.
    void setClosesOnOutsideClick(bool closes) { m_inputs.closesOnOutsideClick = closes; }
    bool closesOnOutsideClick() const { return m_inputs.closesOnOutsideClick; }

    // The header colour for a requested one: the theme's header unless the request is a
    // colour of its own (the light and midnight header colours count as no request).
    static QColor resolveHeaderColor(const std::optional<QColor> &requested, const QColor &themeHeader);

    // Neutral button; without a context the light colours are used whatever the theme.
    static QPushButton *cancelButton(std::function<void()> onPressed, const QWidget *context = nullptr,
                                     const std::optional<QString> &label = std::nullopt);
    // Red button, optionally with an icon before the label.
    static QPushButton *deleteButton(std::function<void()> onPressed, const QIcon &icon = {},
                                     const std::optional<QString> &label = std::nullopt);

    // Shows or hides the close button; Escape follows it. A dialog turns it off while work
    // that must not be abandoned runs.
    void setDismissible(bool dismissible);
    bool isDismissible() const { return m_inputs.showCloseButton; }

    QColor headerColor() const;
    // A new card width, and the body fitted to its content again: for a dialog whose content
    // changes size while it is open.
    void resizeCard(int width);

protected:
    // Runs once, on the turn of the event loop after the dialog was first painted: where slow
    // work starts, so that the user sees the dialog (and its spinner) before it runs.
    virtual void firstShown() {}
    // Makes the card as tall as its content again, after a change of the content's height (a
    // line of error text appeared, a row went). Opening the dialog does it too.
    void fitToContent();

    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Slot { content, action, actionsLeading, headerLeading, headerBottom, titleTrailing };
    void place(Slot slot, QWidget *view);
    template<typename View>
    View *placed(Slot slot, View *view)
    {
        place(slot, view);
        return view;
    }
    QHBoxLayout *actionRow();
    void addCloseButton();
    void restyle();

    Inputs m_inputs;
    QFrame *m_card = nullptr;
    QFrame *m_header = nullptr;
    QHBoxLayout *m_headerRow = nullptr;
    QHBoxLayout *m_titleRow = nullptr;
    QVBoxLayout *m_titles = nullptr;
    QLabel *m_iconBox = nullptr;
    QWidget *m_closeButton = nullptr;
    QScrollArea *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_content = nullptr;
    QFrame *m_actionBar = nullptr;
    QVBoxLayout *m_column = nullptr;
    QString m_sheet;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_painted = false;
};

// Holds a dialog that a coroutine awaits, and frees it on the next turn of the event loop:
// the coroutine resumes from inside the dialog's own finished() signal, where deleting the
// dialog would pull the ground from under it. A dialog that its parent already took down is
// left alone.
template<typename Dialog>
class DialogHandle
{
public:
    explicit DialogHandle(Dialog *dialog)
        : m_dialog(dialog)
    {
    }
    ~DialogHandle()
    {
        if (m_dialog)
            m_dialog->deleteLater();
    }
    DialogHandle(const DialogHandle &) = delete;
    DialogHandle &operator=(const DialogHandle &) = delete;

    Dialog *operator->() const { return m_dialog.data(); }
    Dialog *get() const { return m_dialog.data(); }

private:
    QPointer<Dialog> m_dialog;
};
