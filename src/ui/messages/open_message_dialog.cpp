// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/messages/open_message_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/messages/saved_message_list_model.h"
#include "ui/preview/email_preview_card.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/messages/saved_message_row_delegate.h"
#include "ui/widgets/user_action.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Lets the user browse the saved messages and hands back the one chosen. The notifier's changed
// signal leads to render(), which copies its rows into the model, drops a selection or edit whose
// row is gone and picks the page of each stack. The list sees the model through a filter, so the
// delegate's gestures arrive as proxy indexes and are turned into message ids at once; the
// selection and the edit are kept as ids and outlive filtering and reloads. openSelected() stores
// the result before it accepts, and ask() reads it once run() has ended.
enum ListPage { spinnerPage, listPage, emptyPage, errorPage };

// Each call builds a new panel, since a widget has one parent: the list and the preview each take
// their own.
QWidget *spinnerPanel()
{
    auto *holder = new QWidget;
    (new QVBoxLayout(holder))->addWidget(new BusySpinner, 0, Qt::AlignCenter);
    return holder;
}

// The colour enters the style sheet as #rrggbb, the default form of QColor::name(), so an alpha
// value would be lost.
QLabel *centredText(const QString &text, const QString &name, QRgb color)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::color(color).name()));
    return label;
}

// A free function fed with the constructor's argument, because it runs before the base class is
// built, when m_inputs does not exist yet. The defaults stand in for an absent title, not for an
// empty one.
CustomAlertDialog::Inputs frameOf(const OpenMessageDialog::Inputs &inputs)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(Glyph::folderOpen, AppTheme::onHeaderColor(), 24);
    frame.title = inputs.title.value_or(I18n::tr(QStringLiteral("Apri Messaggio")));
    frame.maxWidth = 900;
    frame.closesOnOutsideClick = inputs.closesOnOutsideClick;
    return frame;
}

}

// The notifier and the prompts are held by reference and must outlive the dialog. The closing
// render() is needed because the notifier may already hold rows and send no signal for them.
OpenMessageDialog::OpenMessageDialog(const Inputs &inputs, SavedMessagesNotifier &messages, DialogPrompts &prompts,
                                     QWidget *parent)
    : CustomAlertDialog(frameOf(inputs), parent)
    , m_inputs(inputs)
    , m_messages(messages)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("openMessageDialog"));
    auto *body = setContent(new QWidget);
    body->setFixedHeight(500);
    auto *panels = new QHBoxLayout(body);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(16);
    const QString border = AppTheme::borderColor(this).name();

    m_listStack = new QStackedWidget;
    m_listStack->setObjectName(QStringLiteral("listPanel"));
    // The id selector keeps the border on the panel itself; a bare rule would pass down to the
    // widgets inside it.
    m_listStack->setStyleSheet(QStringLiteral("#listPanel { border: 1px solid %1; border-radius: 10px; }").arg(border));
    // Pages are added in the order of ListPage (spinner, list, empty, error), since showListPage()
    // uses its values as positions. Adding a page elsewhere means changing the enum too.
    m_listStack->addWidget(spinnerPanel());
    m_model = new SavedMessageListModel(this);
    m_filtered = new QSortFilterProxyModel(this);
    // The proxy filters on the display role, which the model answers with the name, so the subject
    // is not searched.
    m_filtered->setSourceModel(m_model);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("messageList"));
    m_list->setModel(m_filtered);
    m_delegate = new SavedMessageRowDelegate(m_list);
    // The view does not take ownership of a delegate; this one is freed as a child of the list.
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // Which row is selected lives in the model as SelectedRole and is painted by the delegate. The
    // view's own selection would be a second one to keep in step.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // An editor opens through startEditing() alone, which also records the edited id and resizes
    // the row.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click on a row leaves the keyboard focus where it was, for instance in the search field.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel draws the border.
    m_list->setStyleSheet(QStringLiteral("QListView { border: none; }"));
    m_listStack->addWidget(m_list);
    m_listStack->addWidget(centredText(I18n::tr(QStringLiteral("Nessun messaggio trovato.")),
                                       QStringLiteral("noMessagesText"), AppColors::mutedText));
    m_listMessage = centredText({}, QStringLiteral("listError"), AppColors::danger);
    m_listStack->addWidget(m_listMessage);
    // The stretch factors share the width 5 to 4: with 900 points to divide, the list gets 500 and
    // the preview 400, minimum widths permitting.
    panels->addWidget(m_listStack, 5);

    m_previewStack = new QStackedWidget;
    m_previewStack->setObjectName(QStringLiteral("previewPanel"));
    m_previewStack->setStyleSheet(
        QStringLiteral("#previewPanel { border: 1px solid %1; border-radius: 10px; background: %2; }")
            .arg(border, AppTheme::subHeaderColor(this).name()));
    // Page 0 is this text and page 1 the heading above an inner stack, which holds the spinner at
    // 0 and the card at 1. showPreviewState() relies on these positions.
    m_previewStack->addWidget(centredText(I18n::tr(QStringLiteral("Seleziona un messaggio\nper visualizzare l'anteprima")),
                                          QStringLiteral("noSelectionText"), AppColors::mutedText));
    auto *previewHolder = new QWidget;
    auto *previewColumn = new QVBoxLayout(previewHolder);
    previewColumn->setContentsMargins(1, 8, 1, 1);
    auto *heading = new QLabel(I18n::tr(QStringLiteral("Anteprima")));
    heading->setStyleSheet(QStringLiteral("font-weight: 700; padding-left: 12px;"));
    previewColumn->addWidget(heading);
    m_previewInner = new QStackedWidget;
    m_previewInner->addWidget(spinnerPanel());
    m_card = new EmailPreviewCard;
    m_previewInner->addWidget(m_card);
    previewColumn->addWidget(m_previewInner, 1);
    m_previewStack->addWidget(previewHolder);
    panels->addWidget(m_previewStack, 4);

    m_searchField = setActionsLeading(new QLineEdit);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(I18n::tr(QStringLiteral("Cerca per nome...")));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->addAction(AppIcons::icon(Glyph::search, AppTheme::color(AppColors::hint), 16), QLineEdit::LeadingPosition);
    m_searchField->setFixedWidth(300);
    m_confirm = addAction(AppButtons::accent(inputs.confirmLabel.value_or(I18n::tr(QStringLiteral("Apri Messaggio")))));
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // In a QDialog, Return typed in a line edit can press an auto-default button; with this off,
    // ending a search or a rename does not open the message by that route.
    m_confirm->setAutoDefault(false);

    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Outer blanks are ignored, and an empty text matches every row. The page has to be chosen
        // again because the filter can bring the row count to 0 or back. The selection stays, even
        // when its row is hidden.
        m_filtered->setFilterFixedString(text.trimmed());
        showListPage();
    });
    connect(m_confirm, &QPushButton::clicked, this, &OpenMessageDialog::openSelected);
    // Adapts a method taking an id to a signal carrying an index, and drops invalid indexes. The
    // inner lambda captures by value because it outlives this constructor.
    const auto byId = [this](void (OpenMessageDialog::*action)(qint64)) {
        return [this, action](const QModelIndex &index) {
            if (const auto id = idAt(index))
                (this->*action)(*id);
        };
    };
    connect(m_delegate, &SavedMessageRowDelegate::clicked, this, byId(&OpenMessageDialog::selectRow));
    connect(m_delegate, &SavedMessageRowDelegate::doubleClicked, this, byId(&OpenMessageDialog::openRow));
    connect(m_delegate, &SavedMessageRowDelegate::editRequested, this, byId(&OpenMessageDialog::startEditing));
    // Deleting waits for an answer, so it is a coroutine and goes through runUserAction() instead
    // of byId(), which accepts plain void methods.
    connect(m_delegate, &SavedMessageRowDelegate::deleteRequested, this, [this](const QModelIndex &index) {
        if (const auto id = idAt(index))
            runUserAction(requestDelete(*id));
    });
    // Out of the editor's own signal: ending the edit deletes the editor.
    connect(m_delegate, &SavedMessageRowDelegate::saveRequested, this,
            [this] { QTimer::singleShot(0, this, &OpenMessageDialog::saveEditedName); });
    connect(m_delegate, &SavedMessageRowDelegate::cancelRequested, this,
            [this] { QTimer::singleShot(0, this, &OpenMessageDialog::cancelEditing); });
    connect(&m_messages, &Notifier::changed, this, &OpenMessageDialog::render);
    render();
}

// The inputs are taken by value so that they live in the coroutine's own frame across the wait.
// The notifier is a reference, and the caller must keep it alive until the task ends.
QCoro::Task<std::optional<SavedMessage>> OpenMessageDialog::ask(Inputs inputs, SavedMessagesNotifier &messages, QWidget *parent)
{
    DialogHandle dialog(new OpenMessageDialog(inputs, messages, DialogPrompts::standard(), parent ? parent->window() : nullptr));
    co_await dialog->run();
    // Gone with its window: nothing was chosen.
    co_return dialog.get() ? dialog->result() : std::nullopt;
}

// The list is read once the dialog and its spinner are on screen.
void OpenMessageDialog::firstShown()
{
    m_messages.refresh();
}

// What the container holds, drawn again. A selected message that is gone takes its preview with
// it; with nothing selected, the caller's message is selected as soon as a list shows it.
void OpenMessageDialog::render()
{
    // Without a value the model keeps the rows it has. New rows go in first, because the checks
    // below ask the model which ids still exist.
    if (const QList<SavedMessageRow> *rows = m_messages.state().value()) {
        m_model->setRows(*rows);
        // A leftover editing id would make Escape end an edit that has no row instead of reaching
        // the dialog.
        if (m_editingId && !m_model->rowOf(*m_editingId))
            cancelEditing();
        if (m_selectedId && !m_model->rowOf(*m_selectedId)) {
            // Dropping the selection and taking the caller's message exclude each other within one
            // pass. With 7 selected and 3 asked for by the caller, a list without 7 clears the
            // selection now, and the next render() selects 3 if it is listed.
            m_selectedId.reset();
            m_preview.reset();
            m_model->setSelectedId(std::nullopt);
        } else if (!m_selectedId && m_inputs.selectedMessageId && m_model->rowOf(*m_inputs.selectedMessageId)) {
            selectRow(*m_inputs.selectedMessageId);
        }
    }
    m_confirm->setEnabled(m_selectedId.has_value());
    showListPage();
    showPreviewState();
}

// Loading is tested first, so a reload shows the spinner even while the model holds older rows.
// The count is that of the filtered rows: no messages and no matches end on the same page.
void OpenMessageDialog::showListPage()
{
    const AsyncValue<QList<SavedMessageRow>> &state = m_messages.state();
    if (state.isLoading()) {
        m_listStack->setCurrentIndex(spinnerPage);
    } else if (state.hasError()) {
        m_listMessage->setText(I18n::tr(QStringLiteral("Impossibile caricare i messaggi salvati.")));
        m_listStack->setCurrentIndex(errorPage);
    } else {
        m_listStack->setCurrentIndex(m_filtered->rowCount() == 0 ? emptyPage : listPage);
    }
}

// Goes through the proxy, so the ids come in the order shown and without the filtered ones.
QList<qint64> OpenMessageDialog::visibleIds() const
{
    QList<qint64> ids;
    for (int row = 0; row < m_filtered->rowCount(); ++row)
        ids.append(m_filtered->index(row, 0).data(SavedMessageListModel::IdRole).toLongLong());
    return ids;
}

// Translates an id to a source row and then to the proxy's index. With ids 4, 7, 9 and a filter
// hiding 4, id 7 is source row 1 but proxy row 0. An unknown or hidden id gives an invalid index.
QModelIndex OpenMessageDialog::indexOf(qint64 id) const
{
    const auto row = m_model->rowOf(id);
    return row ? m_filtered->mapFromSource(m_model->index(*row)) : QModelIndex();
}

std::optional<qint64> OpenMessageDialog::idAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return std::nullopt;
    return index.data(SavedMessageListModel::IdRole).toLongLong();
}

// Also null when the edited row is filtered out, because the index is then invalid and has no
// widget.
SavedMessageNameEditor *OpenMessageDialog::nameEditor() const
{
    return m_editingId ? qobject_cast<SavedMessageNameEditor *>(m_list->indexWidget(indexOf(*m_editingId))) : nullptr;
}

// Two optionals encode three states: no selection shows the hint, a selection without a preview
// means loading, and both together show the card.
void OpenMessageDialog::showPreviewState()
{
    if (!m_selectedId) {
        m_previewStack->setCurrentIndex(0);
        return;
    }
    m_previewStack->setCurrentIndex(1);
    if (!m_preview) {
        m_previewInner->setCurrentIndex(0);
        return;
    }
    m_previewInner->setCurrentIndex(1);
    m_card->render({m_preview->html, m_preview->json, std::nullopt, false, QMargins(12, 16, 12, 16)});
}

void OpenMessageDialog::loadPreview(qint64 id)
{
    // Cleared first, so that the former message's preview is not taken for that of the new
    // selection.
    m_preview.reset();
    showPreviewState();
    const std::optional<SavedMessagePreview> preview = m_messages.preview(id);
    // The selection is compared again after the read: should it have changed meanwhile, this
    // result belongs to another message and is dropped.
    if (m_selectedId != id)
        return;
    // A missing preview becomes an empty one. Left as nullopt it would count as still loading, and
    // the spinner would stay.
    m_preview = preview.value_or(SavedMessagePreview{});
    showPreviewState();
}

// Returning early for the same id spares a second read of the preview. A double-click depends on
// it too, as its first click has already selected the row that openRow() selects again.
void OpenMessageDialog::selectRow(qint64 id)
{
    if (m_selectedId == id)
        return;
    // Set before loadPreview(), which compares its id with this one and would otherwise throw the
    // preview away.
    m_selectedId = id;
    m_model->setSelectedId(id);
    m_confirm->setEnabled(true);
    loadPreview(id);
}

void OpenMessageDialog::openRow(qint64 id)
{
    selectRow(id);
    openSelected();
}

void OpenMessageDialog::openSelected()
{
    if (!m_selectedId)
        return;
    // When the read yields no message, the dialog stays open with its selection.
    if (auto message = m_messages.read(*m_selectedId)) {
        m_result = std::move(message);
        accept();
    }
}

// The name is looked up before the wait, for the question; afterwards the id alone is used, since
// rows may have moved by then. The model is not touched here: the list follows the notifier's
// changed signal.
QCoro::Task<> OpenMessageDialog::requestDelete(qint64 id)
{
    const auto row = m_model->rowOf(id);
    ConfirmDialog::Inputs question;
    question.glyph = Glyph::trash;
    question.title = I18n::tr(QStringLiteral("Elimina Messaggio"));
    question.subtitle = I18n::tr(QStringLiteral("Questa operazione non può essere annullata."));
    question.text = I18n::tr(QStringLiteral("Sei sicuro di voler eliminare il messaggio \"{name}\"?"),
                             {{QStringLiteral("name"), row ? m_model->rows().at(*row).name : QString()}});
    // The dialog may be destroyed while the question is open, so this pointer is tested before any
    // member is used.
    QPointer<OpenMessageDialog> self(this);
    const bool confirmed = co_await m_prompts.confirm(std::move(question), this);
    if (self && confirmed)
        m_messages.remove(id);
}

// The order matters: the former edit closes first, then the model marks the row, since the
// delegate's height depends on that mark, and the editor opens once the layout has given the row
// its new size.
void OpenMessageDialog::startEditing(qint64 id)
{
    cancelEditing();
    m_editingId = id;
    m_model->setEditingId(id);
    const QModelIndex index = indexOf(id);
    // The row grows to hold the editor.
    m_list->doItemsLayout();
    m_list->openPersistentEditor(index);
    if (SavedMessageNameEditor *editor = nameEditor()) {
        // Focus waits until the current event has been handled. With the editor as the timer's
        // context, the call is dropped if the editor is destroyed first.
        QTimer::singleShot(0, editor, [editor] {
            editor->field()->setFocus();
            editor->field()->selectAll();
        });
    }
}

// Does nothing when no name is edited, so callers need not check. The editor is closed while the
// id can still find its row; the new layout then shrinks the row to its normal height.
void OpenMessageDialog::cancelEditing()
{
    if (!m_editingId)
        return;
    m_list->closePersistentEditor(indexOf(*m_editingId));
    m_editingId.reset();
    m_model->setEditingId(std::nullopt);
    m_list->doItemsLayout();
}

void OpenMessageDialog::saveEditedName()
{
    SavedMessageNameEditor *editor = nameEditor();
    if (!m_editingId || !editor)
        return;
    // Id, text and row are all taken before cancelEditing(), which clears m_editingId and gives up
    // the editor. The row number stays valid, as ending an edit moves no rows. A name typed as "
    // Offerta " over "Offerta" is trimmed to the same text and not written.
    const qint64 id = *m_editingId;
    const QString name = editor->field()->text().trimmed();
    const auto row = m_model->rowOf(id);
    cancelEditing();
    // A blank or unchanged name writes nothing; a failed write has been reported as a toast.
    if (!name.isEmpty() && row && name != m_model->rows().at(*row).name)
        m_messages.rename(id, name);
}

// The test looks at m_editingId and not at the focus, so an Escape passed up by another widget
// also ends the edit first.
void OpenMessageDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape in the name editor ends the edit; the dialog stays open.
    if (event->key() == Qt::Key_Escape && m_editingId) {
        event->accept();
        cancelEditing();
        return;
    }
    CustomAlertDialog::keyPressEvent(event);
}
