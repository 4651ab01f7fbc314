// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/move_folder_dialog.h"

#include "core/folders/folder_tree.h"
#include "core/l10n/i18n.h"
#include "ui/sidebar/folder_edit_dialog.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Asks for a new parent for one folder and keeps the answer for the caller; nothing here moves the
// folder. The frame inputs go to the base class first, then the constructor fills a combo box from
// a tree built out of the given folder list. Picking an entry only replaces the stored choice,
// which the caller reads once the dialog has been accepted.
CustomAlertDialog::Inputs frameOf(const FolderModel &folder)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(AppIcons::Glyph::folderPerson, AppTheme::onHeaderColor(), 24);
    frame.title = I18n::tr(QStringLiteral("Sposta Cartella"));
    frame.subtitle = I18n::tr(QStringLiteral("Cartella: {name}"), {{QStringLiteral("name"), folder.nome}});
    frame.maxWidth = 440;
    frame.showCloseButton = false;
    frame.closesOnOutsideClick = true;
    return frame;
}

}

// The choice starts as the present parent, so confirming without touching the picker returns the
// place the folder already has.
MoveFolderDialog::MoveFolderDialog(const FolderModel &folder, const QList<FolderModel> &folders, QWidget *parent)
    : CustomAlertDialog(frameOf(folder), parent)
    , m_chosen(folder.idPadre)
{
    setObjectName(QStringLiteral("moveFolderDialog"));
    // Needed only while the constructor runs: the slot below reads the picker, not the tree.
    const FolderTree tree(folders);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *question = new QLabel(I18n::tr(QStringLiteral("Seleziona la nuova destinazione per \"{name}\":"),
                                         {{QStringLiteral("name"), folder.nome}}),
                                body);
    // Folder names are user text; plain format shows a name such as "<b>" literally.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    column->addWidget(question);
    column->addSpacing(14);
    m_picker = new QComboBox(body);
    m_picker->setObjectName(QStringLiteral("moveFolderPicker"));
    m_picker->setIconSize(QSize(18, 18));
    // Together with the minimum length of 10 this keeps a long folder name from widening the
    // dialog.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(10);
    fillParentPicker(m_picker, tree.parentCandidates(folder.id), folder.idPadre);
    // activated is emitted for user choices only, so filling the picker in code leaves m_chosen
    // alone.
    connect(m_picker, &QComboBox::activated, this, [this](int index) { m_chosen = parentOfEntry(m_picker, index); });
    column->addWidget(m_picker);
    // A root folder gets no such line, and m_currentPlace stays null.
    if (folder.idPadre) {
        column->addSpacing(12);
        const FolderModel *parentFolder = tree.find(*folder.idPadre);
        // When the parent is not in the list, a general word takes the place of its name.
        m_currentPlace = new QLabel(
            I18n::tr(QStringLiteral("Attualmente si trova dentro: {name}"),
                     {{QStringLiteral("name"), parentFolder ? parentFolder->nome : I18n::tr(QStringLiteral("Sottocartella"))}}),
            body);
        m_currentPlace->setTextFormat(Qt::PlainText);
        m_currentPlace->setWordWrap(true);
        QFont italic = m_currentPlace->font();
        italic.setItalic(true);
        m_currentPlace->setFont(italic);
        m_currentPlace->setProperty("role", QStringLiteral("muted"));
        column->addWidget(m_currentPlace);
    }
    setContent(body);
    addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
    m_confirm = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Conferma Spostamento")),
                                             AppIcons::icon(AppIcons::Glyph::check, AppTheme::onHeaderColor(), 16)));
    m_confirm->setObjectName(QStringLiteral("moveFolderConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
}
