// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_details_panel.h"

#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/flow_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

// Shows one contact in a side panel: a fixed header with a close button above a scrolling body
// with identity, details, tags and interaction history. The header is built once, while render()
// empties and refills the body from the stored contact whenever the contact or the theme changes.
// The history is read separately by loadHistory(), after a spinner has been put up, and kept so
// that later renders can show it without another read. renderHistory() draws whichever state
// holds: loading, empty or a list of entries. The body must exist before the history is loaded,
// because the history's layout lives inside it.
QString orDash(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("-");
}

// The colour is taken by value, so the caller's own copy keeps its opacity.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Missing and empty names both give an empty string, so the two results can be joined without
// checks: "anna" and "bini" give "AB", "anna" alone gives "A".
QString firstUpper(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text->left(1).toUpper() : QString();
}

// Plain text format matters because contact data passes through here: with QLabel's automatic
// detection, a value containing tags would be rendered as markup. The label has no parent until a
// layout adopts it.
QLabel *plain(const QString &text, const QString &style = QString())
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// One line cut with an ellipsis when the room is short; text() stays the whole text.
class ElidingLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // A normal label asks for the width of its whole text. A minimum of one pixel lets the layout
    // squeeze it, while the height still comes from the font.
    QSize minimumSizeHint() const override { return {1, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        const QRect room = contentsRect();
        // The cut is worked out at each paint from the current width, so a resize needs no extra
        // handling.
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

QLabel *eliding(const QString &text, const QString &style)
{
    auto *label = new ElidingLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    // The ignored policy makes the layout disregard the text's natural width and give the label
    // whatever room is left, so a long title cannot push the badges out.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QLabel *sectionTitle(const QString &text)
{
    return plain(text, QStringLiteral("color: %1; font-weight: 700; font-size: 11px; margin-top: 12px;")
                           .arg(AppTheme::color(AppColors::mutedText).name()));
}

// A round badge with a glyph and a tooltip: the read and click marks of a history entry.
QLabel *badge(AppIcons::Glyph glyph, bool active, QRgb activeColour, const QString &tooltip, const QWidget *context)
{
    const bool dark = AppTheme::isDark(context);
    const QColor colour = active ? AppTheme::color(activeColour) : AppTheme::color(AppColors::inactiveBadge, context);
    // The active tint is stronger on a dark theme, 0.2 against 0.12. Inactive badges take a
    // neutral fill instead of a faded version of their own colour.
    const QColor fill = active ? withAlpha(colour, dark ? 0.2 : 0.12) : AppTheme::color(AppColors::neutralTint, context);
    auto *label = new QLabel;
    label->setFixedSize(30, 30);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(AppIcons::pixmap(glyph, colour, 16));
    label->setToolTip(tooltip);
    // A radius of 15 is half the fixed side of 30, which turns the square label into a circle.
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: 15px;").arg(AppTheme::css(fill)));
    return label;
}

QLabel *chip(const QString &text, QRgb colour)
{
    return plain(text, QStringLiteral("background: %1; color: white; border-radius: 12px; padding: 4px 10px; font-size: 12px;")
                           .arg(AppTheme::color(colour).name()));
}

// The panel's own rows hold no control that could be running a signal while they go.
void clear(QLayout *layout)
{
    // Each item is detached before its widget is deleted, and a stretch simply has no widget. Only
    // direct widgets are removed: a bare nested layout would leave its own widgets behind, which
    // is why every row is wrapped in a QWidget.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

class Avatar : public QWidget
{
public:
    explicit Avatar(QString initials)
        : m_initials(std::move(initials))
    {
        // The fixed square makes the ellipse drawn in rect() a circle.
        setFixedSize(72, 72);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(AppTheme::accentColor(), 0.1));
        painter.drawEllipse(rect());
        QFont bold = font();
        bold.setBold(true);
        // A pixel size keeps the initials in proportion to the fixed circle, whatever the
        // application's font size.
        bold.setPixelSize(26);
        painter.setFont(bold);
        painter.setPen(AppTheme::accentColor());
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

}

// The store is kept by reference and must outlive the panel. render() has to run before
// loadHistory(), since it creates the layout in which the spinner appears.
ContactDetailsPanel::ContactDetailsPanel(ContactHistoryStore &history, ContactModel contact, std::function<void()> onClose,
                                         QWidget *parent)
    : QFrame(parent)
    , m_store(history)
    , m_contact(std::move(contact))
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("contactDetailsPanel"));
    setFixedWidth(380);
    auto *outer = new QVBoxLayout(this);
    // The one-pixel left margin leaves free the strip where paintEvent() draws the border; without
    // it the child widgets could cover the line.
    outer->setContentsMargins(1, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 8, 12);
    headerRow->addWidget(plain(I18n::tr(QStringLiteral("Dettagli Contatto")), QStringLiteral("font-weight: 700; font-size: 16px;")));
    headerRow->addStretch();
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeDetailsButton"));
    close->setAutoRaise(true);
    close->setIcon(AppIcons::icon(AppIcons::Glyph::close, AppTheme::color(AppColors::glyph, this), 20));
    close->setToolTip(I18n::tr(QStringLiteral("Chiudi")));
    // The panel does not close itself: it only calls the callback, and an empty one makes the
    // button do nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    headerRow->addWidget(close);
    outer->addWidget(header);
    auto *divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFrameShape(QFrame::HLine);
    outer->addWidget(divider);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With no horizontal scrolling, the content has to fit the panel's width, so long texts must
    // wrap or be elided.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    // This layout lasts as long as the panel; render() replaces only what is in it.
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(20, 20, 20, 20);
    m_body->setSpacing(8);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    render();
    loadHistory();
}

void ContactDetailsPanel::setContact(const ContactModel &contact)
{
    // The ids are compared before the assignment, because afterwards they would always match. For
    // the same contact, the details are redrawn and the history already held is shown again
    // without a read.
    const bool otherContact = contact.id != m_contact.id;
    m_contact = contact;
    render();
    if (otherContact)
        loadHistory();
}

void ContactDetailsPanel::loadHistory()
{
    m_isLoading = true;
    renderHistory();
    // Each load takes a new number, and the callback keeps the one it started with. If contact A
    // starts load 1 and contact B starts load 2 before the timer fires, the first callback finds 1
    // against 2 and leaves, so only B is read.
    const int generation = ++m_generation;
    // The spinner is painted before the read runs.
    QTimer::singleShot(0, this, [this, generation, email = m_contact.email] {
        if (generation != m_generation)
            return;
        try {
            m_history = m_store.historyFor(email);
        } catch (...) {
            // A failed read ends in the log and goes no further: the lines after it still run, so
            // the spinner goes away and the signal is sent.
            Log::dev(QStringLiteral("Contact history: ") + AsyncError::from(std::current_exception()).message);
        }
        // The flag must be cleared before renderHistory(), which would otherwise draw the spinner
        // again. The signal comes last, when the rows are already in place.
        m_isLoading = false;
        renderHistory();
        Q_EMIT historyShown();
    });
}

void ContactDetailsPanel::render()
{
    // Clearing the body also deletes the history box and its layout, so both pointers are reset at
    // once and never point to deleted objects while the new body is built.
    clear(m_body);
    m_historyBox = nullptr;
    m_historyLayout = nullptr;
    const ContactModel &c = m_contact;
    m_body->addWidget(new Avatar(firstUpper(c.nome) + firstUpper(c.cognome)), 0, Qt::AlignHCenter);
    // Trimming removes the joining space when one part is missing: no first name and "Bini" gives
    // " Bini", then "Bini". With neither, the label stays empty.
    const QString fullName = (c.nome.value_or(QString()) + QLatin1Char(' ') + c.cognome.value_or(QString())).trimmed();
    auto *name = plain(fullName, QStringLiteral("font-weight: 700; font-size: 18px;"));
    name->setObjectName(QStringLiteral("detailsName"));
    name->setAlignment(Qt::AlignHCenter);
    m_body->addWidget(name);
    auto *email = plain(c.email, QStringLiteral("color: %1;").arg(AppTheme::color(AppColors::mutedText).name()));
    email->setObjectName(QStringLiteral("detailsEmail"));
    email->setAlignment(Qt::AlignHCenter);
    m_body->addWidget(email);

    m_body->addWidget(sectionTitle(I18n::tr(QStringLiteral("INFORMAZIONI GENERALI"))));
    const QString yes = I18n::tr(QStringLiteral("SI"));
    const QString no = I18n::tr(QStringLiteral("NO"));
    // Only an absent value becomes a dash; a value stored as an empty string is shown empty. The
    // list order is the order on screen.
    const QList<std::pair<QString, QString>> rows{
        {I18n::tr(QStringLiteral("Azienda")), orDash(c.ragioneSociale)},
        {I18n::tr(QStringLiteral("Telefono")), orDash(c.telefono)},
        {I18n::tr(QStringLiteral("Nazione")), orDash(c.nazione)},
        {I18n::tr(QStringLiteral("Data Consenso")), orDash(c.dataConsenso)},
        {I18n::tr(QStringLiteral("Stato Opt-In")),
         c.optIn ? I18n::tr(QStringLiteral("ISCRITTO")) : I18n::tr(QStringLiteral("DISISCRITTO"))},
        {I18n::tr(QStringLiteral("Consenso GDPR")), c.consensoGdpr ? yes : no},
        {I18n::tr(QStringLiteral("Consenso Tracking")), c.consensoTracking ? yes : no},
    };
    for (const auto &[label, value] : rows) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(plain(label, QStringLiteral("color: %1;").arg(AppTheme::color(AppColors::mutedText).name())));
        line->addStretch();
        auto *shown = plain(value, QStringLiteral("font-weight: 600;"));
        // The object name contains the translated label, so it changes with the interface
        // language.
        shown->setObjectName(QStringLiteral("info_") + label);
        line->addWidget(shown);
        m_body->addWidget(row);
    }

    m_body->addWidget(sectionTitle(I18n::tr(QStringLiteral("TAG ASSOCIATI"))));
    auto *tags = new QWidget;
    auto *flow = new FlowLayout(tags, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(chip(I18n::tr(QStringLiteral("Newsletter")), AppColors::accent));
    flow->addWidget(chip(I18n::tr(QStringLiteral("Clienti")), AppColors::tagGreen));
    // Tags are not stored yet: the chip is there and does nothing.
    auto *addTag = new QPushButton(AppIcons::icon(AppIcons::Glyph::plus, AppTheme::color(AppColors::glyph, this), 14),
                                   I18n::tr(QStringLiteral("Aggiungi Tag")));
    addTag->setObjectName(QStringLiteral("addTagChip"));
    addTag->setProperty("variant", QStringLiteral("chip"));
    flow->addWidget(addTag);
    m_body->addWidget(tags);

    m_body->addWidget(sectionTitle(I18n::tr(QStringLiteral("CRONOLOGIA INTERAZIONI"))));
    // Giving the history its own box lets renderHistory() replace the entries without touching the
    // rest of the body.
    m_historyBox = new QWidget;
    m_historyBox->setObjectName(QStringLiteral("historyBox"));
    m_historyLayout = new QVBoxLayout(m_historyBox);
    m_historyLayout->setContentsMargins(0, 0, 0, 0);
    m_historyLayout->setSpacing(6);
    m_body->addWidget(m_historyBox);
    // The stretch takes the spare height, which keeps the sections together at the top when the
    // history is short.
    m_body->addStretch();
    // The new box starts empty, so it is filled from the state already held; a theme change thus
    // brings the entries back without asking the store.
    renderHistory();
}

void ContactDetailsPanel::renderHistory()
{
    // Without a history box there is nothing to fill; the state stays in the members, and the next
    // render() draws it.
    if (!m_historyLayout)
        return;
    clear(m_historyLayout);
    // Loading is tested before emptiness, so the text saying that there are no interactions does
    // not appear while the read is still pending.
    if (m_isLoading) {
        m_historyLayout->addWidget(new BusySpinner, 0, Qt::AlignHCenter);
        return;
    }
    if (m_history.isEmpty()) {
        auto *none = plain(I18n::tr(QStringLiteral("Nessuna interazione registrata per questo contatto.")),
                           QStringLiteral("font-style: italic; color: %1;").arg(AppTheme::color(AppColors::mutedText).name()));
        none->setObjectName(QStringLiteral("noHistory"));
        none->setWordWrap(true);
        m_historyLayout->addWidget(none);
        return;
    }
    // The const view keeps the loop from detaching the shared list and copying it.
    for (const ContactHistoryEntry &entry : std::as_const(m_history)) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("historyEntry"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        // A missing state becomes an empty string, which matches neither known value and so gets
        // the mail icon and the "other" status.
        const QString state = entry.stato.value_or(QString());
        auto *status = new QLabel;
        status->setObjectName(QStringLiteral("historyStatus"));
        if (state == QLatin1String("INVIATO")) {
            status->setPixmap(AppIcons::pixmap(AppIcons::Glyph::checkCircle, AppTheme::color(AppColors::confirm), 22));
            status->setProperty("status", QStringLiteral("sent"));
        } else if (state == QLatin1String("FALLITO")) {
            status->setPixmap(AppIcons::pixmap(AppIcons::Glyph::errorCircle, AppTheme::color(AppColors::danger), 22));
            status->setProperty("status", QStringLiteral("failed"));
        } else {
            status->setPixmap(AppIcons::pixmap(AppIcons::Glyph::mail, AppTheme::color(AppColors::mutedText), 22));
            status->setProperty("status", QStringLiteral("other"));
        }
        line->addWidget(status);
        auto *texts = new QWidget;
        auto *column = new QVBoxLayout(texts);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        // Only the two known states go through translation; an unknown one is shown as stored. A
        // missing state leaves the subtitle starting with " - " followed by the date.
        const QString stateText = state == QLatin1String("INVIATO") || state == QLatin1String("FALLITO") ? I18n::tr(state) : state;
        auto *title = eliding(entry.title(), QStringLiteral("font-weight: 700;"));
        title->setObjectName(QStringLiteral("historyTitle"));
        auto *subtitle = eliding(stateText + QStringLiteral(" - ") + entry.data.value_or(QString()),
                               QStringLiteral("font-size: 11px; color: %1;").arg(AppTheme::color(AppColors::mutedText).name()));
        subtitle->setObjectName(QStringLiteral("historySubtitle"));
        for (QLabel *label : {title, subtitle}) {
            // text() still holds the full string even when the painting cuts it, so the tooltip
            // can show what the ellipsis hides.
            label->setToolTip(label->text());
            column->addWidget(label);
        }
        // The stretch factor gives the texts all the width left between the status icon and the
        // two badges, which lines the badges up at the right edge of every row.
        line->addWidget(texts, 1);
        auto *read = badge(entry.read() ? AppIcons::Glyph::mailRead : AppIcons::Glyph::mailUnread, entry.read(),
                           AppColors::tagGreen,
                           entry.read() ? I18n::tr(QStringLiteral("Newsletter Letta")) : I18n::tr(QStringLiteral("Non ancora letta")), this);
        read->setObjectName(QStringLiteral("readBadge"));
        line->addWidget(read);
        auto *clicked = badge(AppIcons::Glyph::cursorClick, entry.clicked(), AppColors::accent,
                              entry.clicked() ? I18n::tr(QStringLiteral("Ha cliccato un link nella newsletter"))
                                              : I18n::tr(QStringLiteral("Nessun click registrato")),
                              this);
        clicked->setObjectName(QStringLiteral("clickBadge"));
        line->addWidget(clicked);
        m_historyLayout->addWidget(row);
    }
}

// The background goes first, then the one-pixel border on the left edge, and the frame's own
// painting last, so the fill cannot cover either of them.
void ContactDetailsPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::cardBackgroundColor(this));
    painter.fillRect(QRect(0, 0, 1, height()), AppTheme::borderColor(this));
    QFrame::paintEvent(event);
}

void ContactDetailsPanel::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // Colours are written into style sheets and pixmaps when the widgets are made, so they do not
    // follow a new palette by themselves; the body is rebuilt to pick them up.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        render();
}
