// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accounts/account_form_parts.h"

#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "ui/accounts/account_list_pane.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/accounts/account_dialogs.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/user_action.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace AccountFormParts {

namespace {

// Builds the widgets and runs the dialogs that the account managers share. addPanes sets the list
// beside a scrolling form column, makeActions creates the buttons and binds them to handlers, and
// showManager puts a view and its buttons into a dialog frame and waits for that to close.
// Deletion and connection tests are coroutines that watch their owner widget through a QPointer,
// because it can be destroyed while a question or a test is pending. StatusLine draws a shortened
// text itself while text() keeps the full string.
class StatusLine : public QLabel
{
public:
    StatusLine() { setTextFormat(Qt::PlainText); }

    // As wide as the text when there is room, down to a short stub when there is not.
    QSize minimumSizeHint() const override { return {120, QLabel::minimumSizeHint().height()}; }

protected:
    // Decides the tooltip when one is requested, by comparing the text's pixel width with the
    // room: a 300 pixel text in 200 pixels gets its full text, in 400 pixels an empty tooltip. The
    // base call comes last because it shows what was just set.
    bool event(QEvent *event) override
    {
        // The tooltip follows the text, whoever set it.
        if (event->type() == QEvent::ToolTip)
            setToolTip(fontMetrics().horizontalAdvance(text()) > contentsRect().width() ? text() : QString());
        return QLabel::event(event);
    }
    // Replaces QLabel's own painting, so the label's alignment and word wrap settings have no
    // effect here. Eliding works on a copy, which leaves text() whole for the width test in
    // event().
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect room = contentsRect();
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width()));
    }
};

// Asks "Conferma Eliminazione" in red with `text` and "Elimina Definitivamente" over `owner`:
// true when the user confirmed and `owner` still lives.
QCoro::Task<bool> confirmDeletion(DialogPrompts &prompts, QString text, QWidget *owner)
{
    // Taken before the suspension: if the owner is destroyed while the question is open, this
    // turns null and the answer becomes false even after a confirmation.
    QPointer<QWidget> alive(owner);
    ConfirmDialog::Inputs question;
    question.glyph = AppIcons::Glyph::warningOutline; // the filled one loses its mark in white
    question.title = I18n::tr(QStringLiteral("Conferma Eliminazione"));
    question.text = std::move(text);
    question.confirmLabel = I18n::tr(QStringLiteral("Elimina Definitivamente"));
    question.headerColor = AppTheme::color(AppColors::danger);
    QCoro::Task<bool> asking = prompts.confirm(std::move(question), owner);
    const bool confirmed = co_await std::move(asking);
    co_return confirmed && alive;
}

}

QLabel *statusLine()
{
    return new StatusLine;
}

// Returns the error label apart from the box so the form can fill and show it later; while hidden
// it takes no room in the column. The layout makes the box the control's parent, and the box
// itself has no parent until the caller places it.
LabelledField labelled(const QString &label, QWidget *control)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(label);
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    column->addWidget(caption);
    column->addWidget(control);
    auto *error = new QLabel;
    error->setObjectName(QStringLiteral("fieldError"));
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                             .arg(AppTheme::color(AppColors::danger).name()));
    error->hide();
    column->addWidget(error);
    return {box, error};
}

QLabel *heading()
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("formHeading"));
    label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    return label;
}

QWidget *verticalDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setProperty("divider", true);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::borderColor().name()));
    return line;
}

// Keeps field and icon in step with the caller's flag: `apply` derives both from *hidden, once at
// the start and again after each flip. With the flag true the field uses password echo and shows
// eyeOff. The flag is held by pointer, so it must outlive the field; a field built later on the
// same flag starts in the state the last one was left in.
void addPasswordToggle(QLineEdit *edit, bool *hidden)
{
    auto *toggle = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    toggle->setObjectName(QStringLiteral("passwordToggle"));
    auto apply = [edit, toggle, hidden] {
        edit->setEchoMode(*hidden ? QLineEdit::Password : QLineEdit::Normal);
        const QColor color = AppTheme::color(AppColors::fieldGlyph, edit);
        toggle->setIcon(AppIcons::icon(*hidden ? AppIcons::Glyph::eyeOff : AppIcons::Glyph::eye, color, 18));
    };
    QObject::connect(toggle, &QAction::triggered, edit, [apply, hidden] {
        *hidden = !*hidden;
        apply();
    });
    apply();
}

QCoro::Task<> runConnectionTest(QWidget *owner, QCoro::Task<> test, TestOutcome store, TestOutcome shown,
                                QString passedText)
{
    // Both the owner and the progress dialog can be destroyed while the test runs, so each is held
    // through a QPointer and tested before it is used again.
    QPointer<QWidget> alive(owner);
    QPointer<CustomAlertDialog> progress =
        AccountDialogs::openProgress(owner, AppIcons::icon(AppIcons::Glyph::sync, Qt::white),
                                    I18n::tr(QStringLiteral("Test Connessione")),
                                    I18n::tr(QStringLiteral("Test connessione in corso...")));
    std::optional<QString> failure;
    // C++ does not allow co_await inside a catch handler, so the failure is kept as text here and
    // its dialog is shown after the block.
    try {
        co_await test;
    } catch (...) {
        failure = AppException::textOf(std::current_exception());
    }
    if (progress)
        progress->deleteLater();
    // The optional is tested, not the string, so a failure with an empty text still gives status
    // 2. A test that completes gives 1 and no text.
    const int status = failure ? 2 : 1;
    // Runs before the owner check, so `store` must not touch the owner or its form. `shown` runs
    // after the check and may.
    store(status, failure);
    if (!alive)
        co_return;
    shown(status, failure);
    // Line glyphs: the filled ones draw their mark in white, which vanishes on the white header glyph.
    if (failure)
        co_await AccountDialogs::showMessage(owner, AppIcons::icon(AppIcons::Glyph::errorOutline, Qt::white),
                                            I18n::tr(QStringLiteral("Errore Test Connessione")),
                                            AppException::stripPrefix(*failure),
                                            AppTheme::color(AppColors::danger));
    else
        co_await AccountDialogs::showMessage(owner, AppIcons::icon(AppIcons::Glyph::check, Qt::white),
                                            I18n::tr(QStringLiteral("Test Riuscito")), passedText,
                                            AppTheme::color(AppColors::confirm));
}

// The id, text and handler are taken by value, so they live in the coroutine while the question is
// open: a change of selection in the meantime does not change which account is removed. `prompts`
// is a reference and must outlive the question.
QCoro::Task<> deleteConfirmed(DialogPrompts &prompts, std::optional<qint64> id, QString text, QWidget *owner,
                              std::function<void(qint64)> remove)
{
    if (!id)
        co_return;
    QCoro::Task<bool> asking = confirmDeletion(prompts, std::move(text), owner);
    if (!co_await std::move(asking))
        co_return;
    remove(*id);
}

ManagerPanes addPanes(QWidget *view, AccountListPane *list, int listStretch, int formStretch)
{
    auto *panes = new QHBoxLayout(view);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(24);
    // The stretches share out the width beside the fixed divider: with 2 and 3 the list gets
    // roughly two fifths, as far as the minimum sizes allow.
    panes->addWidget(list, listStretch);
    panes->addWidget(verticalDivider());

    auto *formPane = new QWidget;
    auto *formColumn = new QVBoxLayout(formPane);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(12);
    // `fields` starts as null because its layout can be created only once fieldsHost exists; it is
    // set further down, before the struct is returned.
    ManagerPanes parts{heading(), new QWidget, nullptr};
    formColumn->addWidget(parts.title);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the fields follow the viewport's width. With the horizontal scroll bar off, a host that
    // kept its own size could be cut off on the right with no way to reach the rest.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.fields = new QVBoxLayout(parts.fieldsHost);
    parts.fields->setContentsMargins(0, 0, 8, 0);
    parts.fields->setSpacing(14);
    scroll->setWidget(parts.fieldsHost);
    // The scroll area fills what it holds with the window colour; the form sits on the card.
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches this property on for the widget it receives.
    parts.fieldsHost->setAutoFillBackground(false);
    formColumn->addWidget(scroll, 1);
    panes->addWidget(formPane, formStretch);
    return parts;
}

// The order here is the order in which showManager adds the buttons when it is given this list.
QList<QWidget *> ManagerActions::all() const
{
    return {create, remove, test, save};
}

ManagerActions makeActions(QWidget *owner, ManagerHandlers handlers)
{
    // Parenting at once means a button that is not moved into a frame is still freed with the
    // owner.
    auto named = [owner](QPushButton *button, const char *name) {
        button->setObjectName(QString::fromLatin1(name));
        button->setParent(owner);
        return button;
    };
    const ManagerActions actions{named(AppButtons::confirm(I18n::tr(QStringLiteral("Nuovo account")),
                                                       AppIcons::icon(AppIcons::Glyph::plus, Qt::white, 16)),
                                       "newAccountButton"),
                                 named(AppButtons::danger(I18n::tr(QStringLiteral("Elimina account")),
                                                          AppIcons::icon(AppIcons::Glyph::trash, Qt::white, 16)),
                                       "deleteAccountButton"),
                                 named(AppButtons::secondary(I18n::tr(QStringLiteral("Test connessione")),
                                                             AppIcons::icon(AppIcons::Glyph::sync, Qt::white, 16)),
                                       "testConnectionButton"),
                                 named(AppButtons::accent(I18n::tr(QStringLiteral("Salva account")),
                                                          AppIcons::icon(AppIcons::Glyph::save, Qt::white, 16)),
                                       "saveAccountButton")};
    QObject::connect(actions.create, &QPushButton::clicked, owner, handlers.create);
    QObject::connect(actions.save, &QPushButton::clicked, owner, handlers.save);
    // These handlers return a task, which a direct connection would discard, so runUserAction
    // takes it. `handlers` ends with this function, hence the copy captured in the lambda.
    QObject::connect(actions.remove, &QPushButton::clicked, owner, [remove = handlers.remove] { runUserAction(remove()); });
    QObject::connect(actions.test, &QPushButton::clicked, owner, [test = handlers.test] { runUserAction(test()); });
    return actions;
}

// The frame is filled completely before run() is awaited, and the handle stays in the coroutine
// until then. `leading` may be null; `view` may not be destroyed by the caller while the dialog is
// open.
QCoro::Task<> showManager(CustomAlertDialog::Inputs inputs, QString name, QWidget *view, QList<QWidget *> actions,
                          QWidget *leading, QWidget *parent)
{
    DialogHandle dialog(new CustomAlertDialog(std::move(inputs), parent));
    dialog->setObjectName(name);
    dialog->setContent(view);
    if (leading)
        dialog->setActionsLeading(leading);
    for (QWidget *action : actions)
        dialog->addAction(action);
    co_await dialog->run();
}

// Takes the first item until none is left, so an empty layout is fine, but `layout` must not be
// null. A nested layout is its own item: it is emptied first, then freed by the delete below,
// which is also all a spacer needs.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() leaves the widget alive until the event loop runs again; without
            // hiding, it would stay visible among the rebuilt ones.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt() hands the item over to the caller. Deleting a widget's item does not delete the
        // widget, which is why that is scheduled separately.
        delete item;
    }
}

}
