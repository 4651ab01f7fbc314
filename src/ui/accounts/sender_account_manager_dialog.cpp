// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accounts/sender_account_manager_dialog.h"

#include "core/accounts/account_checks.h"
#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "core/state/provider_scope.h"
#include "core/state/sender_accounts_notifier.h"
#include "ui/accounts/account_form_parts.h"
#include "ui/accounts/account_list_pane.h"
#include "ui/accounts/sender_kind_badge.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/user_action.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

using F = SenderField;

// Edits the sender accounts in a form whose fields are rebuilt whenever the kind of sender
// changes. m_form supplies rows of field specs, rebuildFields turns them into widgets, and
// m_fields records those for syncTexts, validateShown and the accessors. Input goes straight into
// m_form, so the widgets can be thrown away and rebuilt without losing it. m_errors also outlives
// the widgets, so it must be emptied before a rebuild for another account. Saving, deleting and
// testing write through the notifier, whose changes redraw the table.
bool isText(SenderField field)
{
    return field == F::Name || field == F::Email || field == F::Server || field == F::Port || field == F::First
           || field == F::Second;
}

// How wide a field is against the others of its row.
int stretchOf(SenderField field)
{
    return field == F::Port || field == F::MailgunRegion ? 2 : 3;
}

}

SenderAccountManagerView::SenderAccountManagerView(ProviderScope &scope, AccountChecks &checks, DialogPrompts &prompts,
                                                   QWidget *parent)
    : AccountManagerView(scope, checks, prompts,
                         {{I18n::tr(QStringLiteral("Nome")), I18n::tr(QStringLiteral("Email")), I18n::tr(QStringLiteral("Tipo"))},
                          I18n::tr(QStringLiteral("Nessun mittente configurato.")),
                          5,
                          4},
                         parent)
{
    setObjectName(QStringLiteral("senderAccountManager"));
    setMinimumHeight(320);
    // No field is created in the constructor itself: the first set comes from the rows of the
    // still empty form.
    rebuildFields();
    renderState();
    m_scope.listen<SenderAccountsNotifier>(senderAccountsProvider, this, [this](SenderAccountsNotifier &) { renderList(); });
}

QLineEdit *SenderAccountManagerView::textField(SenderField field) const
{
    // For a field that is not shown, value() returns default FieldWidgets with a null control. The
    // cast gives null for that and also for a control that is a combo box.
    return qobject_cast<QLineEdit *>(m_fields.value(field).control);
}

QComboBox *SenderAccountManagerView::choice(SenderField field) const
{
    return qobject_cast<QComboBox *>(m_fields.value(field).control);
}

QLabel *SenderAccountManagerView::errorLabel(SenderField field) const
{
    // Fetch the label again after rebuildFields, which fills m_fields with new ones.
    return m_fields.value(field).error;
}

void SenderAccountManagerView::renderList()
{
    // Read once per redraw and captured by value, so all rows of one pass use the same theme.
    const bool dark = AppTheme::isDark(this);
    m_list->render(accountRows(m_scope.read(senderAccountsProvider).state(),
                               [dark](const SenderAccountModel &account) {
                                   return AccountRow{account.id.value_or(0),
                                                     {account.nomeConfigurazione, account.emailMittente,
                                                      SenderKindBadge::label(account.tipoConnessione)},
                                                     SenderKindBadge::icon(account.tipoConnessione, dark),
                                                     2,
                                                     account.verificato,
                                                     account.descErrore.value_or(QString())};
                               }),
                   m_form.selectedId());
}

void SenderAccountManagerView::renderState()
{
    // The selection can change in selectAccount, clearForm and save, so each of them calls this
    // method afterwards.
    m_formTitle->setText(m_form.selectedId() ? I18n::tr(QStringLiteral("Modifica Account"))
                                             : I18n::tr(QStringLiteral("Nuovo Account")));
    m_actions.remove->setVisible(m_form.selectedId().has_value());
}

void SenderAccountManagerView::rebuildFields()
{
    AccountFormParts::clearLayout(m_fieldsLayout);
    // Emptied together with the layout. Otherwise the map would keep pointers to the old widgets
    // and entries for fields that the new kind does not have.
    m_fields.clear();
    for (const QList<SenderFieldSpec> &row : m_form.rows()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        // A lone field takes the whole row, while several share it by stretchOf. A port next to a
        // field of stretch 3 gets 2 of 5 parts, or 40 percent of the width.
        for (const SenderFieldSpec &spec : row)
            line->addWidget(buildField(spec), row.size() > 1 ? stretchOf(spec.field) : 1, Qt::AlignTop);
        m_fieldsLayout->addLayout(line);
    }
    // Takes up the spare height, so a kind with few fields keeps them together at the top.
    m_fieldsLayout->addStretch(1);
}

QWidget *SenderAccountManagerView::buildField(const SenderFieldSpec &spec)
{
    QWidget *control = isText(spec.field) ? static_cast<QWidget *>(buildText(spec)) : buildChoice(spec);
    const AccountFormParts::LabelledField field = AccountFormParts::labelled(spec.label, control);
    // The message comes from the last validation, so after a change of kind the fields that are
    // still shown keep their errors.
    field.error->setText(m_errors.value(spec.field));
    field.error->setVisible(m_errors.contains(spec.field));
    m_fields.insert(spec.field, {control, field.error});
    return field.box;
}

QLineEdit *SenderAccountManagerView::buildText(const SenderFieldSpec &spec)
{
    auto *edit = new QLineEdit(m_form.text(spec.field));
    // A loaded host or key longer than the field shows its start, not its end.
    edit->setCursorPosition(0);
    edit->setPlaceholderText(spec.hint);
    edit->setMinimumHeight(40);
    // The field is copied into the lambda because the spec is only a reference here and the
    // connection outlives this call.
    connect(edit, &QLineEdit::textEdited, this, [this, field = spec.field](const QString &text) {
        m_form.setText(field, text);
    });
    // The flags are members because the edit is replaced at each rebuild. The second field has its
    // own flag, so it and a secret in another field do not share one state.
    if (spec.secret)
        AccountFormParts::addPasswordToggle(edit, spec.field == F::Second ? &m_passwordHidden : &m_keyHidden);
    return edit;
}

QComboBox *SenderAccountManagerView::buildChoice(const SenderFieldSpec &spec)
{
    auto *box = new QComboBox;
    box->setMinimumHeight(40);
    box->setIconSize(QSize(18, 18));
    switch (spec.field) {
    case F::Kind:
        for (const SenderKindSpec &kind : m_form.kindChoices())
            box->addItem(SenderKindBadge::icon(kind.code, AppTheme::isDark(this)), kind.badgeLabel, kind.code);
        // findData returns -1 for a kind that is not on offer, and the box then shows no
        // selection.
        box->setCurrentIndex(box->findData(m_form.kind()));
        // activated fires when the user picks an entry, not when the code sets the index, so
        // filling the box does not trigger a rebuild.
        connect(box, &QComboBox::activated, this, [this, box] {
            // The choice must be read before rebuildFields, which takes this very box out of the
            // form. Nothing after that call may use it.
            m_form.setKind(box->currentData().toString());
            rebuildFields();
            syncTexts();
        });
        break;
    case F::Security:
        for (const auto &[value, label] : SenderAccountForm::securityOptions())
            box->addItem(label, value);
        box->setCurrentIndex(box->findData(m_form.security()));
        connect(box, &QComboBox::activated, this, [this, box] {
            // The set of fields stays the same here, so no rebuild is needed. syncTexts alone
            // carries over any text the form changed along with the security.
            m_form.setSecurity(box->currentData().toInt());
            syncTexts();
        });
        break;
    case F::MailgunRegion:
    case F::TurboRegion: {
        const bool mailgun = spec.field == F::MailgunRegion;
        box->addItem(mailgun ? I18n::tr(QStringLiteral("US (Stati Uniti)")) : I18n::tr(QStringLiteral("Globale")), false);
        box->addItem(I18n::tr(QStringLiteral("EU (Europa)")), true);
        // The entries were added with false first and true second, so Europe is index 1.
        // Reordering them means changing this line too.
        box->setCurrentIndex((mailgun ? m_form.mailgunEurope() : m_form.turboSmtpEurope()) ? 1 : 0);
        connect(box, &QComboBox::activated, this, [this, box] {
            m_form.setEurope(box->currentData().toBool());
            syncTexts();
        });
        break;
    }
    // A text field does not arrive here, because buildField sends it to buildText. A new
    // SenderField that isText does not list and no case handles would get an empty box.
    default:
        break;
    }
    return box;
}

void SenderAccountManagerView::syncTexts()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        auto *edit = qobject_cast<QLineEdit *>(it->control);
        const QString text = m_form.text(it.key());
        // Combo boxes fail the cast and are skipped. Fields that already match are left alone, so
        // the one being typed in keeps its cursor.
        if (edit && edit->text() != text)
            edit->setText(text);
    }
}

bool SenderAccountManagerView::validateShown()
{
    // Kept in the member and not only shown, because buildField needs the messages again after a
    // rebuild. An error for a field that is not on screen also makes the result false.
    m_errors = m_form.validate();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        it->error->setText(m_errors.value(it.key()));
        it->error->setVisible(m_errors.contains(it.key()));
    }
    return m_errors.isEmpty();
}

void SenderAccountManagerView::selectAccount(qint64 id)
{
    const auto *accounts = m_scope.read(senderAccountsProvider).state().value();
    // Returns when there is no list to search, and also when the account is already open, before
    // load could replace unsaved edits.
    if (!accounts || m_form.selectedId() == id)
        return;
    for (const SenderAccountModel &account : *accounts) {
        if (account.id == id) {
            m_form.load(account);
            break;
        }
    }
    // Must come before rebuildFields, which would otherwise copy the previous account's messages
    // into the new labels.
    m_errors.clear();
    rebuildFields();
    renderState();
    renderList();
}

void SenderAccountManagerView::clearForm()
{
    // The form and the errors are both emptied before the rebuild, since the new fields take their
    // texts and messages from them.
    m_form.clear();
    m_errors.clear();
    rebuildFields();
    renderState();
    renderList();
}

void SenderAccountManagerView::save()
{
    if (!validateShown())
        return;
    SenderAccountsNotifier &accounts = m_scope.read(senderAccountsProvider);
    if (m_form.selectedId()) {
        accounts.updateAccount(m_form.toAccount());
    } else if (const std::optional<qint64> id = accounts.addAccount(m_form.toAccount())) {
        // Selecting the new id turns the next save into an update instead of a second account. If
        // addAccount returns no id, the form remains that of a new account.
        m_form.setSelectedId(id);
    }
    renderState();
    renderList();
}

QCoro::Task<> SenderAccountManagerView::deleteSelected()
{
    QCoro::Task<> deleting = AccountFormParts::deleteConfirmed(
        m_prompts, m_form.selectedId(), I18n::tr(QStringLiteral("Sei sicuro di voler eliminare questo account mittente?")), this, [this](qint64 id) {
            m_scope.read(senderAccountsProvider).deleteAccount(id);
            // Follows the deletion so that the form no longer points to the deleted id, which a
            // later save would try to update.
            clearForm();
        });
    co_await std::move(deleting);
}

QCoro::Task<> SenderAccountManagerView::testConnection()
{
    if (!validateShown())
        co_return;
    SenderAccountModel candidate = m_form.toAccount();
    // The id and the previous result are stripped, so the check gets only the values entered. The
    // id is kept apart in selected for the storing callback.
    candidate.id.reset();
    candidate.verificato = 0;
    candidate.descErrore.reset();
    // Taken before the test starts, because the selection may change while it runs and the result
    // belongs to the account that was tested.
    const std::optional<qint64> selected = m_form.selectedId();
    ProviderScope &scope = m_scope;
    QCoro::Task<> test = m_checks.testSender(candidate, candidate.emailMittente);
    QCoro::Task<> testing = AccountFormParts::runConnectionTest(
        this, std::move(test),
        [&scope, candidate, selected](int status, const std::optional<QString> &failure) {
            // An account not yet saved has no record to update, so only the form receives the
            // result.
            if (!selected)
                return;
            // A passed test also stores the form as it stands into the selected account.
            SenderAccountModel record = candidate;
            // Puts back the id removed above; without it the update would not name an account.
            record.id = selected;
            record.verificato = status;
            record.descErrore = failure;
            scope.read(senderAccountsProvider).updateAccount(record);
        },
        [this](int status, const std::optional<QString> &failure) {
            m_form.setTestResult(status, failure);
            renderList();
        },
        I18n::tr(QStringLiteral("L'email di test è stata inviata con successo!")));
    co_await std::move(testing);
}

QCoro::Task<> showSenderAccountManager(ProviderScope &scope, AccountChecks &checks, QWidget *parent)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(AppIcons::Glyph::account, Qt::white);
    inputs.title = I18n::tr(QStringLiteral("Gestione Account Mittenti"));
    inputs.subtitle = I18n::tr(QStringLiteral("In questa sezione puoi configurare gli account email che verranno "
                                              "utilizzati per l'invio delle campagne newsletter."));
    inputs.maxWidth = 1100;
    auto *view = new SenderAccountManagerView(scope, checks, DialogPrompts::standard());
    // This manager has no extra area for the action row, hence the nullptr where the bounce
    // manager passes its run area.
    QCoro::Task<> showing = AccountFormParts::showManager(std::move(inputs), QStringLiteral("senderAccountManagerDialog"),
                                                          view, view->actions(), nullptr, parent);
    co_await std::move(showing);
}
