// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/toolbar_widget.h"

#include "core/l10n/i18n.h"
#include "core/state/locale_notifier.h"
#include "core/state/navigation_notifier.h"
#include "ui/shell/shell_context.h"
#include "ui/theme/app_theme.h"
#include "ui/shell/language_selector.h"
#include "ui/shell/toolbar_user_avatar.h"
#include "ui/widgets/user_action.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

using AppIcons::Glyph;

namespace {

// Lays out and paints the top bar. Five of its buttons open a dialog through ShellDialogs and two
// switch the main view. The view buttons never mark themselves on a click: they change the
// navigation provider, and the listener set up at the end of the constructor calls
// renderNavigation, which reads the current view and marks the matching button. The buttons,
// dividers, language selector and avatar sit in an inner content widget, which resizeEvent sizes
// separately so that a narrow window clips it instead of squeezing it.
constexpr int glyphSize = 24;
// Passed to setPixelSize, so the unit is pixels, not points.
constexpr int labelPointSize = 13;

// Shared by sizeHint and paintEvent, so the width that is measured belongs to the font that is
// drawn.
QFont labelFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(labelPointSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

}

ToolbarButton::ToolbarButton(Glyph glyph, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    // The label lives in the base class; sizeHint and paintEvent read it back with text().
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on mouse enter and leave, which the underMouse() tint in paintEvent depends
    // on.
    setAttribute(Qt::WA_Hover);
    // Focus comes by Tab only, so a mouse click does not leave the focus frame on the button.
    setFocusPolicy(Qt::TabFocus);
}

void ToolbarButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize ToolbarButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont(font()));
    // Adds 24 px around the text, but never goes under 64: a 30 px label gives 64 (30 + 24 = 54 is
    // too small), an 80 px label gives 104.
    return {std::max(64, metrics.horizontalAdvance(text()) + 24), 58};
}

void ToolbarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppTheme::accentColor();
    QColor foreground = m_selected ? accent : AppTheme::color(AppColors::glyph, this);
    // Being disabled wins over being selected for the glyph and label colour; the selected tint
    // below is still painted.
    if (!isEnabled())
        foreground = AppTheme::disabledButtonForeground(this);
    // Alpha 28 of 255 is about 11 % for the selected button, 14 about half of that for hover or
    // press. Full transparency means no background, and the fill is then skipped.
    QColor fill = Qt::transparent;
    if (m_selected)
        fill = QColor(accent.red(), accent.green(), accent.blue(), 28);
    else if (isEnabled() && (underMouse() || isDown()))
        fill = QColor(accent.red(), accent.green(), accent.blue(), 14);
    if (fill.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        painter.fillPath(shape, fill);
    }
    const QPixmap glyph = AppIcons::pixmap(m_glyph, foreground, glyphSize, devicePixelRatioF());
    painter.drawPixmap(QPoint((width() - glyphSize) / 2, 8), glyph);
    painter.setFont(labelFont(font()));
    painter.setPen(foreground);
    // At the hinted height of 58 the label starts at 8 + 24 + 4 = 36 and gets the remaining 58 -
    // 24 - 12 = 22 px.
    painter.drawText(QRect(0, 8 + glyphSize + 4, width(), height() - glyphSize - 12), Qt::AlignHCenter | Qt::AlignTop,
                     text());
    if (hasFocus()) {
        painter.setPen(QPen(accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    }
}

ToolbarWidget::ToolbarWidget(ProviderScope &scope, ShellContext &context, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_content(new QWidget(this))
{
    setObjectName(QStringLiteral("toolbar"));
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(barHeight);
    // The bar may be narrower than its content: the content is cut off, not the window widened.
    setMinimumWidth(0);
    // Ignored makes a surrounding layout disregard the bar's width hint. m_content is in no layout
    // of the bar, so resizeEvent has to place it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_content->setObjectName(QStringLiteral("toolbarContent"));

    // Must exist before the first addButton or addDivider call, as both fetch it through
    // m_content->layout().
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(12, 0, 16, 1);
    row->setSpacing(4);

    // The order of the rows is the order on screen, and dividerAfter closes a group.
    const struct
    {
        ShellEntry entry;
        Glyph glyph;
        QString label;
        QString tooltip;
        bool dividerAfter;
    } entries[] = {
        {ShellEntry::senderAccounts, Glyph::mail, I18n::tr(QStringLiteral("Mittenti")),
         I18n::tr(QStringLiteral("Gestione Account Mittente (SMTP/API)")), false},
        {ShellEntry::bounceAccounts, Glyph::mailBounce, I18n::tr(QStringLiteral("Bounce")),
         I18n::tr(QStringLiteral("Gestione Account Bounce / Rimbalzi")), false},
        {ShellEntry::subscriptions, Glyph::peopleSwap, I18n::tr(QStringLiteral("Iscriz./Rimoz.")),
         I18n::tr(QStringLiteral("Iscrizioni e rimozioni automatiche")), true},
        {ShellEntry::importContacts, Glyph::arrowDownward, I18n::tr(QStringLiteral("Importa")),
         I18n::tr(QStringLiteral("Importazione contatti")), false},
        {ShellEntry::exportContacts, Glyph::arrowUpward, I18n::tr(QStringLiteral("Esporta")),
         I18n::tr(QStringLiteral("Esportazione contatti")), true},
    };
    for (const auto &e : entries) {
        ToolbarButton *button = addButton(e.glyph, e.label, e.tooltip);
        button->setObjectName(QStringLiteral("toolbarEntry%1").arg(int(e.entry)));
        m_entries.insert(e.entry, button);
        // An entry that cannot be used stays visible but disabled, with the reason on a second
        // line of its tooltip.
        if (const std::optional<QString> reason = context.dialogs.unavailableReason(e.entry)) {
            button->setEnabled(false);
            button->setToolTip(e.tooltip + QLatin1Char('\n') + *reason);
        }
        // The table is gone once the constructor returns, so the lambda takes a copy of the entry.
        // The dialogs are captured by reference and must outlive the button.
        ShellDialogs &dialogs = context.dialogs;
        const ShellEntry entry = e.entry;
        // The toolbar neither waits for the dialog nor does anything when it closes.
        connect(button, &QAbstractButton::clicked, this, [this, &dialogs, entry] { runUserAction(dialogs.open(entry, window())); });
        if (e.dividerAfter)
            addDivider();
    }
    m_campaigns = addButton(Glyph::history, I18n::tr(QStringLiteral("Storico")),
                            I18n::tr(QStringLiteral("Gestione storico campagne")));
    m_campaigns->setObjectName(QStringLiteral("campaignsButton"));
    connect(m_campaigns, &QAbstractButton::clicked, this, [this] { m_scope.read(navigationProvider).navigateTo(AppView::campaigns); });
    m_designer = addButton(Glyph::newsletter, I18n::tr(QStringLiteral("Editor")),
                           I18n::tr(QStringLiteral("Crea una nuova newsletter")));
    m_designer->setObjectName(QStringLiteral("designerButton"));
    connect(m_designer, &QAbstractButton::clicked, this,
            [this] { m_scope.read(navigationProvider).navigateTo(AppView::messageBuilder); });

    // Takes up the spare width, pushing the language selector and the avatar to the right end.
    row->addStretch(1);
    row->addWidget(new LanguageSelector(scope.read(localeProvider), m_content), 0, Qt::AlignVCenter);
    row->addSpacing(8);
    m_avatar = new ToolbarUserAvatar(scope, context, m_content);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    // Registered last because renderNavigation dereferences both view buttons without a null
    // check.
    scope.listen<NavigationNotifier>(navigationProvider, this, [this](NavigationNotifier &) { renderNavigation(); });
}

ToolbarButton *ToolbarWidget::addButton(Glyph glyph, const QString &label, const QString &tooltip)
{
    auto *button = new ToolbarButton(glyph, label, m_content);
    button->setToolTip(tooltip);
    // The cast is unchecked and relies on the constructor having given m_content a QHBoxLayout.
    static_cast<QHBoxLayout *>(m_content->layout())->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

void ToolbarWidget::addDivider()
{
    auto *line = new QFrame(m_content);
    line->setObjectName(QStringLiteral("toolbarDivider"));
    line->setFixedSize(1, 36);
    auto *row = static_cast<QHBoxLayout *>(m_content->layout());
    row->addSpacing(6);
    row->addWidget(line, 0, Qt::AlignVCenter);
    row->addSpacing(6);
}

// Sets both buttons on every change, so the one left behind loses its mark; any view other than
// these two leaves both unmarked.
void ToolbarWidget::renderNavigation()
{
    const AppView view = m_scope.read(navigationProvider).state().currentView;
    m_campaigns->setSelected(view == AppView::campaigns);
    m_designer->setSelected(view == AppView::messageBuilder);
}

void ToolbarWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With a bar of 600 px and a content hint of 900 the content stays 900 wide and its last 300
    // px are clipped; with a bar of 1200 it is stretched to 1200.
    m_content->setGeometry(0, 0, std::max(width(), m_content->sizeHint().width()), height());
}
