// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_tools/ai_generate_newsletter_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/message_tool_parts.h"
#include "ui/widgets/user_action.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;
namespace Parts = MessageToolParts;

// Shows the form that asks an AI generator for a newsletter from a tone, a page address and a
// prompt. The constructor restores the generator's saved choices, and later edits are written back
// to it. generate() checks the input, awaits the generator, and then either stores the result and
// accepts or shows an error. render() derives the enabled, busy and error looks from m_busy and
// m_error, so these are set before it is called. m_client stands for the running request, which
// ends when done() deletes it. ask() wraps the whole dialog into one awaitable call.
QLabel *heading(const QString &text)
{
    QLabel *label = Parts::text(text, QFont::Bold, -1, false);
    Parts::setTextColor(label, AppTheme::color(AppColors::hint));
    return label;
}

CustomAlertDialog::Inputs frame()
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(Glyph::sparkle, AppTheme::onHeaderColor(), 24);
    inputs.title = I18n::tr(QStringLiteral("Genera Newsletter con AI"));
    inputs.subtitle = I18n::tr(QStringLiteral("Crea layout, testi e grafica ottimizzati con AI • Costo: 4 token"));
    inputs.maxWidth = 600;
    return inputs;
}

}

// m_selectedTone starts as the first known tone, so tones() must not be empty; the saved tone
// replaces it further down. render() comes last because it needs the fields, the error box and
// both buttons.
AiGenerateNewsletterDialog::AiGenerateNewsletterDialog(AiNewsletterGenerator &generator, QWidget *parent)
    : CustomAlertDialog(frame(), parent)
    , m_generator(generator)
    , m_selectedTone(AiNewsletterGenerator::tones().first())
{
    setObjectName(QStringLiteral("aiGenerateNewsletterDialog"));
    auto *body = setContent(new QWidget);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const QColor accent = AppTheme::color(AppColors::accent);
    QFrame *note = Parts::box(QStringLiteral("aiNewsletterNote"), Parts::tint(accent, 0x14), Parts::tint(accent, 0x4D));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 10, 12, 10);
    noteRow->setSpacing(10);
    noteRow->addWidget(Parts::glyph(Glyph::lightbulb, accent, 20), 0, Qt::AlignTop);
    noteRow->addWidget(Parts::text(I18n::tr(QStringLiteral(
                           "Descrivi cosa vuoi promuovere o comunicare. Puoi anche indicare un link da cui prendere "
                           "spunto per testi, colori e immagini."))),
                       1);
    column->addWidget(note);
    column->addSpacing(10);

    column->addWidget(heading(I18n::tr(QStringLiteral("TONO DELLA COMUNICAZIONE"))));
    m_toneBox = new QComboBox;
    m_toneBox->setObjectName(QStringLiteral("aiToneBox"));
    m_toneBox->setMinimumHeight(40);
    // An entry shows the translated tone and carries the original as data, so what is saved and
    // sent to the generator does not depend on the interface language. Entries follow the order of
    // tones(), whose indexes select them below.
    for (const QString &tone : AiNewsletterGenerator::tones())
        m_toneBox->addItem(I18n::tr(tone), tone);
    column->addWidget(m_toneBox);
    column->addSpacing(10);

    column->addWidget(heading(I18n::tr(QStringLiteral("PRENDI SPUNTO DA..."))));
    m_urlField = new QLineEdit;
    m_urlField->setObjectName(QStringLiteral("aiUrlField"));
    m_urlField->setMinimumHeight(40);
    m_urlField->setPlaceholderText(
        I18n::tr(QStringLiteral("Es: https://www.tuonegozio.it/prodotti/scarpe-running (opzionale)")));
    m_urlField->addAction(AppIcons::icon(Glyph::globe, AppTheme::color(AppColors::hint), 16), QLineEdit::LeadingPosition);
    column->addWidget(m_urlField);
    column->addSpacing(10);

    column->addWidget(heading(I18n::tr(QStringLiteral("COSA VUOI COMUNICARE? (PROMPT)"))));
    m_promptField = new QPlainTextEdit;
    m_promptField->setObjectName(QStringLiteral("aiPromptField"));
    m_promptField->setPlaceholderText(I18n::tr(QStringLiteral(
        "Es: Crea una newsletter per il lancio del nostro nuovo corso online di marketing digitale. Offri uno sconto "
        "del 20% con scadenza questa domenica e inserisci un pulsante per iscriversi subito.")));
    // Room for five lines of the field's own font plus 18 pixels: a line spacing of 16 gives 5 *
    // 16 + 18 = 98.
    const int line = m_promptField->fontMetrics().lineSpacing();
    m_promptField->setFixedHeight(5 * line + 18);
    column->addWidget(m_promptField);

    const QColor danger = AppTheme::color(AppColors::danger);
    m_errorBox = Parts::box(QStringLiteral("aiNewsletterError"), Parts::tint(danger, 0x1F), Parts::tint(danger, 0x66), 1, 8);
    auto *errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->setSpacing(10);
    errorRow->addWidget(Parts::glyph(Glyph::errorCircle, danger, 20), 0, Qt::AlignTop);
    // Empty until render() puts an error in; without one, render() hides the whole box.
    m_errorLabel = Parts::text(QString());
    m_errorLabel->setObjectName(QStringLiteral("aiNewsletterErrorText"));
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Parts::setTextColor(m_errorLabel, danger);
    errorRow->addWidget(m_errorLabel, 1);
    column->addSpacing(8);
    column->addWidget(m_errorBox);

    m_cancel = addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
    m_generate = addAction(AppButtons::accent(QString()));
    m_generate->setObjectName(QStringLiteral("aiGenerateButton"));
    m_generate->setMinimumWidth(190);
    m_generateSpinner = Parts::buttonSpinner(m_generate, AppTheme::color(AppColors::disabledFilledText));
    connect(m_generate, &QPushButton::clicked, this, [this] { runUserAction(generate()); });

    // The saved choices; then every change is written at once.
    const AiNewsletterChoices saved = m_generator.savedChoices();
    m_selectedTone = saved.tone;
    // indexOf() gives -1 for a tone that is not in the list, which leaves the box without a
    // selection while m_selectedTone keeps the saved value.
    m_toneBox->setCurrentIndex(AiNewsletterGenerator::tones().indexOf(saved.tone));
    if (!saved.url.isEmpty())
        m_urlField->setText(saved.url);
    if (!saved.prompt.isEmpty())
        m_promptField->setPlainText(saved.prompt);
    connect(m_toneBox, &QComboBox::activated, this, [this](int index) {
        m_selectedTone = m_toneBox->itemData(index).toString();
        m_generator.saveTone(m_selectedTone);
    });
    // textChanged also fires for setText() and setPlainText(), so connecting it before the fields
    // are filled would write the restored values straight back.
    connect(m_urlField, &QLineEdit::textChanged, this, [this](const QString &text) { m_generator.saveUrl(text); });
    connect(m_promptField, &QPlainTextEdit::textChanged, this,
            [this] { m_generator.savePrompt(m_promptField->toPlainText()); });
    render();
}

// Gives the result of an accepted dialog, or nullopt when it was cancelled or is gone. The handle
// is checked after the await, since the dialog can be destroyed in the meantime. `generator` has
// to stay valid until the call ends.
QCoro::Task<std::optional<AiNewsletterResult>> AiGenerateNewsletterDialog::ask(AiNewsletterGenerator &generator,
                                                                                QWidget *parent)
{
    DialogHandle dialog(new AiGenerateNewsletterDialog(generator, parent ? parent->window() : nullptr));
    if (co_await dialog->run() != QDialog::Accepted || !dialog.get())
        co_return std::nullopt;
    co_return dialog->result();
}

// QDialog's accept() and reject() both end in done(), so the request is dropped however the form
// closes. Clearing the pointer keeps a second call from deleting the same object again.
void AiGenerateNewsletterDialog::done(int result)
{
    delete m_client; // cuts a running request off
    m_client = nullptr;
    CustomAlertDialog::done(result);
}

QCoro::Task<> AiGenerateNewsletterDialog::generate()
{
    // Keeps a second request from starting beside the first. The button is disabled meanwhile too,
    // but this check does not depend on it.
    if (m_busy)
        co_return;
    const QString prompt = m_promptField->toPlainText().trimmed();
    const QString url = m_urlField->text().trimmed();
    // Either field is enough by itself. Both are trimmed first, so a prompt of blanks counts as
    // empty. This exit comes before anything is saved or m_busy is set, which leaves the form
    // ready for another try.
    if (prompt.isEmpty() && url.isEmpty()) {
        m_error = I18n::tr(
            QStringLiteral("Inserisci una descrizione o l'URL di una pagina web da cui prendere spunto."));
        render();
        co_return;
    }
    // Saves once more with the trimmed texts, as the edit handlers store them exactly as typed.
    m_generator.saveTone(m_selectedTone);
    m_generator.saveUrl(url);
    m_generator.savePrompt(prompt);
    m_busy = true;
    m_error.reset();
    render();

    // A failed attempt leaves its client behind while the dialog stays open, so it is replaced
    // here and each request gets an object of its own.
    delete m_client;
    m_client = new QObject(this);
    QPointer<AiGenerateNewsletterDialog> self(this);
    AiNewsletterGenerator &generator = m_generator;
    QPointer<const QObject> client(m_client); // named: see SpamScoreDialog::checkSpamScore
    AiNewsletterOutcome outcome = co_await generator.generate(prompt, url, m_selectedTone, std::move(client));
    // The dialog may have been destroyed or closed during the wait. The outcome is then dropped,
    // so a closed form is not accepted afterwards.
    if (!self || !self->isVisible())
        co_return;
    m_busy = false;
    // The result is stored before accept(), because ask() reads it once the dialog's run returns.
    if (outcome.result) {
        m_result = std::move(outcome.result);
        accept();
        co_return;
    }
    m_error = outcome.error;
    render();
}

void AiGenerateNewsletterDialog::render()
{
    m_toneBox->setEnabled(!m_busy);
    m_urlField->setEnabled(!m_busy);
    m_promptField->setEnabled(!m_busy);
    m_cancel->setEnabled(!m_busy);
    m_generate->setEnabled(!m_busy);
    m_generate->setText(m_busy ? I18n::tr(QStringLiteral("Generazione in corso..."))
                               : I18n::tr(QStringLiteral("Genera con AI")));
    Parts::setButtonBusy(m_generate, m_generateSpinner, m_busy,
                         AppIcons::icon(Glyph::sparkle, AppTheme::onHeaderColor(), 16));
    // isVisibleTo() tells whether the box would show along with the dialog, so it gives a useful
    // answer even before the dialog is on screen. It has to be read before setVisible() changes
    // it.
    const bool wasShown = m_errorBox->isVisibleTo(this);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
    // Refits the card when the error box appears or goes away, not when one message replaces
    // another. A retry that fails again does it twice: the reset of m_error hides the box, the new
    // error brings it back. The constructor's call skips this, as the dialog is not visible yet.
    if (isVisible() && wasShown != m_error.has_value())
        fitToContent();
}
