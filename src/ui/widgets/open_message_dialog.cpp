// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/open_message_dialog.h"

#include "core/l10n/i18n.h"
#include "core/foundation/iso_dates.h"
#include "ui/preview/email_preview_card.h"
#include "ui/preview/preview_icons.h"
#include "ui/theme/app_theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using PreviewIcons::Glyph;

// Lets the user pick, rename or delete a saved message while a preview of the selected one is
// shown. The row widgets hold no data logic: they emit signals, which the dialog turns into calls
// on itself. The loaded rows, the search text, the selected id and the edited id are the shared
// state; rebuildList() draws the list from them and showPreviewState() picks the preview page.
// Changes to that state are therefore followed by one or both of these calls. Opening a message
// reads it in full, stores it as the result and only then accepts the dialog.
const QColor accent = QColor::fromRgba(0xFF3B82F6);

QToolButton *smallButton(Glyph glyph, const QColor &color, const QString &tooltip, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(PreviewIcons::icon(glyph, color, 16));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *spinner()
{
    auto *bar = new QProgressBar;
    // An empty range turns the progress bar into a busy indicator with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(120);
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    return holder;
}

QLabel *centredText(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    return label;
}

}

// The mode is fixed at construction: an editing row gets the name editor with save and cancel, any
// other row gets the title with a pencil. Only one of `m_editor` and `m_pencil` is set, so the
// other stays null and must be checked. Changing the mode takes a new widget, which rebuildList()
// makes.
SavedMessageRowWidget::SavedMessageRowWidget(const SavedMessageRow &row, bool selected, bool editing, QWidget *parent)
    : QWidget(parent)
    , m_editing(editing)
{
    setObjectName(QStringLiteral("savedMessageRow"));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(12, 8, 8, 8);
    line->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(PreviewIcons::icon(Glyph::document, selected ? accent : QColor(0x94, 0xA3, 0xB8), 20).pixmap(20, 20));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    if (editing) {
        m_editor = new QLineEdit(row.name);
        m_editor->setObjectName(QStringLiteral("nameEditor"));
        m_editor->setPlaceholderText(I18n::tr(QStringLiteral("Nome messaggio")));
        m_editor->setFixedHeight(32);
        m_editor->selectAll();
        connect(m_editor, &QLineEdit::returnPressed, this, &SavedMessageRowWidget::saveRequested);
        titleRow->addWidget(m_editor, 1);
        auto *save = smallButton(Glyph::check, QColor(0x16, 0xA3, 0x4A), I18n::tr(QStringLiteral("Salva (Invio)")),
                                 QStringLiteral("saveNameButton"));
        connect(save, &QToolButton::clicked, this, &SavedMessageRowWidget::saveRequested);
        titleRow->addWidget(save);
        auto *cancel = smallButton(Glyph::close, QColor(0xDC, 0x26, 0x26), I18n::tr(QStringLiteral("Annulla (Esc)")),
                                   QStringLiteral("cancelNameButton"));
        connect(cancel, &QToolButton::clicked, this, &SavedMessageRowWidget::cancelRequested);
        titleRow->addWidget(cancel);
    } else {
        auto *title = new QLabel;
        title->setObjectName(QStringLiteral("rowTitle"));
        title->setTextFormat(Qt::PlainText);
        // The name is cut at 260 px so that a long one does not widen the row.
        title->setText(title->fontMetrics().elidedText(row.name, Qt::ElideRight, 260));
        title->setStyleSheet(selected ? QStringLiteral("font-weight: 700; color: #3B82F6;")
                                      : QStringLiteral("font-weight: 600;"));
        titleRow->addWidget(title);
        auto *pencil = smallButton(Glyph::pencil, QColor(0x64, 0x74, 0x8B),
                                   I18n::tr(QStringLiteral("Modifica nome messaggio")), QStringLiteral("editNameButton"));
        // Hidden until the pointer enters the row; enterEvent() and leaveEvent() switch it through
        // `m_pencil`.
        pencil->setVisible(false);
        connect(pencil, &QToolButton::clicked, this, &SavedMessageRowWidget::editRequested);
        m_pencil = pencil;
        titleRow->addWidget(pencil);
        titleRow->addStretch(1);
    }
    texts->addLayout(titleRow);
    auto *subtitle = new QLabel(I18n::tr(QStringLiteral("Oggetto: {subject}\nModificato il: {date}"),
                                         {{QStringLiteral("subject"), row.subject},
                                          {QStringLiteral("date"), OpenMessageDialog::formatDate(row.modifiedAt)}}));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setStyleSheet(QStringLiteral("color: grey; font-size: 12px;"));
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto *remove = smallButton(Glyph::trash, QColor(0xDC, 0x26, 0x26), I18n::tr(QStringLiteral("Elimina")),
                               QStringLiteral("deleteRowButton"));
    connect(remove, &QToolButton::clicked, this, &SavedMessageRowWidget::deleteRequested);
    line->addWidget(remove, 0, Qt::AlignVCenter);
    if (selected)
        setStyleSheet(QStringLiteral("#savedMessageRow { background: rgba(59,130,246,30); }"));
    // A QWidget subclass does not paint a style sheet background unless this attribute is set, and
    // the selected row's tint depends on it.
    setAttribute(Qt::WA_StyledBackground);
}

void SavedMessageRowWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // A press beside the name editor must not select the row, because the rebuild that follows
    // would replace the editor and lose the typed text. The signal comes last in the handler, as
    // the list may be rebuilt while it is emitted.
    if (!m_editing)
        Q_EMIT clicked();
}

void SavedMessageRowWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (!m_editing)
        Q_EMIT doubleClicked();
}

void SavedMessageRowWidget::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // There is no pencil while the row is being edited.
    if (m_pencil)
        m_pencil->setVisible(true);
}

void SavedMessageRowWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_pencil)
        m_pencil->setVisible(false);
}

// Runs before the dialog's own members exist, because the base class needs the frame first. The
// widgets made here cannot be stored in members yet, so the constructor finds them again by object
// name; those names must match in both places. A title or confirm label that is not given falls
// back to the translated default.
CustomAlertDialog::Inputs OpenMessageDialog::frameInputs(const Inputs &inputs)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = PreviewIcons::icon(Glyph::folderOpen, Qt::white, 24);
    frame.title = inputs.title.value_or(I18n::tr(QStringLiteral("Apri Messaggio")));
    frame.maxWidth = 900;
    frame.content = new QWidget;
    frame.content->setObjectName(QStringLiteral("openMessageBody"));
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("searchField"));
    search->setPlaceholderText(I18n::tr(QStringLiteral("Cerca per nome...")));
    search->setClearButtonEnabled(true);
    search->addAction(PreviewIcons::icon(Glyph::search, QColor(0x94, 0xA3, 0xB8), 16), QLineEdit::LeadingPosition);
    search->setFixedWidth(300);
    frame.actionsLeading = search;
    auto *confirm = new QPushButton(inputs.confirmLabel.value_or(I18n::tr(QStringLiteral("Apri Messaggio"))));
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #3B82F6; color: white; border: none;"
                                          " border-radius: 8px; padding: 11px 23px; font-weight: 700; }"
                                          "QPushButton:disabled { background: #CBD5E1; }"));
    frame.actions.append(confirm);
    return frame;
}

OpenMessageDialog::OpenMessageDialog(const Inputs &inputs, DbHelper &db, QWidget *parent)
    : CustomAlertDialog(frameInputs(inputs), parent)
    , m_inputs(inputs)
    , m_dao(db)
{
    setObjectName(QStringLiteral("openMessageDialog"));
    // This is the content widget made in frameInputs(), now a child of the dialog through the
    // frame.
    auto *body = findChild<QWidget *>(QStringLiteral("openMessageBody"));
    body->setFixedHeight(500);
    auto *panels = new QHBoxLayout(body);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(16);
    const QString border = AppTheme::borderColor(this).name();

    // Pages are chosen by number in rebuildList(): 0 is the spinner, 1 the list and 2 the text for
    // an empty result. Adding them in another order would show the wrong page.
    m_listStack = new QStackedWidget;
    m_listStack->setObjectName(QStringLiteral("listPanel"));
    m_listStack->setStyleSheet(QStringLiteral("#listPanel { border: 1px solid %1; border-radius: 10px; }").arg(border));
    m_listStack->addWidget(spinner());
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("messageList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The row widgets draw the selection themselves from `m_selectedId`, so the list's own
    // selection and focus are turned off.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_listStack->addWidget(m_list);
    m_listStack->addWidget(centredText(I18n::tr(QStringLiteral("Nessun messaggio trovato.")), QStringLiteral("noMessagesText")));
    panels->addWidget(m_listStack, 5);

    // Page 0 is the hint shown without a selection, page 1 the preview. The preview holds a second
    // stack, with the spinner at 0 and the card at 1; showPreviewState() relies on both orders.
    m_previewStack = new QStackedWidget;
    m_previewStack->setObjectName(QStringLiteral("previewPanel"));
    m_previewStack->setStyleSheet(
        QStringLiteral("#previewPanel { border: 1px solid %1; border-radius: 10px; background: %2; }")
            .arg(border, AppTheme::subHeaderColor(this).name()));
    m_previewStack->addWidget(centredText(I18n::tr(QStringLiteral("Seleziona un messaggio\nper visualizzare l'anteprima")),
                                          QStringLiteral("noSelectionText")));
    auto *previewHolder = new QWidget;
    auto *previewColumn = new QVBoxLayout(previewHolder);
    previewColumn->setContentsMargins(1, 8, 1, 1);
    auto *heading = new QLabel(I18n::tr(QStringLiteral("Anteprima")));
    heading->setStyleSheet(QStringLiteral("font-weight: 700; padding-left: 12px;"));
    previewColumn->addWidget(heading);
    auto *previewInner = new QStackedWidget;
    previewInner->setObjectName(QStringLiteral("previewInner"));
    previewInner->addWidget(spinner());
    m_card = new EmailPreviewCard;
    previewInner->addWidget(m_card);
    previewColumn->addWidget(previewInner, 1);
    m_previewStack->addWidget(previewHolder);
    panels->addWidget(m_previewStack, 4);

    m_searchField = findChild<QLineEdit *>(QStringLiteral("searchField"));
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Filtering works on the rows already loaded and does not read the database. The selection
        // is kept even when its row is filtered out.
        m_search = text.trimmed();
        rebuildList();
    });
    m_confirm = findChild<QPushButton *>(QStringLiteral("confirmButton"));
    // A push button in a dialog is auto-default, so Enter in the search field or the name editor
    // could press it and close the dialog.
    m_confirm->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, &OpenMessageDialog::openSelected);
    // Nothing is loaded yet, so these two calls show the hint and the list's spinner and leave the
    // confirm button disabled.
    showPreviewState();
    rebuildList();
    // The first load runs once the dialog is on its way, so the spinner can show.
    QTimer::singleShot(0, this, &OpenMessageDialog::loadMessages);
}

// Blocks in exec() until the dialog closes. The result is set only by openSelected(), so closing
// in another way returns an empty optional.
std::optional<SavedMessage> OpenMessageDialog::ask(const Inputs &inputs, DbHelper &db, QWidget *parent)
{
    OpenMessageDialog dialog(inputs, db, parent);
    dialog.exec();
    return dialog.result();
}

QString OpenMessageDialog::formatDate(const QString &iso)
{
    const auto parsed = IsoDates::parse(iso);
    return parsed ? parsed->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

// Runs once after construction and again after each delete. It replaces the rows and then brings
// the selection into line with them before anything is redrawn.
void OpenMessageDialog::loadMessages()
{
    m_rows = m_dao.list();
    m_loading = false;
    // A selected message that is no longer listed loses its selection and its preview together, so
    // the preview pane does not keep showing it.
    const bool selectionGone = m_selectedId && std::none_of(m_rows.cbegin(), m_rows.cend(), [this](const SavedMessageRow &row) {
        return row.id == *m_selectedId;
    });
    if (selectionGone) {
        m_selectedId.reset();
        m_preview.reset();
    } else if (!m_selectedId && m_inputs.selectedMessageId) {
        // The caller's preselected id counts only while nothing is selected, and only if it is in
        // the list; an unknown id leaves the dialog without a selection.
        for (const SavedMessageRow &row : std::as_const(m_rows))
            if (row.id == *m_inputs.selectedMessageId) {
                m_selectedId = row.id;
                loadPreview(row.id);
            }
    }
    rebuildList();
    showPreviewState();
}

// Keeps the order of the loaded rows. An empty search lets every row through; otherwise the name
// must contain the search text in any case, so "news" finds "Newsletter".
QList<qint64> OpenMessageDialog::visibleIds() const
{
    QList<qint64> ids;
    for (const SavedMessageRow &row : m_rows)
        if (m_search.isEmpty() || row.name.contains(m_search, Qt::CaseInsensitive))
            ids.append(row.id);
    return ids;
}

// Makes all visible rows anew instead of updating them, so selection, edit mode and names come
// straight from the current state. Any text typed in an open name editor is lost unless it was
// saved first.
void OpenMessageDialog::rebuildList()
{
    // Set before the early return, so the button is right during loading too.
    m_confirm->setEnabled(m_selectedId.has_value());
    if (m_loading) {
        m_listStack->setCurrentIndex(0);
        return;
    }
    m_list->clear();
    const QList<qint64> visible = visibleIds();
    for (const SavedMessageRow &row : std::as_const(m_rows)) {
        if (!visible.contains(row.id))
            continue;
        auto *item = new QListWidgetItem(m_list);
        // Comparing an id with an empty optional gives false, so no row is marked when nothing is
        // selected or edited.
        auto *widget = new SavedMessageRowWidget(row, row.id == m_selectedId, row.id == m_editingId);
        // The handlers capture the id by value, because the reference to the row does not outlive
        // this loop and the rows may be replaced before a signal comes.
        const qint64 id = row.id;
        connect(widget, &SavedMessageRowWidget::clicked, this, [this, id] { selectRow(id); });
        connect(widget, &SavedMessageRowWidget::doubleClicked, this, [this, id] { openRow(id); });
        connect(widget, &SavedMessageRowWidget::deleteRequested, this, [this, id] {
            // Out of the row's own signal: the confirmation rebuilds the list.
            QTimer::singleShot(0, this, [this, id] { requestDelete(id); });
        });
        connect(widget, &SavedMessageRowWidget::editRequested, this, [this, id] { startEditing(id); });
        // Saving and cancelling also wait for the event loop, since both rebuild the list that
        // holds the sending editor or button.
        connect(widget, &SavedMessageRowWidget::saveRequested, this, [this] { QTimer::singleShot(0, this, &OpenMessageDialog::saveEditedName); });
        connect(widget, &SavedMessageRowWidget::cancelRequested, this, [this] { QTimer::singleShot(0, this, &OpenMessageDialog::cancelEditing); });
        // A list item does not take its height from the widget placed on it, so the size is handed
        // over explicitly.
        item->setSizeHint(widget->sizeHint());
        m_list->setItemWidget(item, widget);
        // Focus is set once the row is in place and control is back in the event loop. The editor
        // is the timer's context, so the call is dropped if another rebuild deletes it first.
        if (widget->editor())
            QTimer::singleShot(0, widget->editor(), [editor = QPointer<QLineEdit>(widget->editor())] {
                if (editor) {
                    editor->setFocus();
                    editor->selectAll();
                }
            });
    }
    // The empty page serves both an empty database and a search without matches.
    m_listStack->setCurrentIndex(visible.isEmpty() ? 2 : 1);
}

void OpenMessageDialog::showPreviewState()
{
    if (!m_selectedId) {
        m_previewStack->setCurrentIndex(0);
        return;
    }
    m_previewStack->setCurrentIndex(1);
    auto *inner = findChild<QStackedWidget *>(QStringLiteral("previewInner"));
    // A selection without a preview means that it is still being read, so the spinner shows.
    if (!m_preview) {
        inner->setCurrentIndex(0);
        return;
    }
    inner->setCurrentIndex(1);
    m_card->render({m_preview->html, m_preview->json, std::nullopt, false, QMargins(12, 16, 12, 16)});
}

void OpenMessageDialog::loadPreview(qint64 id)
{
    // The old preview goes first, so that it is not shown under the newly selected message.
    m_preview.reset();
    showPreviewState();
    std::optional<SavedMessagePreview> preview = m_dao.preview(id);
    // A preview is kept only if its message is still the selected one.
    if (m_selectedId != id)
        return;
    // When no preview is found, an empty one is stored. Leaving the optional unset would count as
    // loading and keep the spinner up.
    m_preview = preview ? preview : SavedMessagePreview{};
    showPreviewState();
}

void OpenMessageDialog::selectRow(qint64 id)
{
    // Selecting the same row again does nothing, which saves a rebuild and a second read of the
    // preview.
    if (m_selectedId == id)
        return;
    // The id must be set before loadPreview(), which drops a preview whose id is not the selected
    // one.
    m_selectedId = id;
    rebuildList();
    loadPreview(id);
}

void OpenMessageDialog::openRow(qint64 id)
{
    // Opening goes through the selection, because openSelected() takes its id from there.
    if (m_selectedId != id)
        selectRow(id);
    openSelected();
}

void OpenMessageDialog::openSelected()
{
    if (!m_selectedId)
        return;
    // If the message cannot be read, for instance because it is gone, the dialog stays open and
    // the result stays unset. On success the result is stored before accept(), as ask() picks it
    // up once exec() returns.
    if (auto message = m_dao.read(*m_selectedId)) {
        m_result = std::move(message);
        accept();
    }
}

void OpenMessageDialog::requestDelete(qint64 id)
{
    QString name;
    for (const SavedMessageRow &row : std::as_const(m_rows))
        if (row.id == id)
            name = row.name;
    // When a callback is set it decides alone, and the confirmation box is not built.
    if (this->confirm) {
        if (this->confirm(name))
            deleteMessage(id);
        return;
    }
    CustomAlertDialog::Inputs confirm;
    confirm.icon = PreviewIcons::icon(Glyph::trash, Qt::white, 24);
    confirm.title = I18n::tr(QStringLiteral("Elimina Messaggio"));
    confirm.subtitle = I18n::tr(QStringLiteral("Questa operazione non può essere annullata."));
    auto *text = new QLabel(I18n::tr(QStringLiteral("Sei sicuro di voler eliminare il messaggio \"{name}\"?"),
                                     {{QStringLiteral("name"), name}}));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    confirm.content = text;
    confirm.maxWidth = 460;
    // The buttons belong to the inputs the box is built from, so they exist before it does. Their
    // handlers capture this pointer by reference and read it only on a click, which comes during
    // exec(), after it has been set.
    CustomAlertDialog *dialog = nullptr;
    confirm.actions.append(CustomAlertDialog::cancelButton([&dialog] { dialog->reject(); }, this));
    confirm.actions.append(CustomAlertDialog::deleteButton([&dialog] { dialog->accept(); },
                                                           PreviewIcons::icon(Glyph::trash, Qt::white, 16)));
    CustomAlertDialog box(confirm, this);
    box.setObjectName(QStringLiteral("deleteMessageConfirmation"));
    dialog = &box;
    if (box.exec() == QDialog::Accepted)
        deleteMessage(id);
}

void OpenMessageDialog::deleteMessage(qint64 id)
{
    m_dao.remove(id);
    // Reading the list again also clears the selection if the deleted message was the selected
    // one.
    loadMessages();
}

void OpenMessageDialog::startEditing(qint64 id)
{
    // Only one id is held, so starting an edit on another row ends the current one without saving
    // it.
    m_editingId = id;
    rebuildList();
}

void OpenMessageDialog::cancelEditing()
{
    m_editingId.reset();
    rebuildList();
}

void OpenMessageDialog::saveEditedName()
{
    // The call arrives through a timer, so the edit may already have ended by now.
    if (!m_editingId)
        return;
    const qint64 id = *m_editingId;
    // If the search hides the edited row there is no editor; the name is then empty and the edit
    // ends as a cancel.
    QLineEdit *editor = m_list->findChild<QLineEdit *>(QStringLiteral("nameEditor"));
    const QString name = editor ? editor->text().trimmed() : QString();
    auto row = std::find_if(m_rows.begin(), m_rows.end(), [id](const SavedMessageRow &r) { return r.id == id; });
    // An empty or unchanged name writes nothing to the database. The check for a missing row must
    // come before `row->name` is read.
    if (name.isEmpty() || row == m_rows.end() || name == row->name) {
        cancelEditing();
        return;
    }
    m_dao.rename(id, name);
    // The loaded row is updated as well, so the rebuild shows the new name without reading the
    // list again. If the name no longer matches the search, the row leaves the list.
    row->name = name;
    m_editingId.reset();
    rebuildList();
}

void OpenMessageDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape in the name editor ends the edit; the dialog stays open.
    if (event->key() == Qt::Key_Escape && m_editingId) {
        // Returning here keeps the key from the base class; without an edit in progress, Escape
        // goes on to it as usual.
        event->accept();
        cancelEditing();
        return;
    }
    CustomAlertDialog::keyPressEvent(event);
}
