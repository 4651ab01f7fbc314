// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/about_app_dialog.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/constants/app_constants.h"
#include "core/l10n/i18n.h"
#include "core/foundation/assets.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

namespace {

// The logo at 80 x 80 points with rounded corners.
QLabel *logoLabel()
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("aboutLogo"));
    label->setFixedSize(80, 80);
    const QPixmap source(Assets::path(QStringLiteral("images/logo_0256.png")));
    // Twice the label's side, so the pixmap holds 160 x 160 real pixels and stays sharp on a
    // high-density screen.
    const qreal dpr = 2.0;
    QPixmap rounded(int(80 * dpr), int(80 * dpr));
    rounded.fill(Qt::transparent);
    // When the image can't be loaded the pixmap stays transparent, and the label still takes up
    // its 80 x 80 place.
    if (!source.isNull()) {
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // The painter works in raw pixels here, so the corner radius of 10 points is given as 20.
        clip.addRoundedRect(QRectF(0, 0, rounded.width(), rounded.height()), 10 * dpr, 10 * dpr);
        p.setClipPath(clip);
        p.drawPixmap(rounded.rect(), source);
    }
    // Set only after painting: with the ratio already in place the painter would double every
    // coordinate, and the 160-pixel rectangle would run past the pixmap.
    rounded.setDevicePixelRatio(dpr);
    label->setPixmap(rounded);
    return label;
}

QWidget *aboutBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const struct
    {
        AppIcons::Glyph glyph;
        QString label;
        QString address;
    } tiles[] = {
        {AppIcons::Glyph::globe, I18n::tr(QStringLiteral("Sito del software")), AppConstants::softwareUrl()},
        {AppIcons::Glyph::building, I18n::tr(QStringLiteral("Sito del produttore")), AppConstants::producerUrl()},
        {AppIcons::Glyph::document, I18n::tr(QStringLiteral("Termini e condizioni")), AppConstants::termsUrl()},
        {AppIcons::Glyph::privacy, I18n::tr(QStringLiteral("Informativa sulla privacy")), AppConstants::privacyUrl()},
    };
    for (const auto &tile : tiles) {
        auto *button = new AboutLinkTile(int(tile.glyph), tile.label, tile.address, body);
        // The address is captured by copy because the table is a local that is gone by the time a
        // click arrives. The button is also the connection's context, so the handler goes away
        // with it.
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [address = tile.address] { AboutAppDialog::_open(address); });
        column->addWidget(button);
    }
    column->addSpacing(12);
    auto *divider = new QFrame(body);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::borderColor().name()));
    column->addWidget(divider);
    column->addSpacing(14);
    auto *rights = new QLabel(AppConstants::copyrightText(), body);
    rights->setObjectName(QStringLiteral("aboutRights"));
    // Keeps QLabel from guessing the format and reading markup into the text.
    rights->setTextFormat(Qt::PlainText);
    rights->setAlignment(Qt::AlignCenter);
    rights->setWordWrap(true);
    const QColor finePrint = AppTheme::color(AppColors::finePrint);
    rights->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AppTheme::css(finePrint)));
    column->addWidget(rights);
    return body;
}

// A free function because its result goes to the base class constructor, which runs before the
// dialog's own body could set anything.
CustomAlertDialog::Inputs aboutInputs()
{
    CustomAlertDialog::Inputs in;
    in.icon = AppIcons::icon(AppIcons::Glyph::infoOutline, AppTheme::onHeaderColor());
    in.title = AppConstants::appName;
    in.titleFontSize = 24;
    // Two translated lines in one string, the version above the release date, each with its value
    // filled into a named placeholder.
    in.subtitle = I18n::tr(QStringLiteral("Versione {version}"), {{QStringLiteral("version"), AppConstants::appVersionShort()}})
                  + QLatin1Char('\n')
                  + I18n::tr(QStringLiteral("Pubblicato il {date}"), {{QStringLiteral("date"), AppConstants::releaseDateFormatted()}});
    in.stretchHeader = true;
    in.headerPadding = QMargins(20, 8, 8, 8);
    return in;
}
}

AboutLinkTile::AboutLinkTile(int glyph, const QString &label, const QString &address, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_address(address)
{
    setObjectName(QStringLiteral("aboutLinkTile"));
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the tile when the pointer enters or leaves, which the underMouse() test in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setToolTip(address);
}

QSize AboutLinkTile::sizeHint() const
{
    return {300, 44};
}

void AboutLinkTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppTheme::color(AppColors::link, this);
    // A press wins over hovering: the tint has twice the opacity while the button is down, and
    // nothing is drawn behind an idle tile.
    if (isDown() || underMouse()) {
        QColor highlight = accent;
        highlight.setAlphaF(isDown() ? 0.16f : 0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(highlight);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const int mid = height() / 2;
    // The icon is 18 high, so starting 9 above the middle centres it: in a 44-high tile it covers
    // 13 to 31. The stored int is cast back to the glyph enum here.
    p.drawPixmap(12, mid - 9, AppIcons::pixmap(AppIcons::Glyph(m_glyph), accent, 18));
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    p.setFont(font);
    p.setPen(AppTheme::color(AppColors::strongText, this));
    // Leaves 42 on the left for the icon and its margins, and 39 on the right for the 15-wide mark
    // with 12 on either side. A 300-wide tile gives the text 219, from 42 to 261, and the mark
    // starts at 273.
    const QRect textRect(12 + 18 + 12, 0, width() - 12 - 18 - 12 - 15 - 24, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    p.drawPixmap(width() - 12 - 15, mid - 7, AppIcons::pixmap(AppIcons::Glyph::openInNew, AppTheme::borderColor(this), 15));
}

AboutAppDialog::AboutAppDialog(QWidget *parent)
    : CustomAlertDialog(aboutInputs(), parent)
{
    setObjectName(QStringLiteral("aboutAppDialog"));
    setHeaderLeading(logoLabel());
    setContent(aboutBody());
}

// The coroutine's frame holds the dialog handle until run() completes. A null context gives a
// dialog without a parent.
QCoro::Task<> AboutAppDialog::show(QWidget *context)
{
    DialogHandle dialog(new AboutAppDialog(context ? context->window() : nullptr));
    co_await dialog->run();
}

void AboutAppDialog::_open(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // A bare host name parses as a valid relative URL even in strict mode, so a missing scheme is
    // tested separately.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    QDesktopServices::openUrl(url);
}
