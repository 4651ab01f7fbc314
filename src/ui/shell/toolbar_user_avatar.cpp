// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/toolbar_user_avatar.h"

#include "core/l10n/i18n.h"
#include "core/state/auth_notifier.h"
#include "core/services/user_profile.h"
#include "ui/shell/shell_context.h"
#include "ui/shell/shell_dialogs.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/settings/settings_dialog.h"
#include "ui/widgets/user_action.h"
#include "ui/profile/user_profile_dialog.h"
#include "ui/widgets/waiting_overlay.h"

#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTimer>
#include <qcoro/qcorotimer.h>

using AppIcons::Glyph;

ToolbarUserAvatar::ToolbarUserAvatar(ProviderScope &scope, ShellContext &context, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_context(context)
    , m_spinner(new BusySpinner(this))
{
    setObjectName(QStringLiteral("toolbarUserAvatar"));
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setToolTip(I18n::tr(QStringLiteral("Account utente")) + QLatin1Char('\n') + I18n::tr(QStringLiteral("Clicca per opzioni")));
    m_spinner->setDiameter(20);
    m_spinner->setColor(AppTheme::onHeaderColor());
    // Centres the 20-wide spinner by hand, as the avatar has no layout.
    m_spinner->move((diameter - 20) / 2, (diameter - 20) / 2);
    m_spinner->hide();
    // The start-up bootstrap re-reads the settings: the name may have changed.
    scope.listen<AuthNotifier>(authProvider, this, [this](AuthNotifier &) { update(); }, false);
    _loadLocalImage();
}

// Computed at each paint from the profile's current name, so a repaint is enough to show a changed
// one.
QString ToolbarUserAvatar::initialsShown() const
{
    return UserProfile::initials(m_context.profile.displayName());
}

// Re-reads the picture from disk. With no file, or one that can't be decoded, the image is null
// and paintEvent falls back to the initials; only an exception keeps the previous picture.
void ToolbarUserAvatar::_loadLocalImage()
{
    try {
        const std::optional<QString> file = m_context.profile.existingPicture();
        QImage picture;
        if (file) {
            QImageReader reader(*file);
            // Applies the orientation stored in the file, which QImageReader ignores by default;
            // otherwise a photo taken sideways would be shown sideways.
            reader.setAutoTransform(true);
            picture = reader.read();
        }
        // Assigned only after the lookup and the read are done, so a throw on the way leaves the
        // old picture untouched.
        m_picture = picture;
    } catch (...) {
        // Keeps what it showed.
    }
    update();
}

// Switches between the spinner and the normal content. While the flag is set paintEvent stops
// after the coloured circle, so the two are never drawn over each other.
void ToolbarUserAvatar::setReloading(bool reloading)
{
    m_isReloadingImage = reloading;
    m_spinner->setVisible(reloading);
    update();
}

void ToolbarUserAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    // Serves as the background for the spinner and the initials, and shows through the transparent
    // parts of a picture.
    painter.fillPath(circle, AppTheme::accentColor());
    if (m_isReloadingImage)
        return; // the spinner draws itself
    if (!m_picture.isNull()) {
        painter.setClipPath(circle);
        // Fills the circle, cut to its middle square.
        const QSize side = m_picture.size().scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding);
        const QImage scaled = m_picture.scaled(side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRectF target(QPointF((width() - side.width() / devicePixelRatioF()) / 2,
                                    (height() - side.height() / devicePixelRatioF()) / 2),
                            QSizeF(side) / devicePixelRatioF());
        painter.drawImage(target, scaled);
        return;
    }
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(AppTheme::onHeaderColor());
    painter.drawText(rect(), Qt::AlignCenter, initialsShown());
}

void ToolbarUserAvatar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _showUserMenu();
}

void ToolbarUserAvatar::_showUserMenu()
{
    // A press while the menu is open must not stack a second one on top of it.
    if (!isVisible() || (m_menu && m_menu->isVisible()))
        return;
    // A menu that is hidden but still exists is discarded, as a new one with freshly translated
    // labels is built each time.
    if (m_menu)
        m_menu->deleteLater();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("userMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor glyph = AppTheme::color(AppColors::glyph, this);
    const struct
    {
        const char *key;
        Glyph icon;
        QString label;
    } entries[] = {
        {"profile", Glyph::person, I18n::tr(QStringLiteral("Profilo Utente"))},
        {"videos", Glyph::video, I18n::tr(QStringLiteral("Guide Video"))},
        {"settings", Glyph::settings, I18n::tr(QStringLiteral("Impostazioni"))},
        {"about", Glyph::infoOutline, I18n::tr(QStringLiteral("Informazioni su..."))},
    };
    for (const auto &entry : entries) {
        // Puts a separator before every entry but the first, so four entries make seven actions.
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        QAction *action = menu->addAction(AppIcons::icon(entry.icon, glyph, 20), entry.label);
        action->setObjectName(QStringLiteral("userMenu_") + QString::fromLatin1(entry.key));
    }
    // The separators are actions too and are filtered out, leaving items in the order of the table
    // above.
    const QList<QAction *> actions = menu->actions();
    QList<QAction *> items;
    for (QAction *action : actions) {
        if (!action->isSeparator())
            items << action;
    }
    // These indexes follow the rows of the entries table, so reordering, adding or removing a row
    // there means changing them here as well.
    connect(items[0], &QAction::triggered, this, [this] { runUserAction(_openUserProfile()); });
    connect(items[1], &QAction::triggered, this,
            [this] { runUserAction(m_context.dialogs.open(ShellEntry::videoGuides, window())); });
    connect(items[2], &QAction::triggered, this, &ToolbarUserAvatar::_openSettings);
    connect(items[3], &QAction::triggered, this, [this] { runUserAction(m_context.dialogs.open(ShellEntry::about, window())); });
    // Remembered so that the next press can tell whether this menu is still up; popup() returns at
    // once rather than waiting for a choice.
    m_menu = menu;
    // Left edge on the avatar's, 4 pixels below it.
    menu->popup(mapToGlobal(QPoint(0, height() + 4)));
}

void ToolbarUserAvatar::_openSettings()
{
    // Not awaited: the avatar does nothing when it closes.
    auto *dialog = new SettingsDialog(m_scope, m_context, window());
    // Nothing holds on to the dialog after this function returns, so it deletes itself when
    // closed. open() shows it window-modal without blocking.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Shows the profile dialog and, once it has closed, reloads the avatar's picture whatever was done
// in the dialog, with the spinner showing in between.
QCoro::Task<> ToolbarUserAvatar::_openUserProfile()
{
    // The avatar may be destroyed during either wait below, so this is tested after each before a
    // member is used.
    QPointer<ToolbarUserAvatar> self(this);
    QVariantMap profile;
    {
        // Covers only the gathering of the profile's values: the block ends, and the overlay with
        // it, before the dialog is created.
        const WaitingOverlay waiting(this);
        profile.insert(QStringLiteral("nome"), m_context.profile.displayName());
        profile.insert(QStringLiteral("tokens_ai"), m_context.profile.aiTokens());
    }
    {
        // The block releases the dialog handle before the reload begins.
        DialogHandle dialog(new UserProfileDialog(m_context.profile, m_context.pictures, profile, window()));
        co_await dialog->run();
    }
    if (!self)
        co_return;
    setReloading(true);
    // A picture replaced under the same name must be read again, not taken from a cache.
    QPixmapCache::clear();
    // Keeps the spinner visible for at least this long, since reading a local file could finish
    // too fast for it to be seen.
    co_await QCoro::sleepFor(reloadDelay);
    if (!self)
        co_return;
    // Loaded before the spinner is taken away, so the next full paint already has the new picture.
    _loadLocalImage();
    setReloading(false);
}
