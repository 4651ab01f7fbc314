// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/import_export/export_contacts_dialog.h"

#include "core/database/db_helper.h"
#include "core/l10n/i18n.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/dialog_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Asks which contacts to export and in which format, then reads, writes and reports. The choice
// widgets call methods that change plain state members and then render(), which writes that state
// back into the widgets; a change in one of the three notifiers calls render() too. request()
// turns the state into the input of the export. exportContacts() drives the whole path: it runs
// the dialog, takes the request while the dialog still exists, lets exportChosen() read and write,
// and shows the one message that comes back.
CustomAlertDialog::Inputs frame()
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(Glyph::arrowUpward, AppTheme::onHeaderColor(), 24);
    frame.title = I18n::tr(QStringLiteral("Esporta Contatti"));
    frame.subtitle = I18n::tr(QStringLiteral("Scegli i contatti da esportare e il formato del file di output."));
    frame.maxWidth = 540;
    return frame;
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    return label;
}

// The entry of a system folder selected in the sidebar: a bin, a person with a plus, or a
// block sign.
QIcon systemFolderIcon(qint64 folderId)
{
    if (folderId == DbHelper::trashFolderId)
        return AppIcons::icon(Glyph::trash, AppTheme::color(AppColors::danger), 18);
    if (folderId == DbHelper::newSubscriptionsFolderId)
        return AppIcons::icon(Glyph::personAdd, AppTheme::color(AppColors::subscriptionsFolder), 18);
    // Ids that match neither test above end here, so another system folder would show the block
    // sign until it gets a branch of its own.
    return AppIcons::icon(Glyph::block, AppTheme::color(AppColors::blockedFolder), 18);
}

MessageDialog::Inputs failure(const QString &error)
{
    return {Glyph::errorCircle, I18n::tr(QStringLiteral("Errore Esportazione")),
            I18n::tr(QStringLiteral("Si è verificato un errore durante l'esportazione:\n{error}"),
                     {{QStringLiteral("error"), error}}),
            I18n::tr(QStringLiteral("Chiudi"))};
}

}

// The sidebar's folder is stored as the first folder choice, though the dialog opens on all
// contacts. The containers are references, so the three notifiers must outlive the dialog.
ExportContactsDialog::ExportContactsDialog(Containers containers, QWidget *parent)
    : CustomAlertDialog(frame(), parent)
    , m_containers(containers)
    , m_chosenFolder(containers.navigation.state().selectedFolderId)
{
    setObjectName(QStringLiteral("exportContactsDialog"));
    auto *body = setContent(new QWidget);
    m_all = new QRadioButton(I18n::tr(QStringLiteral("Tutti i contatti")));
    m_all->setObjectName(QStringLiteral("allChoice"));
    m_folderChoice = new QRadioButton;
    m_folderChoice->setObjectName(QStringLiteral("folderChoice"));
    m_folders = new QComboBox;
    m_folders->setObjectName(QStringLiteral("exportFolderCombo"));
    m_folders->setMinimumWidth(180);
    m_selectedOnly = new QCheckBox(I18n::tr(QStringLiteral("Esporta solo i contatti selezionati")));
    m_selectedOnly->setObjectName(QStringLiteral("selectedOnlySwitch"));
    m_formats = new QComboBox;
    m_formats->setObjectName(QStringLiteral("formatCombo"));
    // The format's key is the item data: setFormat() receives it and render() finds the current
    // entry by it.
    for (const ExportFormat &format : ContactExport::formats())
        m_formats->addItem(I18n::tr(format.label), format.key);
    m_export = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Esporta")),
                                            AppIcons::icon(Glyph::arrowUpward, AppTheme::onHeaderColor(), 16)));
    m_export->setObjectName(QStringLiteral("exportButton"));
    connect(m_export, &QPushButton::clicked, this, &QDialog::accept);

    // clicked and activated come only from the user, not from render() setting the widgets.
    // toggled, used for the checkbox below, also fires on setChecked(), which is why render()
    // blocks it.
    connect(m_all, &QRadioButton::clicked, this, &ExportContactsDialog::chooseAll);
    // The lambda drops the bool that clicked carries; connected directly, it would convert to a
    // folder id of 0 or 1.
    connect(m_folderChoice, &QRadioButton::clicked, this, [this] { chooseFolder(); });
    connect(m_folders, &QComboBox::activated, this,
            [this](int index) { chooseFolder(m_folders->itemData(index).toLongLong()); });
    connect(m_selectedOnly, &QCheckBox::toggled, this, &ExportContactsDialog::setSelectedOnly);
    connect(m_formats, &QComboBox::activated, this,
            [this](int index) { setFormat(m_formats->itemData(index).toString()); });

    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(12);
    folderRow->addWidget(m_folderChoice);
    folderRow->addWidget(m_folders, 1);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(heading(I18n::tr(QStringLiteral("Selezione Contatti:"))));
    layout->addWidget(m_all);
    layout->addLayout(folderRow);
    layout->addSpacing(4);
    layout->addWidget(m_selectedOnly);
    layout->addSpacing(10);
    layout->addWidget(heading(I18n::tr(QStringLiteral("Formato File di Esportazione:"))));
    layout->addWidget(m_formats);

    // Connected once the widgets exist, because render() touches them all. The call after the loop
    // gives the dialog its first state.
    for (Notifier *watched : std::initializer_list<Notifier *>{&m_containers.navigation, &m_containers.folders,
                                                                &m_containers.contacts})
        connect(watched, &Notifier::changed, this, &ExportContactsDialog::render);
    render();
}

// Empty while the folder state holds no value, so callers need no case of their own for it.
QList<FolderModel> ExportContactsDialog::folders() const
{
    return m_containers.folders.state().valueOr({});
}

std::optional<qint64> ExportContactsDialog::navigationFolder() const
{
    return m_containers.navigation.state().selectedFolderId;
}

QString ExportContactsDialog::navigationLabel() const
{
    const std::optional<qint64> folder = navigationFolder();
    return folder ? ContactExport::folderLabel(*folder, folders()) : I18n::tr(QStringLiteral("Tutti i Contatti"));
}

// The stored choice is resolved again on each call against the current sidebar folder and folder
// list. render() and request() both ask here, so what is shown and what is exported agree.
std::optional<qint64> ExportContactsDialog::effectiveFolder() const
{
    return ContactExport::effectiveFolder(m_chosenFolder, navigationFolder(), folders());
}

bool ExportContactsDialog::canExportSelectedOnly() const
{
    return m_containers.contacts.selectedCount() > 0;
}

ExportContactsDialog::Request ExportContactsDialog::request() const
{
    const std::optional<qint64> folder = effectiveFolder();
    // The folder is filled in even when the whole database is chosen; wholeDatabase tells the two
    // cases apart. selectedOnly is checked again because the selection can become empty after the
    // box was ticked.
    return {{.wholeDatabase = m_wholeDatabase,
             .folderId = folder,
             .folderName = folder ? ContactExport::folderLabel(*folder, folders()) : QString(),
             .navigationName = navigationLabel(),
             .selectedOnly = m_onlySelected && canExportSelectedOnly(),
             .screenList = m_containers.contacts.listedContacts()},
            m_format};
}

void ExportContactsDialog::chooseAll()
{
    m_wholeDatabase = true;
    render();
}

void ExportContactsDialog::chooseFolder(std::optional<qint64> folderId)
{
    // The button's enabled state, set by the last render(), doubles as the test for whether there
    // is a folder to choose.
    if (!m_folderChoice->isEnabled())
        return;
    m_wholeDatabase = false;
    // Without an id, as when the radio button is clicked, the folder currently in effect becomes
    // the stored choice.
    m_chosenFolder = folderId ? folderId : effectiveFolder();
    render();
}

void ExportContactsDialog::setSelectedOnly(bool on)
{
    // Refused when nothing is selected; render() then takes the tick off the box again.
    m_onlySelected = on && canExportSelectedOnly();
    render();
}

void ExportContactsDialog::setFormat(const QString &key)
{
    m_format = key;
    render();
}

void ExportContactsDialog::render()
{
    const QList<FolderModel> list = folders();
    const std::optional<qint64> navigation = navigationFolder();
    const std::optional<qint64> folder = effectiveFolder();
    const QString target = folder ? ContactExport::folderLabel(*folder, list) : I18n::tr(QStringLiteral("Nessuna cartella"));

    const QSignalBlocker quietAll(m_all);
    const QSignalBlocker quietFolder(m_folderChoice);
    // A folder can be chosen if the list has one or the sidebar is on one. Otherwise the choice
    // falls back to all contacts, and stays there when folders appear later, since m_wholeDatabase
    // itself is changed.
    m_folderChoice->setEnabled(!list.isEmpty() || navigation);
    if (!m_folderChoice->isEnabled())
        m_wholeDatabase = true;
    // The two buttons exclude each other, and Qt ignores setChecked(false) on the checked one.
    // Moving to the folder choice therefore takes effect in the second call, which also unchecks
    // m_all.
    m_all->setChecked(m_wholeDatabase);
    m_folderChoice->setChecked(!m_wholeDatabase);
    m_folderChoice->setText(I18n::tr(QStringLiteral("Solo la cartella {folder}"), {{QStringLiteral("folder"), target}}));

    const QSignalBlocker quietFolders(m_folders);
    m_folders->clear();
    // A system folder, with its negative id, gets this entry only while the sidebar is on it. Ids
    // are stored as qlonglong so that findData() below compares values of one type.
    if (navigation && *navigation < 0)
        m_folders->addItem(systemFolderIcon(*navigation), navigationLabel(), qlonglong(*navigation));
    for (const FolderModel &entry : list) {
        const std::optional<QRgb> own = entry.displayColor();
        m_folders->addItem(AppIcons::icon(Glyph::folder, AppTheme::color(own.value_or(AppColors::accent)), 18), entry.nome,
                           qlonglong(entry.id.value_or(0)));
    }
    // Follows the list alone: with no folders and the sidebar on a system folder the combo stays
    // hidden, and the radio button's text names the folder.
    m_folders->setVisible(!list.isEmpty());
    // An index of -1, for no folder or one without an entry, leaves the combo with nothing
    // selected.
    m_folders->setCurrentIndex(folder ? m_folders->findData(qlonglong(*folder)) : -1);

    const bool canSelect = canExportSelectedOnly();
    // Without the blocker, unticking here would reach setSelectedOnly(false) and lose the user's
    // wish. Example: ticked with 3 contacts selected, the box clears when the count drops to 0,
    // but m_onlySelected stays true and the tick returns with the next selection.
    const QSignalBlocker quietSwitch(m_selectedOnly);
    m_selectedOnly->setEnabled(canSelect);
    m_selectedOnly->setChecked(m_onlySelected && canSelect);

    const QSignalBlocker quietFormats(m_formats);
    m_formats->setCurrentIndex(m_formats->findData(m_format));
}

namespace {

// After "Esporta": read, ask for the path, write. Every failure becomes the error message.
QCoro::Task<std::optional<MessageDialog::Inputs>> exportChosen(ExportContactsDialog::Request request,
                                                                ExportContactSource &source, DialogPrompts &prompts,
                                                                QWidget *parent)
{
    // Errors from the awaited tasks are rethrown at their co_await, so this block covers the save
    // dialog and the writing as well as the reading.
    try {
        const ContactExport::Batch batch = ContactExport::chooseContacts(request.selection, source);
        // Ends before the save dialog, so no path is asked for when there is nothing to write.
        if (batch.contacts.isEmpty())
            co_return MessageDialog::Inputs{Glyph::infoCircle, I18n::tr(QStringLiteral("Nessun Contatto")),
                                            I18n::tr(QStringLiteral("Non sono presenti contatti da esportare per la selezione effettuata.")),
                                            I18n::tr(QStringLiteral("Chiudi"))};
        // Named: GCC 12 destroys a temporary passed to a coroutine inside co_await twice.
        const QString title = I18n::tr(QStringLiteral("Salva Contatti Esportati"));
        const QString suggested = ContactExport::safeFileName(batch.baseName);
        const std::optional<QString> chosen = co_await prompts.saveFilePath(title, suggested, request.format, parent);
        if (!chosen)
            co_return std::nullopt;
        // The completed path is used both for writing and in the message, so the user is told the
        // name the file really has.
        const QString path = ContactExport::withExtension(*chosen, request.format);
        co_await source.writeFile(batch.contacts, path, request.format);
        co_return MessageDialog::Inputs{Glyph::checkCircle, I18n::tr(QStringLiteral("Esportazione Completata")),
                                        I18n::tr(QStringLiteral("Esportati con successo {count} contatti nel file:\n{path}"),
                                                 {{QStringLiteral("count"), QString::number(batch.contacts.size())},
                                                  {QStringLiteral("path"), path}}),
                                        I18n::tr(QStringLiteral("Ok"))};
    } catch (...) {
        // A handler may not contain co_await, so the message is returned for the caller to show.
        co_return failure(AsyncError::from(std::current_exception()).message);
    }
}

}

QCoro::Task<> exportContacts(ExportContactsDialog::Containers containers, ExportContactSource &source,
                             DialogPrompts &prompts, QWidget *parent)
{
    // The window can be destroyed during the waits below; the pointer then turns null instead of
    // dangling.
    QPointer<QWidget> window(parent ? parent->window() : nullptr);
    std::optional<ExportContactsDialog::Request> request;
    {
        // The handle's scope ends before the export starts, so the request must be copied out
        // inside it. dialog.get() is tested because the dialog may be gone by the time run()
        // resumes.
        DialogHandle dialog(new ExportContactsDialog(containers, window));
        if (co_await dialog->run() == QDialog::Accepted && dialog.get())
            request = dialog->request();
    }
    if (!request)
        co_return;
    const std::optional<MessageDialog::Inputs> outcome = co_await exportChosen(*request, source, prompts, window);
    // No outcome means the save dialog was cancelled, which needs no message.
    if (outcome)
        co_await prompts.inform(*outcome, window);
}
