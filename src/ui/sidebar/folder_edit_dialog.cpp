// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/folder_edit_dialog.h"

#include "core/folders/folder_tree.h"
#include "core/l10n/i18n.h"
#include "core/state/folders_notifier.h"
#include "ui/sidebar/folder_choosers.h"
#include "ui/sidebar/folder_look.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/user_action.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Runs the form that creates or edits a folder, and the question asked before deleting one.
// present builds the dialog from the store's current folders and waits for its result; the mode
// decides the frame, which fields and buttons exist and what save writes. save and confirmDelete
// both go through FoldersNotifier and close the dialog only when the store reports success,
// otherwise an error line appears in the form. The chosen colour also feeds the icon chooser,
// through renderAccent.
CustomAlertDialog::Inputs frameOf(FolderEditDialog::Mode mode, const std::optional<FolderModel> &folder)
{
    CustomAlertDialog::Inputs frame;
    const bool create = mode == FolderEditDialog::Mode::create;
    frame.title = create ? I18n::tr(QStringLiteral("Nuova Cartella")) : I18n::tr(QStringLiteral("Modifica Cartella"));
    frame.icon = AppIcons::icon(create ? AppIcons::Glyph::plus : AppIcons::Glyph::pencil, AppTheme::onHeaderColor(), 24);
    if (folder && !create)
        frame.subtitle = folder->nome;
    frame.maxWidth = 460;
    frame.titleFontSize = 18;
    // A new folder is given up by a click outside; the edit forms are not.
    frame.closesOnOutsideClick = create;
    return frame;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    // Keeps Qt from guessing that a caption is rich text.
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// Stored as the item data of the "no parent" entry, so that fillParentPicker and parentOfEntry can
// tell it from a real folder.
constexpr qlonglong rootEntry = 0; // no folder row has id 0

}

// Each candidate must have an id, as it is dereferenced. If the current parent is not among the
// candidates, findData returns -1 and the picker shows no selection.
void fillParentPicker(QComboBox *picker, const QList<FolderModel> &candidates, std::optional<qint64> current)
{
    picker->clear();
    picker->addItem(AppIcons::icon(AppIcons::Glyph::home, AppTheme::color(AppColors::quietGlyph), 18),
                    I18n::tr(QStringLiteral("Nessuna (Cartella principale / Radice)")), rootEntry);
    for (const FolderModel &folder : candidates)
        picker->addItem(FolderLook::icon(folder), folder.nome, qlonglong(*folder.id));
    picker->setCurrentIndex(picker->findData(current ? qlonglong(*current) : rootEntry));
}

// The reverse of fillParentPicker: data 7 gives parent 7, data 0 gives no parent. An index without
// an item has no data, which converts to 0 and so also means no parent.
std::optional<qint64> parentOfEntry(const QComboBox *picker, int index)
{
    const qlonglong id = picker->itemData(index).toLongLong();
    return id == rootEntry ? std::nullopt : std::optional<qint64>(id);
}

// Both edit modes need a folder, since m_folder is dereferenced below without a check; in create
// mode a folder passed in is dropped. m_chosenParent is initialised from m_folder, so m_folder has
// to be declared before it in the class.
FolderEditDialog::FolderEditDialog(Mode mode, FoldersNotifier &store, const QList<FolderModel> &folders,
                                   const std::optional<FolderModel> &folder, QWidget *parent)
    : CustomAlertDialog(frameOf(mode, folder), parent)
    , m_mode(mode)
    , m_store(store)
    , m_folder(mode == Mode::create ? std::nullopt : folder)
    , m_chosenParent(m_folder ? m_folder->idPadre : std::nullopt)
{
    setObjectName(QStringLiteral("folderEditDialog"));
    const bool create = mode == Mode::create;
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(caption(I18n::tr(QStringLiteral("Nome Cartella"))));
    m_name = new QLineEdit(form);
    m_name->setObjectName(QStringLiteral("folderName"));
    column->addWidget(m_name);
    column->addSpacing(6);
    column->addWidget(caption(I18n::tr(QStringLiteral("Descrizione"))));
    m_description = new QPlainTextEdit(form);
    m_description->setObjectName(QStringLiteral("folderDescription"));
    // Tab moves on to the next field instead of typing a tab character.
    m_description->setTabChangesFocus(true);
    // Room for two lines of text plus 26 px: with a line spacing of 17 that is 60 px.
    m_description->setFixedHeight(2 * m_description->fontMetrics().lineSpacing() + 26);
    column->addWidget(m_description);
    if (create) {
        m_name->setPlaceholderText(I18n::tr(QStringLiteral("Es: Clienti VIP")));
        m_description->setPlaceholderText(I18n::tr(QStringLiteral("Es: Contatti con acquisti importanti")));
    } else {
        m_name->setText(m_folder->nome);
        m_description->setPlainText(m_folder->descrizione);
    }

    // The parent picker exists in this mode alone; code that uses m_parent has to stay behind the
    // same condition.
    if (mode == Mode::edit) {
        column->addSpacing(6);
        column->addWidget(caption(I18n::tr(QStringLiteral("Posizione (Cartella Padre)"))));
        m_parent = new QComboBox(form);
        m_parent->setObjectName(QStringLiteral("folderParent"));
        m_parent->setIconSize(QSize(18, 18));
        m_parent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_parent->setMinimumContentsLength(10);
        fillParentPicker(m_parent, FolderTree(folders).parentCandidates(m_folder->id), m_chosenParent);
        // activated fires only when the user picks an entry. Filling the picker therefore leaves
        // m_chosenParent alone, and a parent that is not listed is kept on saving unless the user
        // picks another.
        connect(m_parent, &QComboBox::activated, this, [this](int index) { m_chosenParent = parentOfEntry(m_parent, index); });
        column->addWidget(m_parent);
    }

    column->addSpacing(6);
    column->addWidget(caption(I18n::tr(QStringLiteral("Colore Cartella"))));
    m_colors = new FolderColorChooser(form);
    m_colors->setChosen(create ? std::nullopt : m_folder->colore);
    column->addWidget(m_colors);
    column->addSpacing(6);
    column->addWidget(caption(I18n::tr(QStringLiteral("Seleziona Icona"))));
    m_icons = new FolderIconChooser(form);
    // A stored folder without an icon keeps its empty key until the user picks one.
    m_icons->setChosen(create ? QStringLiteral("folder") : m_folder->icona);
    column->addWidget(m_icons);

    m_error = new QLabel(form);
    m_error->setObjectName(QStringLiteral("folderError"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(AppColors::danger).name()));
    m_error->hide();
    column->addWidget(m_error);
    setContent(form);

    // Connected only after the initial colour was set and m_icons exists, because renderAccent
    // uses m_icons. The first accent is applied by the direct call at the end of the constructor.
    connect(m_colors, &FolderColorChooser::chosenChanged, this, &FolderEditDialog::renderAccent);
    if (create) {
        addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
        m_save = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Crea"))));
    } else {
        m_delete = addAction(CustomAlertDialog::deleteButton(
            [this] { runUserAction(confirmDelete()); },
            AppIcons::icon(AppIcons::Glyph::folderDelete, AppTheme::onHeaderColor(), 16),
            I18n::tr(QStringLiteral("Elimina Cartella"))));
        m_save = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Salva"))));
    }
    m_save->setObjectName(QStringLiteral("folderSave"));
    connect(m_save, &QPushButton::clicked, this, &FolderEditDialog::save);
    // Enter in the name field takes the same path as the button, including its checks.
    connect(m_name, &QLineEdit::returnPressed, this, &FolderEditDialog::save);
    renderAccent();
    m_name->setFocus();
}

// Falls back to the theme's accent when no colour is chosen or the stored text yields none.
QColor FolderEditDialog::accent() const
{
    return FolderLook::color(m_colors->chosen()).value_or(AppTheme::accentColor());
}

void FolderEditDialog::renderAccent()
{
    // Only editWithoutParent keeps a light accent on the chosen tile; the other modes let the
    // chooser replace it.
    m_icons->setAccent(accent(), m_mode == Mode::editWithoutParent);
}

void FolderEditDialog::showError(const QString &text)
{
    m_error->setText(text);
    m_error->show();
    // The error line was hidden until now and may wrap, so the dialog has to be fitted again to
    // make room for it.
    fitToContent();
}

void FolderEditDialog::save()
{
    // Surrounding blanks are not stored: "  VIP " is saved as "VIP". A name of blanks only makes
    // the call return without any message.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || m_busy)
        return;
    const QString description = m_description->toPlainText().trimmed();
    bool written = false;
    if (m_mode == Mode::create) {
        // No parent is passed for a new folder, as the create form does not offer one.
        written = m_store.addFolder(name, m_colors->chosen(), description, m_icons->chosen());
    } else {
        // Starts from a copy of the folder as it was when the dialog opened, so fields the form
        // does not show are written back with those values.
        FolderModel changed = *m_folder;
        changed.nome = name;
        changed.descrizione = description;
        changed.icona = m_icons->chosen();
        changed.colore = m_colors->chosen();
        // Without the picker the copy keeps the parent it came with.
        if (m_mode == Mode::edit)
            changed.idPadre = m_chosenParent;
        written = m_store.updateFolder(changed);
    }
    // On failure the form stays open with the input intact, so the user can try again.
    if (written)
        accept();
    else
        showError(I18n::tr(QStringLiteral("Impossibile salvare la cartella. Riprova.")));
}

QCoro::Task<> FolderEditDialog::confirmDelete()
{
    // The dialog can be destroyed while the question is open, and the coroutine would then resume
    // with a dangling this. The pointer turns null in that case, and after the wait members are
    // reached through it.
    QPointer<FolderEditDialog> self(this);
    ConfirmDialog::Inputs question;
    question.glyph = m_mode == Mode::editWithoutParent ? AppIcons::Glyph::trash : AppIcons::Glyph::folderDelete;
    question.title = I18n::tr(QStringLiteral("Elimina Cartella"));
    // The name stands out (14 px, extra bold, in a 13 px text); it is the user's text, so it is
    // escaped and cannot bring markup of its own.
    question.textFormat = Qt::RichText;
    // The three texts go into a single arg() call, which fills the places in one pass. With
    // chained calls, a folder named "50%3" would have its "%3" replaced by the warning text.
    question.text = QStringLiteral("<div style=\"font-size:13px;\">%1<span style=\"font-size:14px; font-weight:800;\">[%2]</span>?"
                                   "<br><br>%3</div>")
                        .arg(I18n::tr(QStringLiteral("Sei sicuro di voler eliminare la cartella ")).toHtmlEscaped(),
                             m_folder->nome.toHtmlEscaped(),
                             I18n::tr(QStringLiteral("Tutte le sottocartelle associate a questa cartella, e tutti i "
                                                     "contatti al loro interno verranno automaticamente spostati nel "
                                                     "cestino.")).toHtmlEscaped());
    question.confirmLabel = I18n::tr(QStringLiteral("Elimina Definitivamente"));
    // A click outside answers no and leaves the edit form as it was.
    question.closesOnOutsideClick = true;
    // The order matters: self is tested after the wait, when the dialog may be gone. A "no" ends
    // here as well, with nothing changed.
    if (!co_await ConfirmDialog::ask(question, this) || !self)
        co_return;
    // While this is set, save returns at once, so no write can start during the removal. It is
    // cleared before the result is looked at, so after a failure the form can be saved again.
    self->m_busy = true;
    const bool removed = self->m_store.removeFolder(*self->m_folder->id);
    self->m_busy = false;
    if (!removed) {
        self->showError(I18n::tr(QStringLiteral("Impossibile eliminare la cartella. Riprova.")));
        co_return;
    }
    // Ends with a code of its own instead of accept(), which save uses.
    self->done(deleted);
}

// The dialog keeps a reference to the store, so the store must outlive the wait. The folder list
// is a snapshot: changes made while the dialog is open do not reach the parent picker, and a state
// without a value counts as an empty list. A null parent is allowed.
QCoro::Task<int> FolderEditDialog::present(Mode mode, FoldersNotifier &store, std::optional<FolderModel> folder,
                                        QWidget *parent)
{
    DialogHandle dialog(new FolderEditDialog(mode, store, store.state().valueOr({}), folder,
                                             parent ? parent->window() : nullptr));
    co_return co_await dialog->run();
}
