// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/email_journey_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Shows how far one email of a campaign got, as a timeline of four steps: sent, delivered, read
// and clicked. The constructor derives the texts, colours, dates and active states from the
// record, and stepRow then draws each step without looking at the record again. headerCard sums up
// the same flags in a single outcome tag beside the address. The content is worked out once at
// opening and is not refreshed while the dialog is shown.
CustomAlertDialog::Inputs frame()
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(Glyph::forkArrow, AppTheme::onHeaderColor(), 24);
    inputs.title = I18n::tr(QStringLiteral("Percorso Spedizione Email"));
    inputs.subtitle = I18n::tr(QStringLiteral("Tracciamento completo delle tappe del messaggio"));
    inputs.maxWidth = 580;
    // Only a look at what happened: nothing is lost when a click beside it closes it.
    inputs.closesOnOutsideClick = true;
    return inputs;
}

// Text, border and fill come from one colour; the fill has an alpha of 36 out of 255, about 14%,
// so the text stays legible on it. The object name identifies the label in the widget tree.
QLabel *tag(const QString &text, const QColor &color, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    QColor fill = color;
    fill.setAlpha(36);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 8px;"
                                        " padding: 1px 8px; font-weight: 700; font-size: 8pt;")
                             .arg(AppTheme::css(color), AppTheme::css(fill)));
    return label;
}

// Takes the first date present, then the second, then the fallback text. Presence alone decides: a
// first date that is set but empty is still the one formatted, and the second is not tried.
QString shownDate(const std::optional<QString> &first, const std::optional<QString> &second, const QString &fallback)
{
    if (first)
        return RecipientLogDates::formatDateTime(first);
    if (second)
        return RecipientLogDates::formatDateTime(second);
    return fallback;
}

}

// The record is used only while the widgets are being built, so the reference need not outlive the
// constructor.
EmailJourneyDialog::EmailJourneyDialog(const RecipientRecord &record, const QString &campaignName, QWidget *parent)
    : CustomAlertDialog(frame(), parent)
{
    setObjectName(QStringLiteral("emailJourneyDialog"));
    const bool failed = record.isFailed();
    const bool read = record.isContactRead();
    const bool clicked = record.isJourneyClicked();
    const QString errorText = record.errore.value_or(QString());

    // Filled by position: after the date come whether the step is active and whether the line down
    // to the next step is lit, then two optional texts set further below. For a message delivered
    // but not read, steps 1 and 2 are active, the line between them is lit, the one after step 2
    // is idle, and so is step 3.
    Step steps[4];
    // Active even after a failure, because the attempt did take place; glyph, colour and texts
    // change instead, and the date is passed on in both cases. An error text made only of spaces
    // counts as missing and gives the general sentence.
    steps[0] = {failed ? Glyph::errorCircle : Glyph::send, failed ? AppColors::journeyFailed : AppColors::journeySent,
                failed ? I18n::tr(QStringLiteral("1. Tentativo di Invio dal Client")) : I18n::tr(QStringLiteral("1. Inviata dal Client")),
                failed ? I18n::tr(QStringLiteral("FALLITO")) : I18n::tr(QStringLiteral("COMPLETATO")),
                !failed ? I18n::tr(QStringLiteral("Il software Corvane ha elaborato il messaggio, associato i tag personalizzati e trasmesso l'email con successo."))
                : !errorText.trimmed().isEmpty()
                    ? I18n::tr(QStringLiteral("Tentativo di invio fallito durante la trasmissione: {error}"), {{QStringLiteral("error"), errorText}})
                    : I18n::tr(QStringLiteral("Tentativo di invio fallito a causa di un errore durante la trasmissione dal client.")),
                RecipientLogDates::formatDateTime(record.data), true, !failed, {}, {}};
    // Delivery has no date of its own here and reuses the sending date. After a failure the date
    // is left empty, which makes stepRow omit it.
    steps[1] = {Glyph::server, AppColors::journeyDelivered, I18n::tr(QStringLiteral("2. Consegnata al Server SMTP")),
                failed ? I18n::tr(QStringLiteral("NON CONSEGNATO")) : I18n::tr(QStringLiteral("CONSEGNATO (250 OK)")),
                failed ? I18n::tr(QStringLiteral("Il messaggio non è stato recapitato al server SMTP a causa dell'errore riscontrato durante l'invio."))
                       : I18n::tr(QStringLiteral("Il server SMTP mittente ha accettato il messaggio con esito positivo (codice 250 OK / Consegnato con successo) e lo ha inoltrato al provider del destinatario.")),
                failed ? QString() : RecipientLogDates::formatDateTime(record.data), !failed, read, {}, {}};
    // No recorded opening does not prove that the message went unread, since the trace depends on
    // an image being loaded; the waiting text therefore names both possibilities. An opening
    // without any date shows "Apertura rilevata" in the date's place.
    steps[2] = {Glyph::mailRead, AppColors::journeyRead, I18n::tr(QStringLiteral("3. Letta dal Destinatario")),
                failed ? I18n::tr(QStringLiteral("NON DISPONIBILE")) : read ? I18n::tr(QStringLiteral("LETTA")) : I18n::tr(QStringLiteral("IN ATTESA DI LETTURA")),
                failed ? I18n::tr(QStringLiteral("Il messaggio non è stato recapitato, pertanto non è stato possibile tracciare alcuna lettura."))
                : read ? I18n::tr(QStringLiteral("Il destinatario ha aperto l'email nel proprio client di posta o webmail, attivando il pixel di tracciamento e la conferma di avvenuta lettura."))
                       : I18n::tr(QStringLiteral("L'email non è stata ancora aperta dal destinatario, oppure il client di posta ha bloccato il caricamento automatico delle immagini e del pixel di tracciamento.")),
                read ? shownDate(record.dataPrimaApertura, record.dataLettura, I18n::tr(QStringLiteral("Apertura rilevata"))) : QString(),
                read, clicked, {}, {}};
    // The line flag is false because no step follows. A click without any date shows "Click
    // registrato" in the date's place.
    steps[3] = {Glyph::cursorClick, AppColors::journeyClicked, I18n::tr(QStringLiteral("4. Cliccato sul Link")),
                clicked ? I18n::tr(QStringLiteral("LINK CLICCATO")) : I18n::tr(QStringLiteral("NESSUN CLICK")),
                failed ? I18n::tr(QStringLiteral("Nessuna interazione con i link è possibile per un messaggio non recapitato."))
                : clicked ? I18n::tr(QStringLiteral("Il destinatario ha interagito attivamente con la newsletter cliccando su uno o più collegamenti ipertestuali inseriti nel corpo del messaggio."))
                          : I18n::tr(QStringLiteral("Nessun collegamento presente nel messaggio è stato ancora cliccato dal destinatario.")),
                clicked ? shownDate(record.dataPrimoClick, record.dataClick, I18n::tr(QStringLiteral("Click registrato"))) : QString(),
                clicked, false, {}, {}};
    // A single opening is already told by the status, so the count appears from 2 on: 1 gives no
    // badge, 3 gives "3 aperture". Clicks follow the same rule.
    if (read && record.countAperture >= 2)
        steps[2].extraBadge = I18n::tr(QStringLiteral("{count} aperture"), {{QStringLiteral("count"), QString::number(record.countAperture)}});
    if (clicked && record.countClick >= 2)
        steps[3].extraBadge = I18n::tr(QStringLiteral("{count} click"), {{QStringLiteral("count"), QString::number(record.countClick)}});
    // Left empty unless there is a clicked address to show, and stepRow then leaves out the whole
    // line.
    if (clicked && record.primoUrlCliccato && !record.primoUrlCliccato->isEmpty())
        steps[3].extraDetail = *record.primoUrlCliccato;

    auto *body = setContent(new QWidget);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(headerCard(record, campaignName));
    auto *timeline = new QVBoxLayout;
    // No gap between the rows, so that a step's connecting line reaches the next badge; the
    // distance is made inside each row instead.
    timeline->setSpacing(0);
    // The last row is told so that it draws no line below itself.
    for (int i = 0; i < 4; ++i)
        timeline->addWidget(stepRow(i, steps[i], i == 3));
    column->addLayout(timeline);

    auto *close = addAction(AppButtons::neutral(I18n::tr(QStringLiteral("Chiudi"))));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Record and name are taken by value, so the coroutine owns them while the dialog is open. A null
// parent gives a dialog without an owner window. There is no result, as there is nothing to
// decide.
QCoro::Task<> EmailJourneyDialog::show(RecipientRecord record, QString campaignName, QWidget *parent)
{
    DialogHandle dialog(new EmailJourneyDialog(record, campaignName, parent ? parent->window() : nullptr));
    co_await dialog->run();
}

// Builds the card above the timeline: the address, then the person's name with the campaign, and
// at the right the outcome tag.
QWidget *EmailJourneyDialog::headerCard(const RecipientRecord &record, const QString &campaignName)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("journeyHeader"));
    // The selector limits the frame to the card itself. Without it the rule would pass down to the
    // labels inside, and each would get a border of its own.
    card->setStyleSheet(QStringLiteral("#journeyHeader { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(AppTheme::css(AppTheme::subHeaderColor(this)), AppTheme::css(AppTheme::borderColor(this))));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(Glyph::mail, AppTheme::accentColor(), 28));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A record without an address shows a dash.
    auto *email = new QLabel(record.email.value_or(QStringLiteral("-")));
    email->setObjectName(QStringLiteral("journeyEmail"));
    // Plain text keeps characters such as "<" in an address literal; by default a label may take
    // them for markup.
    email->setTextFormat(Qt::PlainText);
    email->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 11pt; background: transparent; border: none;"));
    texts->addWidget(email);
    const QString name = record.displayName();
    // Without a name the campaign stands alone, so no stray bullet precedes it.
    auto *who = new QLabel(name.isEmpty() ? campaignName : name + QStringLiteral(" • ") + campaignName);
    who->setObjectName(QStringLiteral("journeyWho"));
    who->setTextFormat(Qt::PlainText);
    who->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    texts->addWidget(who);
    row->addLayout(texts, 1);

    const bool failed = record.isFailed();
    // The first match wins: failure, then the furthest stage reached. A message both read and
    // clicked therefore shows "Link Cliccato".
    const QString text = failed                      ? I18n::tr(QStringLiteral("Invio Fallito"))
        : record.isJourneyClicked()                  ? I18n::tr(QStringLiteral("Link Cliccato"))
        : record.isContactRead()                     ? I18n::tr(QStringLiteral("Email Letta"))
                                                     : I18n::tr(QStringLiteral("Consegnato SMTP"));
    // Must test in the same order as the text above, or the tag would show one outcome in the
    // colour of another.
    const QRgb color = failed                        ? AppColors::journeyFailed
        : record.isJourneyClicked()                  ? AppColors::journeyClicked
        : record.isContactRead()                     ? AppColors::journeyRead
                                                     : AppColors::journeyDelivered;
    m_outcomeTag = tag(text, AppTheme::color(color), QStringLiteral("outcomeTag"));
    row->addWidget(m_outcomeTag, 0, Qt::AlignVCenter);
    return card;
}

// Lays out one step as a grid: the badge and the line in column 0; the title line, the description
// and the optional address in column 1. The index counts from 0 and picks the slot in the m_step
// arrays, while object names count from 1, so index 0 gives "stepStatus1".
QWidget *EmailJourneyDialog::stepRow(int index, const Step &step, bool last)
{
    const QColor idle = AppTheme::color(AppColors::journeyIdle);
    // An inactive step gives up its own colour for the idle one, in the badge as well as in the
    // status tag.
    const QColor color = step.active ? AppTheme::color(step.color) : idle;
    auto *row = new QWidget;
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);

    auto *badge = new QLabel;
    // A 34 pixel square with the 17 pixel radius set below draws as a circle.
    badge->setFixedSize(34, 34);
    badge->setAlignment(Qt::AlignCenter);
    QColor fill = color;
    fill.setAlpha(step.active ? 40 : 25);
    badge->setStyleSheet(QStringLiteral("background: %1; border: 2px solid %2; border-radius: 17px;").arg(AppTheme::css(fill), AppTheme::css(color)));
    badge->setPixmap(AppIcons::pixmap(step.glyph, color, 18));
    grid->addWidget(badge, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    if (!last) {
        auto *connector = new QFrame;
        connector->setFixedWidth(2);
        connector->setMinimumHeight(18);
        connector->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::css(step.connectorLit ? AppTheme::color(step.color) : idle)));
        // Spans rows 1 to 3, so the line grows with a description that wraps, and with the address
        // line when there is one.
        grid->addWidget(connector, 1, 0, 3, 1, Qt::AlignHCenter);
    }

    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto *title = new QLabel(step.title);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    titleLine->addWidget(title);
    m_stepStatus[index] = tag(step.status, color, QStringLiteral("stepStatus%1").arg(index + 1));
    titleLine->addWidget(m_stepStatus[index]);
    // Count badge, date and address get a widget only when there is something to show, so the
    // matching members are set only then.
    if (!step.extraBadge.isEmpty()) {
        m_stepExtra[index] = tag(step.extraBadge, AppTheme::color(step.color), QStringLiteral("stepExtra%1").arg(index + 1));
        titleLine->addWidget(m_stepExtra[index]);
    }
    titleLine->addStretch(1);
    // A lone dash counts as no date, just like an empty text.
    if (!step.date.isEmpty() && step.date != QLatin1String("-")) {
        m_stepDate[index] = new QLabel(step.date);
        m_stepDate[index]->setObjectName(QStringLiteral("stepDate%1").arg(index + 1));
        m_stepDate[index]->setStyleSheet(QStringLiteral("color: %1; font-size: 8.5pt;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
        titleLine->addWidget(m_stepDate[index]);
    }
    grid->addLayout(titleLine, 0, 1);

    m_stepDescription[index] = new QLabel(step.description);
    m_stepDescription[index]->setWordWrap(true);
    // The description may carry the error text of the failed send, which has to appear literally
    // and not as markup.
    m_stepDescription[index]->setTextFormat(Qt::PlainText);
    m_stepDescription[index]->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    grid->addWidget(m_stepDescription[index], 1, 1);
    if (!step.extraDetail.isEmpty()) {
        auto *detail = new QHBoxLayout;
        auto *link = new QLabel;
        link->setPixmap(AppIcons::pixmap(Glyph::openInNew, AppTheme::color(step.color), 14));
        detail->addWidget(link);
        m_clickedUrl = new QLabel;
        m_clickedUrl->setObjectName(QStringLiteral("clickedUrl"));
        m_clickedUrl->setTextFormat(Qt::PlainText);
        m_clickedUrl->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_clickedUrl->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(step.color))));
        // Measured after the fixed-width font is set, since the cut depends on that font's widths.
        // Beyond 420 pixels the end of the address gives way to an ellipsis, and the tooltip keeps
        // it whole.
        m_clickedUrl->setText(QFontMetrics(m_clickedUrl->font()).elidedText(step.extraDetail, Qt::ElideRight, 420));
        m_clickedUrl->setToolTip(step.extraDetail);
        detail->addWidget(m_clickedUrl, 1);
        grid->addLayout(detail, 2, 1);
    }
    // Row 3 holds nothing but the line's lower end; its 14 pixels separate this step from the
    // next, and the last step needs none.
    grid->setRowMinimumHeight(3, last ? 0 : 14);
    // The texts take the spare width, so the badge column stays narrow and the badges line up from
    // row to row.
    grid->setColumnStretch(1, 1);
    m_stepActive[index] = step.active;
    return row;
}
