// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_cards.h"

#include "core/campaigns/campaign_status.h"
#include "core/constants/send_states.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/message_tool_parts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Builds the campaign card of the list and the pieces it shares with the group card: a title that
// can be edited in place, count badges, and the glyph and colour of a state. A card's constructor
// lays out empty widgets; CampaignCard::render() then fills them from a row and a look, and skips
// the work when neither changed. Title buttons, taps and the group menu alter no data here: they
// emit signals, and the displayed content changes through setName(), setEditing() and render().
QToolButton *glyphButton(Glyph glyph, QRgb color, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setIcon(AppIcons::icon(glyph, AppTheme::color(color), 18));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Gives a theme colour as stylesheet text with its opacity replaced. Alpha runs from 0 to 255, so
// 24 is about 9% and 128 about half.
QString tint(QRgb color, int alpha)
{
    QColor tinted = AppTheme::color(color);
    tinted.setAlpha(alpha);
    return AppTheme::css(tinted);
}

}

// The child widgets are created without a parent and get one when they are added to a layout.
// m_editor has to be declared before m_editorRow, since the layout is constructed on it.
CampaignTitle::CampaignTitle(QString key, bool large, bool isGroup, QWidget *parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_large(large)
    // A card's title keeps to one line and ends in an ellipsis when the card is narrower than
    // it; a panel's larger title wraps.
    , m_label(large ? new QLabel : new MessageToolParts::ElidedText(1))
    , m_pencil(glyphButton(Glyph::pencil, AppColors::quietGlyph,
                           isGroup ? I18n::tr(QStringLiteral("Modifica nome gruppo"))
                                   : I18n::tr(QStringLiteral("Modifica nome campagna"))))
    , m_editor(new QWidget)
    , m_editorRow(new QHBoxLayout(m_editor))
    , m_save(glyphButton(Glyph::check, AppColors::confirm, I18n::tr(QStringLiteral("Salva (Invio)"))))
    , m_cancel(glyphButton(Glyph::close, AppColors::danger, I18n::tr(QStringLiteral("Annulla (Esc)"))))
{
    // The parameter has been moved from by now, so the name must come from m_key.
    setObjectName(m_key);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_label->setTextFormat(Qt::PlainText);
    QFont font = m_label->font();
    font.setBold(true);
    font.setPixelSize(m_large ? 20 : 15);
    m_label->setFont(font);
    m_label->setWordWrap(m_large);
    // Ignored makes the layout disregard the width of the text, so a long name cannot force the
    // card wider; the stretch of 1 then hands the label the free space.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_label, 1);
    // Hidden explicitly, so that showing the title does not show the pencil too; enterEvent()
    // brings it up.
    m_pencil->setVisible(false);
    connect(m_pencil, &QToolButton::clicked, this, [this] { Q_EMIT editRequested(m_key); });
    row->addWidget(m_pencil);
    m_editorRow->setContentsMargins(0, 0, 0, 0);
    m_editorRow->addWidget(m_save);
    m_editorRow->addWidget(m_cancel);
    connect(m_save, &QToolButton::clicked, this, &CampaignTitle::saveRequested);
    connect(m_cancel, &QToolButton::clicked, this, &CampaignTitle::cancelRequested);
    m_editor->hide();
    row->addWidget(m_editor, 1);
}

// Compares with the name last set, so repeated renders with the same name cost nothing. The
// tooltip carries the full name, which keeps it readable when the label is elided.
void CampaignTitle::setName(const QString &shown)
{
    if (m_name == shown)
        return;
    m_name = shown;
    if (auto *elided = dynamic_cast<MessageToolParts::ElidedText *>(m_label))
        elided->setFullText(shown);
    else
        m_label->setText(shown);
    m_label->setToolTip(shown);
}

// Swaps between label and editor. Passing null hides the editor row but leaves the field inside
// it, so another title may take the field before or after this one lets go. A repeated call with
// the same field returns early and does not disturb the typing.
void CampaignTitle::setEditing(QLineEdit *field)
{
    if (field == m_field)
        return;
    m_field = field;
    m_label->setVisible(!field);
    // Hidden in both directions: after editing ends, the pencil waits for the next enterEvent().
    m_pencil->setVisible(false);
    m_editor->setVisible(field);
    if (field) {
        // Qt hides a widget when its parent changes, hence the show() below. Index 0 puts the
        // field ahead of the save and cancel buttons.
        field->setParent(m_editor);
        m_editorRow->insertWidget(0, field, 1);
        field->show();
    }
}

void CampaignTitle::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_pencil->setVisible(!m_field);
}

// Qt sends no leave event to a parent when the pointer moves onto one of its children, so the
// pencil stays up while the pointer travels to it.
void CampaignTitle::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_pencil->setVisible(false);
}

// Clicks on the editor stay there: they must not select the card beneath.
void CampaignTitle::mousePressEvent(QMouseEvent *event)
{
    // The base handler ignores the press, which lets it travel up to the card or group header that
    // holds this title.
    if (m_field)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

QLabel *campaignTextLabel(const QString &text, bool wrap)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QFrame *campaignBadge(QRgb color, int count, Glyph glyph, const QString &tooltip)
{
    auto *badge = new QFrame;
    badge->setObjectName(QStringLiteral("countBadge"));
    badge->setToolTip(tooltip);
    // The rule is tied to the object name because QLabel is a QFrame as well: a plain QFrame
    // selector would also draw the border around the icon and the number.
    badge->setStyleSheet(QStringLiteral("#countBadge { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(tint(color, 24), tint(color, 90)));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(glyph, AppTheme::color(color), 14));
    row->addWidget(icon);
    auto *number = new QLabel(QString::number(count));
    number->setObjectName(QStringLiteral("badgeCount"));
    QFont font = number->font();
    font.setBold(true);
    number->setFont(font);
    number->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(color))));
    row->addWidget(number);
    return badge;
}

// States are matched exactly, and an unknown or empty one ends at the clock. The chain mirrors
// campaignStateColor(), so a new state needs a branch in both or its glyph and colour will
// disagree.
Glyph campaignStateGlyph(const QString &state)
{
    if (state == CampaignState::inAttesa)
        return Glyph::schedule;
    if (state == CampaignState::inCorso)
        return Glyph::play;
    if (state == CampaignState::completato)
        return Glyph::checkCircle;
    if (state == CampaignState::pausa || state == CampaignState::sospeso)
        return Glyph::pause;
    if (state == CampaignState::annullato)
        return Glyph::cancelCircle;
    return Glyph::clock;
}

// Paused and suspended share one colour, as they share one glyph; an unmatched state gets the idle
// colour.
QRgb campaignStateColor(const QString &state)
{
    if (state == CampaignState::inAttesa)
        return AppColors::campaignWaiting;
    if (state == CampaignState::inCorso)
        return AppColors::campaignRunning;
    if (state == CampaignState::completato)
        return AppColors::campaignDone;
    if (state == CampaignState::pausa || state == CampaignState::sospeso)
        return AppColors::campaignHeld;
    if (state == CampaignState::annullato)
        return AppColors::campaignCancelled;
    return AppColors::campaignIdle;
}

// Lays out the fixed skeleton; name, figures, dates and frame stay blank until the first render().
// The title's key is prefixed, so campaign 42 has the key "list_42" and cannot clash with group
// 42, whose key is "group_42".
CampaignCard::CampaignCard(qint64 id, bool inGroup, QWidget *parent)
    : QFrame(parent)
    , m_id(id)
    , m_inGroup(inGroup)
    , m_check(new QLabel)
    , m_title(new CampaignTitle(QStringLiteral("list_%1").arg(id), false, false))
    , m_sender(new QLabel)
    , m_subject(new QLabel)
    , m_dates(new QLabel)
    , m_badgeRow(new QWidget)
    , m_badgeLayout(new QHBoxLayout(m_badgeRow))
    , m_status(new QLabel)
    , m_column(new QVBoxLayout(this))
    , m_bottom(new QHBoxLayout)
{
    // render() uses this name as its stylesheet selector, so it must be set before then and stay
    // unique among nested cards.
    setObjectName(QStringLiteral("campaignCard_%1").arg(id));
    setCursor(Qt::PointingHandCursor);
    m_column->setContentsMargins(14, 10, 14, 10);
    m_column->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    m_check->setPixmap(AppIcons::pixmap(Glyph::checkCircle, AppTheme::accentColor(), 16));
    titleRow->addWidget(m_check);
    titleRow->addWidget(m_title, 1);
    m_sender->setTextFormat(Qt::PlainText);
    titleRow->addWidget(m_sender);
    m_column->addLayout(titleRow);
    for (QLabel *line : {m_subject, m_dates}) {
        line->setTextFormat(Qt::PlainText);
        // As with the title, a long subject must not dictate the width of the card.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    m_dates->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    m_column->addWidget(m_subject);
    m_column->addWidget(m_dates);
    m_badgeLayout->setContentsMargins(0, 0, 0, 0);
    m_badgeLayout->setSpacing(6);
    m_bottom->addWidget(m_badgeRow);
    m_bottom->addStretch(1);
    m_bottom->addWidget(m_status);
    // Outside a group there is nothing to leave, so m_menu stays null.
    if (m_inGroup) {
        m_menu = glyphButton(Glyph::more, AppColors::quietGlyph, I18n::tr(QStringLiteral("Opzioni")));
        m_menu->setPopupMode(QToolButton::InstantPopup);
        // Removes the small arrow Qt draws on a button that has a menu, leaving the glyph alone.
        m_menu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
        auto *menu = new QMenu(m_menu);
        QAction *remove = menu->addAction(AppIcons::icon(Glyph::personRemove, AppTheme::color(AppColors::campaignRunning), 18),
                                          I18n::tr(QStringLiteral("Rimuovi da questo gruppo")));
        remove->setObjectName(QStringLiteral("remove"));
        connect(remove, &QAction::triggered, this, [this] { Q_EMIT removeFromGroupRequested(m_id); });
        m_menu->setMenu(menu);
        m_bottom->addWidget(m_menu);
    }
    m_column->addLayout(m_bottom);
}

// Collects the badges in layout order: sent, opens, clicks, failed. The pointers last until the
// next render() that finds a change, because it deletes and rebuilds them.
QList<QFrame *> CampaignCard::badges() const
{
    QList<QFrame *> shown;
    for (int i = 0; i < m_badgeLayout->count(); ++i)
        if (auto *badge = qobject_cast<QFrame *>(m_badgeLayout->itemAt(i)->widget()))
            shown << badge;
    return shown;
}

void CampaignCard::render(const CampaignRow &row, const Look &look)
{
    // Both optionals are empty at first and an empty optional never equals a value, so the first
    // call goes through. A change in either the row or the look repaints the whole card.
    if (m_row == row && m_look == look)
        return;
    m_row = row;
    m_look = look;
    m_check->setVisible(look.multiSelected);
    m_title->setName(row.nomeCampagna.isEmpty() ? I18n::tr(QStringLiteral("Campagna Senza Nome")) : row.nomeCampagna);
    const QString email = row.emailMittente.value_or(QString());
    m_sender->setVisible(!email.isEmpty());
    // The address is cut to 200 pixels, not counting the "@ " prefix; the tooltip keeps it whole,
    // as "Name <address>" when a sender name is present.
    m_sender->setText(QStringLiteral("@ ") + QFontMetrics(m_sender->font()).elidedText(email, Qt::ElideRight, 200));
    const QString name = row.nomeMittente.value_or(QString());
    m_sender->setToolTip(name.isEmpty() ? email : name + QStringLiteral(" <") + email + QLatin1Char('>'));
    m_subject->setText(I18n::tr(QStringLiteral("Oggetto: {subject}"), {{QStringLiteral("subject"), row.oggetto}}));
    // A waiting campaign shows its scheduled date; the others show start and end.
    m_dates->setText(row.stato == CampaignState::inAttesa
                         ? I18n::tr(QStringLiteral("Programmata per il {date}"),
                                    {{QStringLiteral("date"), CampaignStatus::scheduledText(row.dataProgrammata)}})
                         : I18n::tr(QStringLiteral("Inizio: {start} | Fine: {end}"),
                                    {{QStringLiteral("start"), CampaignStatus::formatDate(row.dataInizio)},
                                     {QStringLiteral("end"), CampaignStatus::formatDate(row.dataFine)}}));

    // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
    // both are deleted. Without this the old badges would pile up beside the new ones.
    while (QLayoutItem *item = m_badgeLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString sent = QString::number(row.inviati);
    // Opens and clicks may be absent from the row; they are then shown as 0.
    const QString opens = QString::number(row.letture.value_or(0));
    const QString clicks = QString::number(row.click.value_or(0));
    const QString failed = QString::number(row.falliti);
    m_badgeLayout->addWidget(campaignBadge(AppColors::campaignDone, row.inviati, Glyph::check,
                                           I18n::tr(QStringLiteral("Inviate: {count}"), {{QStringLiteral("count"), sent}})));
    m_badgeLayout->addWidget(campaignBadge(AppColors::campaignOpens, row.letture.value_or(0), Glyph::eye,
                                           I18n::tr(QStringLiteral("Letture: {count}"), {{QStringLiteral("count"), opens}})));
    m_badgeLayout->addWidget(campaignBadge(AppColors::campaignClicks, row.click.value_or(0), Glyph::cursorClick,
                                           I18n::tr(QStringLiteral("Click: {count}"), {{QStringLiteral("count"), clicks}})));
    m_badgeLayout->addWidget(campaignBadge(row.falliti > 0 ? AppColors::danger : AppColors::campaignIdle, row.falliti,
                                           Glyph::close,
                                           I18n::tr(QStringLiteral("Fallite: {count}"), {{QStringLiteral("count"), failed}})));
    m_status->setPixmap(AppIcons::pixmap(campaignStateGlyph(row.stato), AppTheme::color(campaignStateColor(row.stato)), 20));
    m_status->setToolTip(CampaignStatus::tooltip(row.stato, row.dataProgrammata));

    // Multi-selection wins over an open panel. The idle state keeps a transparent 1px border
    // instead of none, so the content does not shift when the panel opens.
    const QString border = look.multiSelected ? QStringLiteral("2px solid %1").arg(AppTheme::css(AppTheme::accentColor()))
                         : look.panelOpen     ? QStringLiteral("1px solid %1").arg(tint(AppColors::accent, 128))
                                              : QStringLiteral("1px solid transparent");
    const QString fill = look.multiSelected ? tint(AppColors::accent, 36)
                       : look.panelOpen     ? tint(AppColors::accent, 16)
                                            : AppTheme::css(AppTheme::cardBackgroundColor(this));
    setStyleSheet(QStringLiteral("#%1 { border: %2; border-radius: 12px; background: %3; }").arg(objectName(), border, fill));
}

void CampaignCard::mousePressEvent(QMouseEvent *event)
{
    // Other buttons end here without reaching the base handler, so the event stays accepted and
    // does not travel on to the parent.
    if (event->button() != Qt::LeftButton)
        return;
    // Qt reports Cmd as ControlModifier on macOS and the physical Ctrl key as MetaModifier, so
    // testing both accepts either key there.
    Q_EMIT tapped(m_id, event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}
