// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/copy_recipients_dialog.h"

#include "core/campaigns/campaign_recipient_source.h"
#include "core/l10n/i18n.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/eliding_combo_box.h"
#include "ui/widgets/user_action.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Builds the dialog that copies a list of recipients into a new or an existing folder, and runs
// that copy. The constructor lays the widgets out once; afterwards m_newFolder, m_selectedFolderId
// and m_saving hold the state, and render() redraws the widgets from them when a choice, the
// saving flag or the folder list changes. executeCopy() checks the destination, blocks the dialog
// through setSaving(), calls the recipient source, refreshes both notifiers on success and then
// reports the result.
CustomAlertDialog::Inputs frame()
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(Glyph::fileMove, AppTheme::onHeaderColor(), 24);
    inputs.title = I18n::tr(QStringLiteral("Aggiungi Contatti alla Cartella"));
    inputs.maxWidth = 520;
    return inputs;
}

// A choice's box: a click anywhere on it makes the choice.
class ChoiceBox : public QFrame
{
public:
    // The callback runs straight from the release handler, so what it captures must live as long
    // as the box; here that is the dialog, whose content holds both boxes.
    explicit ChoiceBox(std::function<void()> onClick)
        : m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing outside the box after pressing inside it cancels the click, as with a button.
        // Labels let mouse events through to the box, while the radio buttons consume theirs,
        // which is why the constructor connects them separately.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

}

// The body reads m_inputs because inputs has already been moved from. The recipient source, the
// notifiers and the prompts are held by reference and must outlive the dialog.
CopyRecipientsDialog::CopyRecipientsDialog(Inputs inputs, CampaignRecipientSource &recipients, Containers containers,
                                           DialogPrompts &prompts, QWidget *parent)
    : CustomAlertDialog(frame(), parent)
    , m_inputs(std::move(inputs))
    , m_recipients(recipients)
    , m_containers(containers)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("copyRecipientsDialog"));
    auto *body = setContent(new QWidget);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString border = AppTheme::css(AppTheme::borderColor(this));

    auto *summary = new QFrame;
    summary->setObjectName(QStringLiteral("copySummary"));
    // Selecting by id keeps the background and border on this frame alone; a rule for QFrame would
    // also frame the labels inside, since QLabel is a QFrame.
    summary->setStyleSheet(QStringLiteral("#copySummary { background: %1; border: 1px solid %2; border-radius: 10px; }")
                               .arg(AppTheme::css(AppTheme::subHeaderColor(this)), border));
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(12, 10, 12, 10);
    auto *people = new QLabel;
    people->setPixmap(AppIcons::pixmap(Glyph::group, AppTheme::accentColor(), 26));
    summaryRow->addWidget(people);
    auto *summaryText = new QVBoxLayout;
    auto *count = new QLabel(I18n::tr(QStringLiteral("Contatti da aggiungere: {count}"),
                                      {{QStringLiteral("count"), QString::number(m_inputs.recipientIds.size())}}));
    count->setObjectName(QStringLiteral("copyCount"));
    count->setStyleSheet(QStringLiteral("font-weight: 700; border: none; background: transparent;"));
    summaryText->addWidget(count);
    const QString filterLine = I18n::tr(QStringLiteral("Filtro: {filter}  |  Campagna: {campaign}"),
                                        {{QStringLiteral("filter"), m_inputs.filterLabel}, {QStringLiteral("campaign"), m_inputs.campaignName}});
    // Cut at 400 pixels so that a long campaign name can't widen the dialog; the tooltip keeps the
    // full line. Plain text format shows markup characters in a name literally.
    auto *filter = new QLabel(QFontMetrics(font()).elidedText(filterLine, Qt::ElideRight, 400));
    filter->setToolTip(filterLine);
    filter->setTextFormat(Qt::PlainText);
    filter->setStyleSheet(QStringLiteral("border: none; background: transparent; color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    summaryText->addWidget(filter);
    summaryRow->addLayout(summaryText, 1);
    column->addWidget(summary);

    auto *heading = new QLabel(I18n::tr(QStringLiteral("Destinazione:")));
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(heading);

    // The two radio buttons have different parent widgets, where Qt's automatic exclusivity
    // doesn't reach, so the group is what keeps just one of them checked.
    auto *group = new QButtonGroup(this);
    m_newBox = new ChoiceBox([this] { choose(true); });
    auto *newColumn = new QVBoxLayout(m_newBox);
    m_newChoice = new QRadioButton(I18n::tr(QStringLiteral("Crea una Nuova Cartella")));
    m_newChoice->setObjectName(QStringLiteral("newFolderChoice"));
    group->addButton(m_newChoice);
    newColumn->addWidget(m_newChoice);
    m_nameLabel = new QLabel(I18n::tr(QStringLiteral("Nome Nuova Cartella")));
    newColumn->addWidget(m_nameLabel);
    // Suggests a name the user can edit: filter "Aperti" and campaign "Maggio" give "Aperti -
    // Maggio". render() never rewrites it, so a redraw keeps what was typed.
    m_name = new QLineEdit(m_inputs.filterLabel + QStringLiteral(" - ") + m_inputs.campaignName);
    m_name->setObjectName(QStringLiteral("newFolderName"));
    m_name->addAction(AppIcons::icon(Glyph::folder, AppTheme::color(AppColors::hint), 16), QLineEdit::LeadingPosition);
    newColumn->addWidget(m_name);
    m_nameError = new QLabel(I18n::tr(QStringLiteral("Inserisci il nome della cartella")));
    m_nameError->setObjectName(QStringLiteral("nameError"));
    m_nameError->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::danger))));
    m_nameError->hide();
    newColumn->addWidget(m_nameError);
    column->addWidget(m_newBox);

    m_existingBox = new ChoiceBox([this] { choose(false); });
    auto *existingColumn = new QVBoxLayout(m_existingBox);
    auto *existingRow = new QHBoxLayout;
    m_existingChoice = new QRadioButton(I18n::tr(QStringLiteral("Aggiungi a una Cartella Esistente")));
    m_existingChoice->setObjectName(QStringLiteral("existingFolderChoice"));
    group->addButton(m_existingChoice);
    existingRow->addWidget(m_existingChoice);
    m_noFolders = new QLabel(I18n::tr(QStringLiteral("(Nessuna cartella disponibile)")));
    m_noFolders->setObjectName(QStringLiteral("noFolders"));
    m_noFolders->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    existingRow->addWidget(m_noFolders);
    existingRow->addStretch(1);
    existingColumn->addLayout(existingRow);
    m_folders = new ElidingComboBox;
    m_folders->setObjectName(QStringLiteral("folderPicker"));
    m_folders->setToolTip(I18n::tr(QStringLiteral("Seleziona Cartella")));
    existingColumn->addWidget(m_folders);
    column->addWidget(m_existingBox);

    m_skip = new QCheckBox(I18n::tr(QStringLiteral("Non duplicare contatti già presenti nella cartella di destinazione")));
    m_skip->setObjectName(QStringLiteral("skipDuplicates"));
    m_skip->setChecked(true);
    column->addWidget(m_skip);

    m_cancel = addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
    m_copy = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Aggiungi alla Cartella")),
                                          AppIcons::icon(Glyph::copy, AppTheme::onHeaderColor(), 18)));
    m_copy->setObjectName(QStringLiteral("copyButton"));
    // Without this, Qt could take the button as the dialog's default and start the copy when Enter
    // is pressed in the name field.
    m_copy->setAutoDefault(false);

    // clicked is not emitted by setChecked(), so the calls in render() don't lead back into
    // choose().
    connect(m_newChoice, &QRadioButton::clicked, this, [this] { choose(true); });
    connect(m_existingChoice, &QRadioButton::clicked, this, [this] { choose(false); });
    // activated comes from the user's pick, not from render() clearing and refilling the list, so
    // a redraw can't overwrite the chosen id.
    connect(m_folders, &QComboBox::activated, this, [this](int index) { m_selectedFolderId = m_folders->itemData(index).toLongLong(); });
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameError->hide(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { runUserAction(executeCopy()); });
    // The folders may load or change while the dialog is open; render() then rebuilds the picker
    // and decides again whether an existing folder can be chosen.
    connect(&m_containers.folders, &Notifier::changed, this, &CopyRecipientsDialog::render);
    render();
}

// Completes when the dialog's run ends, by a copy or by cancelling, and carries no value that
// tells the two apart. The dialog hangs on the top-level window of parent, or on nothing when
// parent is null.
QCoro::Task<> CopyRecipientsDialog::show(Inputs inputs, CampaignRecipientSource &recipients, Containers containers,
                                         DialogPrompts &prompts, QWidget *parent)
{
    DialogHandle dialog(new CopyRecipientsDialog(std::move(inputs), recipients, containers, prompts,
                                                 parent ? parent->window() : nullptr));
    co_await dialog->run();
}

// Gives an empty list while the notifier holds no value, which the callers treat like having no
// folders. A missing id counts as 0 and is left out, so ids 5, none, -1 and 8 give 5 and 8, and
// render() can dereference the id of each folder returned.
QList<FolderModel> CopyRecipientsDialog::offeredFolders() const
{
    QList<FolderModel> offered;
    if (const QList<FolderModel> *folders = m_containers.folders.state().value()) {
        for (const FolderModel &folder : *folders) {
            if (folder.id.value_or(0) > 0)
                offered.append(folder);
        }
    }
    return offered;
}

// Can run at any time after construction and as often as needed: it derives the widgets from the
// state and asks the notifier for the folders afresh each time.
void CopyRecipientsDialog::render()
{
    const QList<FolderModel> offered = offeredFolders();
    // Preselects the first folder only while none is chosen, so later redraws leave the user's
    // pick alone.
    if (!m_selectedFolderId && !offered.isEmpty())
        m_selectedFolderId = *offered.first().id;
    m_folders->clear();
    for (const FolderModel &folder : offered) {
        m_folders->addItem(AppIcons::icon(Glyph::folder, AppTheme::color(AppColors::hint), 16), folder.nome, *folder.id);
        // The row just added is the last one, hence count() - 1.
        if (folder.id == m_selectedFolderId)
            m_folders->setCurrentIndex(m_folders->count() - 1);
    }
    const bool available = !offered.isEmpty();
    m_noFolders->setVisible(!available);
    m_existingChoice->setEnabled(available && !m_saving);
    m_existingBox->setEnabled(available);
    // With no folder to add to, the choice falls back to a new one. It is not switched back when
    // folders appear later; the user has to choose again.
    if (!available && !m_newFolder)
        m_newFolder = true;
    // In an exclusive group Qt ignores unchecking the checked button; checking the other one is
    // what clears it. Setting both therefore works in either direction.
    m_newChoice->setChecked(m_newFolder);
    m_existingChoice->setChecked(!m_newFolder);
    m_name->setVisible(m_newFolder);
    m_nameLabel->setVisible(m_newFolder);
    if (!m_newFolder)
        m_nameError->hide();
    m_folders->setVisible(!m_newFolder && available);
    const QString accent = AppTheme::css(AppTheme::accentColor());
    const QString border = AppTheme::css(AppTheme::borderColor(this));
    // The chosen box gets a 2px accent border, the other a 1px plain one. The id in the selector
    // keeps the border off the labels inside the box.
    auto boxStyle = [&](QFrame *box, bool chosen) {
        box->setStyleSheet(QStringLiteral("ChoiceBox, QFrame#%1 { border: %2px solid %3; border-radius: 10px; }")
                               .arg(box->objectName(), chosen ? QStringLiteral("2") : QStringLiteral("1"), chosen ? accent : border));
    };
    // The names must be set before boxStyle() runs, because it builds its selector from
    // objectName().
    m_newBox->setObjectName(QStringLiteral("newFolderBox"));
    m_existingBox->setObjectName(QStringLiteral("existingFolderBox"));
    boxStyle(m_newBox, m_newFolder);
    boxStyle(m_existingBox, !m_newFolder);
    m_copy->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
    m_copy->setText(m_saving ? I18n::tr(QStringLiteral("Salvataggio in corso...")) : I18n::tr(QStringLiteral("Aggiungi alla Cartella")));
    // Rows have been shown or hidden above, so the dialog's size has to follow.
    fitToContent();
}

void CopyRecipientsDialog::choose(bool newFolder)
{
    if (m_saving || (!newFolder && offeredFolders().isEmpty())) {
        // A click on a radio button has already changed its check mark by now; redrawing puts it
        // back in line with the unchanged m_newFolder.
        render();
        return;
    }
    m_newFolder = newFolder;
    render();
}

// Locks or unlocks the dialog as a whole: it can't be dismissed while a copy runs, and render()
// disables the buttons and changes the copy button's text. Each path that keeps the dialog open
// after setSaving(true) has to call it again with false.
void CopyRecipientsDialog::setSaving(bool saving)
{
    m_saving = saving;
    setDismissible(!saving);
    render();
}

// Fills either newFolderName or the existing folder's id and name, never both. The checks return
// before setSaving(true), so a refused press leaves the dialog ready for another try.
QCoro::Task<> CopyRecipientsDialog::executeCopy()
{
    if (m_saving)
        co_return;
    CopyTarget target;
    if (m_newFolder) {
        if (m_name->text().trimmed().isEmpty()) {
            m_nameError->show();
            fitToContent();
            co_return;
        }
        // Trimming serves only the emptiness test; the name is handed over as typed, surrounding
        // spaces included.
        target.newFolderName = m_name->text();
    } else {
        if (!m_selectedFolderId) {
            QCoro::Task<> informing = m_prompts.inform({Glyph::warningOutline, I18n::tr(QStringLiteral("Seleziona Cartella")),
                                                        I18n::tr(QStringLiteral("Seleziona una cartella di destinazione esistente dall'elenco.")),
                                                        I18n::tr(QStringLiteral("Ok"))},
                                                       this);
            co_await std::move(informing);
            co_return;
        }
        target.existingFolderId = *m_selectedFolderId;
        // A generic name stands in when the chosen id is no longer among the offered folders; the
        // copy itself goes by the id.
        target.existingFolderName = I18n::tr(QStringLiteral("Cartella"));
        for (const FolderModel &folder : offeredFolders()) {
            if (folder.id == m_selectedFolderId) {
                target.existingFolderName = folder.nome;
                break;
            }
        }
    }

    setSaving(true);
    CopyOutcome outcome;
    QString error;
    // The error is kept as text and shown further down, because C++ doesn't allow co_await inside
    // a catch handler.
    try {
        outcome = m_recipients.copyToFolder(target, m_inputs.recipientIds, m_skip->isChecked());
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (error.isEmpty()) {
        // Both lists are stale after a successful copy. m_saving is still set, so a redraw caused
        // by the refresh keeps the buttons disabled.
        m_containers.folders.refreshFolders();
        m_containers.contacts.refreshContacts();
    }
    // Taken before accept(), which ends the wait in show(); after that the coroutine must not rely
    // on the dialog's members.
    QWidget *host = parentWidget();
    DialogPrompts &prompts = m_prompts;
    if (!error.isEmpty()) {
        // Unlocked before the message appears, so the user comes back to a dialog with the same
        // choices and can try again or cancel.
        setSaving(false);
        QCoro::Task<> informing = prompts.inform({Glyph::errorOutline, I18n::tr(QStringLiteral("Errore Durante l'Operazione")),
                                                  I18n::tr(QStringLiteral("Si è verificato un errore imprevisto: {error}"),
                                                           {{QStringLiteral("error"), error}}),
                                                  I18n::tr(QStringLiteral("Chiudi"))},
                                                 this);
        co_await std::move(informing);
        co_return;
    }
    accept();
    // The message hangs on the host because this dialog is closing. Its count comes from the
    // copy's outcome, not from the number of ids passed in.
    QCoro::Task<> informing = prompts.inform({Glyph::check, I18n::tr(QStringLiteral("Operazione Completata")),
                                              I18n::tr(QStringLiteral("Sono stati aggiunti con successo {count} contatti nella cartella \"{folder}\"."),
                                                       {{QStringLiteral("count"), QString::number(outcome.inserted)},
                                                        {QStringLiteral("folder"), outcome.folderName}}),
                                              I18n::tr(QStringLiteral("Ok"))},
                                             host);
    co_await std::move(informing);
}
