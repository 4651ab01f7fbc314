// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accounts/bounce_account_manager_dialog.h"

#include "core/accounts/account_checks.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/state/bounce_accounts_notifier.h"
#include "core/state/contacts_notifier.h"
#include "core/state/provider_scope.h"
#include "ui/accounts/account_form_parts.h"
#include "ui/accounts/account_list_pane.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/user_action.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

namespace {

using B = BounceField;

}

// Edits the mailboxes whose bounces are read and starts the bounce processing on demand. User
// input flows from the widgets into m_form through the connected signals, and syncWidgets carries
// the form's values back after a load or a clear. Saving, deleting and testing write to the
// notifier behind bounceAccountsProvider, whose changes redraw the table. renderState derives the
// title, the buttons and the status line from the selection and m_processing, so both must be up
// to date before it is called. A bounce run can outlast the view, so its coroutine checks for that
// before it touches members again.
BounceAccountManagerView::BounceAccountManagerView(ProviderScope &scope, AccountChecks &checks, DialogPrompts &prompts,
                                                   QWidget *parent)
    : AccountManagerView(scope, checks, prompts,
                         {{I18n::tr(QStringLiteral("Nome")), I18n::tr(QStringLiteral("Email"))},
                          I18n::tr(QStringLiteral("Nessun account bounce configurato.")),
                          1,
                          1},
                         parent)
{
    setObjectName(QStringLiteral("bounceAccountManager"));
    QVBoxLayout *column = m_fieldsLayout;

    // Registers the edit and its error label under the same key, so that syncWidgets and
    // validateShown can simply walk the maps. QLineEdit emits textEdited for typing but not for
    // setText, so a value written by syncWidgets does not come back as an edit.
    auto text = [this](BounceField field, const QString &label, const QString &hint) {
        auto *edit = new QLineEdit;
        edit->setPlaceholderText(hint);
        edit->setMinimumHeight(40);
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &value) { m_form.setText(field, value); });
        m_texts.insert(field, edit);
        const AccountFormParts::LabelledField box = AccountFormParts::labelled(label, edit);
        m_errors.insert(field, box.error);
        return box.box;
    };
    // Unlike textEdited, toggled also fires when the code calls setChecked, which is why
    // syncWidgets has to block the signals of these boxes.
    auto toggle = [this](const QString &label, std::function<void(bool)> apply) {
        auto *box = new QCheckBox(label);
        box->setCursor(Qt::PointingHandCursor);
        connect(box, &QCheckBox::toggled, this, [apply](bool on) { apply(on); });
        return box;
    };
    column->addWidget(text(B::Name, I18n::tr(QStringLiteral("Nome Identificativo")),
                           I18n::tr(QStringLiteral("Es. Controllo Info"))));
    column->addWidget(text(B::Email, I18n::tr(QStringLiteral("Email Account")),
                           I18n::tr(QStringLiteral("es. bounce@tuodominio.it"))));
    auto *hostRow = new QHBoxLayout;
    hostRow->setSpacing(12);
    // Host and port share the row three to one. Top alignment keeps the two boxes level when their
    // heights differ.
    hostRow->addWidget(text(B::Host, I18n::tr(QStringLiteral("Host Server POP3")),
                            I18n::tr(QStringLiteral("es. pop.tuodominio.it"))),
                       3, Qt::AlignTop);
    hostRow->addWidget(text(B::Port, I18n::tr(QStringLiteral("Porta")), QStringLiteral("995")), 1, Qt::AlignTop);
    // The hint only asks an on-screen keyboard for digits. It rejects nothing, so a letter typed
    // on a real keyboard still reaches the form.
    m_texts.value(B::Port)->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addLayout(hostRow);
    m_secure = toggle(I18n::tr(QStringLiteral("Usa connessione sicura (SSL/TLS)")), [this](bool on) { m_form.setSecure(on); });
    column->addWidget(m_secure);
    column->addWidget(text(B::Username, I18n::tr(QStringLiteral("Username")), {}));
    column->addWidget(text(B::Password, I18n::tr(QStringLiteral("Password")), {}));
    // The flag is a member and not a local of the constructor, so its address stays valid as long
    // as the view exists.
    AccountFormParts::addPasswordToggle(m_texts.value(B::Password), &m_passwordHidden);
    m_deleteAfterReading = toggle(I18n::tr(QStringLiteral("Cancella i bounce dal server di posta dopo l'elaborazione")),
                                  [this](bool on) { m_form.deleteAfterReading = on; });
    m_deleteContact = toggle(I18n::tr(QStringLiteral("Cancella il contatto bounce dalle cartelle")),
                             [this](bool on) { m_form.deleteContact = on; });
    m_addToBlockList = toggle(I18n::tr(QStringLiteral("Aggiungi il contatto bounce nella block list")),
                              [this](bool on) { m_form.addToBlockList = on; });
    for (QCheckBox *box : {m_deleteAfterReading, m_deleteContact, m_addToBlockList})
        column->addWidget(box);
    column->addStretch(1);

    // The run area, like the buttons, belongs to the frame's action row; until the frame takes it
    // it is the view's own.
    m_runArea = new QWidget(this);
    auto *runRow = new QHBoxLayout(m_runArea);
    runRow->setContentsMargins(0, 0, 0, 0);
    runRow->setSpacing(12);
    m_run = AppButtons::accent(I18n::tr(QStringLiteral("Controlla bounce")),
                               AppIcons::icon(AppIcons::Glyph::play, Qt::white, 16));
    m_run->setObjectName(QStringLiteral("checkBouncesButton"));
    // The spinner takes the play icon's place while a run lasts.
    m_runSpinner = new BusySpinner(m_run);
    m_runSpinner->setFixedSize(16, 16);
    // Only a starting position: renderState works out y from the button's height. It also repeats
    // the x of 18, so the two places must agree.
    m_runSpinner->move(18, 0);
    m_runSpinner->hide();
    m_status = AccountFormParts::statusLine();
    m_status->setObjectName(QStringLiteral("bounceStatus"));
    m_status->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_status->hide();
    runRow->addWidget(m_run);
    runRow->addWidget(m_status, 1);
    // A clicked signal cannot await a coroutine, so the task is handed to runUserAction.
    connect(m_run, &QPushButton::clicked, this, [this] { runUserAction(checkBounces()); });


    setMinimumHeight(300);
    // Both calls dereference the edits, switches, run button, spinner and status label, so they
    // must stay below the creation of all of these.
    syncWidgets();
    renderState();
    // Only the table follows the notifier. The form keeps what the user has typed when the
    // accounts change.
    m_scope.listen<BounceAccountsNotifier>(bounceAccountsProvider, this, [this](BounceAccountsNotifier &) { renderList(); });
}

void BounceAccountManagerView::renderList()
{
    m_list->render(accountRows(m_scope.read(bounceAccountsProvider).state(),
                               [](const BounceAccountModel &account) {
                                   // A missing id becomes 0 and a missing error text an empty
                                   // string, so the row holds plain values.
                                   return AccountRow{account.id.value_or(0), {account.nomeConfigurazione, account.email}, {}, -1,
                                                     account.verificato, account.descErrore.value_or(QString())};
                               }),
                   m_form.selectedId());
}

void BounceAccountManagerView::renderState()
{
    m_formTitle->setText(m_form.selectedId() ? I18n::tr(QStringLiteral("Modifica Account"))
                                             : I18n::tr(QStringLiteral("Nuovo Account Bounce")));
    // Without a selected id there is no stored account to delete, so the button disappears.
    m_actions.remove->setVisible(m_form.selectedId().has_value());
    // Disabling the button during a run keeps a click from starting a second one beside it.
    m_run->setEnabled(!m_processing);
    m_runSpinner->setVisible(m_processing);
    // A blank icon keeps the label in place while the spinner covers the icon's spot.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    m_run->setIcon(m_processing ? QIcon(blank) : AppIcons::icon(AppIcons::Glyph::play, Qt::white, 16));
    // Centres the spinner in the button: a height of 40 gives (40 - 16) / 2 = 12. It is computed
    // on each call because a layout can change the button's height.
    m_runSpinner->move(18, (m_run->height() - m_runSpinner->height()) / 2);
    // The result text of a finished run stays in the label, so the line remains visible after the
    // run. It is hidden only while no run is on and the text is empty.
    m_status->setVisible(m_processing || !m_status->text().isEmpty());
}

void BounceAccountManagerView::syncWidgets()
{
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        // setText moves the cursor and drops the selection and undo history, so fields that
        // already match the form are left alone.
        if (it.value()->text() != m_form.text(it.key())) {
            it.value()->setText(m_form.text(it.key()));
            it.value()->setCursorPosition(0); // a long host shows its start
        }
    }
    const std::pair<QCheckBox *, bool> switches[] = {{m_secure, m_form.secure()},
                                                     {m_deleteAfterReading, m_form.deleteAfterReading},
                                                     {m_deleteContact, m_form.deleteContact},
                                                     {m_addToBlockList, m_form.addToBlockList}};
    // Loading a mailbox must not read as an edit of its TLS switch (which drops a test result).
    for (const auto &[box, on] : switches) {
        // The blocker lives for one pass of the loop, so the box emits signals again as soon as it
        // has been set.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
}

bool BounceAccountManagerView::validateShown()
{
    const QMap<BounceField, QString> errors = m_form.validate();
    // Goes through all the labels and not just the failing ones, so a message from an earlier
    // attempt disappears once its field is valid.
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it) {
        it.value()->setText(errors.value(it.key()));
        it.value()->setVisible(errors.contains(it.key()));
    }
    return errors.isEmpty();
}

void BounceAccountManagerView::setStatus(const QString &text)
{
    // The text must be set before renderState, which reads it to decide whether the label shows.
    // Callers in turn set m_processing before they call this method.
    m_status->setText(text);
    renderState();
}

void BounceAccountManagerView::selectAccount(qint64 id)
{
    const auto *accounts = m_scope.read(bounceAccountsProvider).state().value();
    // A null pointer means there is no list to search. Choosing the account that is already open
    // also returns here, so a second click on its row does not overwrite unsaved edits.
    if (!accounts || m_form.selectedId() == id)
        return;
    for (const BounceAccountModel &account : *accounts) {
        // An account without an id never matches, because an empty optional is not equal to any
        // number. If no account matches, the form keeps its contents and the rest only redraws
        // them.
        if (account.id == id)
            m_form.load(account);
    }
    // Hiding is enough: validateShown writes both the text and the visibility again.
    for (QLabel *error : std::as_const(m_errors))
        error->hide();
    syncWidgets();
    renderState();
    renderList();
}

void BounceAccountManagerView::clearForm()
{
    // Comes first, because syncWidgets, renderState and renderList all draw from the form.
    m_form.clear();
    for (QLabel *error : std::as_const(m_errors))
        error->hide();
    syncWidgets();
    renderState();
    renderList();
}

void BounceAccountManagerView::save()
{
    if (!validateShown())
        return;
    BounceAccountsNotifier &accounts = m_scope.read(bounceAccountsProvider);
    // Updating keeps the mailbox open in the form, while adding a new one ends with an empty form.
    // The sender view differs here: it selects the account it has just added.
    if (m_form.selectedId()) {
        accounts.updateAccount(m_form.toAccount());
        renderList();
        return;
    }
    accounts.addAccount(m_form.toAccount());
    clearForm();
}

QCoro::Task<> BounceAccountManagerView::deleteSelected()
{
    QCoro::Task<> deleting = AccountFormParts::deleteConfirmed(
        m_prompts, m_form.selectedId(), I18n::tr(QStringLiteral("Sei sicuro di voler eliminare questo account bounce?")), this, [this](qint64 id) {
            // Uses the id handed over with the confirmation instead of reading the selection
            // again.
            m_scope.read(bounceAccountsProvider).deleteAccount(id);
            clearForm();
        });
    // The task is a named local, so that no temporary takes part in the co_await expression;
    // checkBounces names the compiler problem behind this.
    co_await std::move(deleting);
}

QCoro::Task<> BounceAccountManagerView::testConnection()
{
    if (!validateShown())
        co_return;
    // A copy taken before the test starts, so the values tested and the values stored are the same
    // even if the user types in the meantime.
    const BounceAccountModel candidate = m_form.toAccount();
    ProviderScope &scope = m_scope;
    QCoro::Task<> test = m_checks.testMailbox(candidate);
    // There are two callbacks because they need different things: the first stores the result and
    // captures only the scope and the copy, while the second captures the view to update its form
    // and table.
    QCoro::Task<> testing = AccountFormParts::runConnectionTest(
        this, std::move(test),
        [&scope, candidate](int status, const std::optional<QString> &failure) {
            // A mailbox that was never saved has no record to update, so its result reaches only
            // the form.
            if (!candidate.id)
                return;
            // Starts from the whole tested record, so unsaved edits of the selected mailbox are
            // stored together with the result.
            BounceAccountModel record = candidate;
            record.verificato = status;
            record.descErrore = failure;
            scope.read(bounceAccountsProvider).updateAccount(record);
        },
        [this](int status, const std::optional<QString> &failure) {
            m_form.setTestResult(status, failure);
            renderList();
        },
        I18n::tr(QStringLiteral("La connessione al server POP3 è avvenuta con successo.")));
    co_await std::move(testing);
}

QCoro::Task<> BounceAccountManagerView::checkBounces()
{
    // Stores pending edits of the selected mailbox before the run. An invalid form shows its
    // errors and skips the update but does not stop the run, and a new, unsaved mailbox is not
    // stored at all.
    if (m_form.selectedId() && validateShown())
        m_scope.read(bounceAccountsProvider).updateAccount(m_form.toAccount());
    // Set before setStatus, whose renderState then disables the button and shows the spinner.
    m_processing = true;
    setStatus(I18n::tr(QStringLiteral("Inizializzazione...")));
    // Turns null if the view is destroyed while the coroutine waits. The scope is copied into a
    // local reference for the same reason, as m_scope could then no longer be read.
    QPointer<BounceAccountManagerView> self(this);
    ProviderScope &scope = m_scope;
    // A named callback: GCC 12 destroys a temporary of a co_await expression twice.
    const AccountChecks::Progress progress = [self](const QString &text) {
        if (self)
            self->setStatus(text);
    };
    // Stays empty if the processing throws, which keeps a failure apart from a run that found
    // nothing: empty leads to the error text, while 0 gives "Completato (0 bounce trovati)".
    std::optional<int> count;
    try {
        count = co_await m_checks.processBounces(progress);
    } catch (...) {
        // The exception ends here so that the code below still runs. If it escaped, m_processing
        // would stay true and the button disabled.
        Log::dev(QStringLiteral("Errore _startProcessingBounces: ") + AppException::textOf(std::current_exception()));
    }
    if (count) {
        // The containers follow the moved contacts even when the dialog was closed meanwhile; the
        // counts per folder follow the contacts.
        scope.read(bounceAccountsProvider).refreshAccounts();
        scope.read(contactsProvider).refreshContacts();
    }
    // Everything below uses members, so a destroyed view ends the coroutine here, after the
    // containers have been refreshed.
    if (!self)
        co_return;
    // Reset before the final setStatus, which then enables the button, hides the spinner and
    // brings back the play icon.
    m_processing = false;
    if (!count)
        setStatus(I18n::tr(QStringLiteral("Errore durante la verifica")));
    else if (*count == 1)
        setStatus(I18n::tr(QStringLiteral("Completato ({count} bounce trovato)"), {{QStringLiteral("count"), QStringLiteral("1")}}));
    else
        setStatus(I18n::tr(QStringLiteral("Completato ({count} bounce trovati)"),
                           {{QStringLiteral("count"), QString::number(*count)}}));
}

QCoro::Task<> showBounceAccountManager(ProviderScope &scope, AccountChecks &checks, QWidget *parent)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(AppIcons::Glyph::mailOutgoing, Qt::white);
    inputs.title = I18n::tr(QStringLiteral("Gestione Account Bounce"));
    inputs.subtitle = I18n::tr(QStringLiteral("In questa sezione puoi configurare gli account email utilizzati per la "
                                              "lettura e la gestione automatica dei messaggi di ritorno (bounce)."));
    // Wider than the sender manager: the action row also holds the run button and its status.
    inputs.maxWidth = 1180;
    // Created without a parent and passed to showManager together with its actions and its run
    // area, a part the sender manager does not have.
    auto *view = new BounceAccountManagerView(scope, checks, DialogPrompts::standard());
    QCoro::Task<> showing = AccountFormParts::showManager(std::move(inputs), QStringLiteral("bounceAccountManagerDialog"),
                                                          view, view->actions(), view->runArea(), parent);
    co_await std::move(showing);
}
