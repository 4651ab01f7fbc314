// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/settings_dialog.h"

#include "core/l10n/i18n.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/sender_accounts_notifier.h"
#include "core/services/database_backup.h"
#include "ui/shell/shell_context.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/flow_layout.h"
#include "ui/settings/services_settings_tab.h"
#include "ui/settings/settings_page.h"
#include "ui/widgets/user_action.h"
#include "ui/widgets/waiting_overlay.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using AppIcons::Glyph;

namespace {

// Builds the settings dialog, whose first tab chooses the theme and saves or restores the
// database. A click on a theme chip only writes the mode to the theme notifier; its notification
// leads to renderTheme, which marks the chips and sets the description, so the tab keeps no mode
// of its own. Backup and restore are coroutines started by their buttons: each shows a waiting
// overlay when the database service calls back, and reports success afterwards. Because the view
// may be destroyed while they are suspended, they test a guarded pointer before touching it again.
constexpr int dialogWidth = 740;
// Counts the header as well: the tabs get a minimum of 670 - 90 = 580.
constexpr int dialogHeight = 670;

// An absent dot means that no circle is drawn; both the chip's width and its painting depend on
// that.
struct ChipLook
{
    QString label;
    Glyph glyph;
    std::optional<QRgb> dot;
};

// A new mode needs a case here, one in describe and an entry in the list of chips built by
// SettingsView.
ChipLook lookOf(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::system:
        return {I18n::tr(QStringLiteral("Sistema")), Glyph::desktop, std::nullopt};
    case AppThemeMode::light:
        return {I18n::tr(QStringLiteral("Light")), Glyph::sun, AppColors::themePreviewLight};
    case AppThemeMode::dark:
        return {I18n::tr(QStringLiteral("Dark")), Glyph::moon, AppColors::themePreviewDark};
    case AppThemeMode::midnight:
        return {I18n::tr(QStringLiteral("Midnight")), Glyph::stars, AppColors::themePreviewMidnight};
    }
    // Reached only by a value outside the enumerators; the chip then has an empty label and no
    // dot.
    return {};
}

// The dynamic property is what tells a card from any other QFrame, so its name must stay in step
// with whatever selects on it.
QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("settingsCard", true);
    return frame;
}

// Used for success messages only; a failed or abandoned operation never gets here.
MessageDialog::Inputs done(const QString &title, const QString &text)
{
    return {Glyph::checkCircle, title, text, I18n::tr(QStringLiteral("Ok"))};
}

}

// The label is stored as the button's text here, and both measuring and painting read it back
// through text().
ThemeChip::ThemeChip(AppThemeMode mode, QWidget *parent)
    : QAbstractButton(parent)
    , m_mode(mode)
{
    setText(lookOf(mode).label);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("themeChip_") + ThemeNotifier::toPreference(mode));
}

void ThemeChip::setMarked(bool marked)
{
    // Needs no new layout, since the size hint doesn't depend on the mark.
    m_marked = marked;
    update();
}

// Always measured in bold, though only a marked chip is drawn so: marking another chip then never
// changes a width or moves the row. With a dot the sum is the text plus 78, exactly what painting
// uses: 16 margin, 22 for the dot, 28 for the glyph and 12 at the right. Without a dot it is the
// text plus 60, where painting needs 56.
QSize ThemeChip::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    const int dot = lookOf(m_mode).dot ? 18 : 0;
    return {QFontMetrics(bold).horizontalAdvance(text()) + dot + 20 + 8 + 32, 42};
}

void ThemeChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppTheme::accentColor();
    // Inset by one pixel because the pen straddles the outline: the marked border, 2 wide, reaches
    // 1 outside the box and would otherwise be clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = Qt::transparent;
    // The mark wins over the pointer: a marked chip under the mouse keeps the stronger tint, alpha
    // 30 rather than 12.
    if (m_marked)
        fill = QColor(accent.red(), accent.green(), accent.blue(), 30);
    else if (underMouse())
        fill = QColor(accent.red(), accent.green(), accent.blue(), 12);
    painter.setPen(QPen(m_marked ? accent : AppTheme::borderColor(this), m_marked ? 2 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);

    const ChipLook look = lookOf(m_mode);
    const QColor foreground = m_marked ? accent : palette().color(QPalette::WindowText);
    qreal x = 16;
    if (look.dot) {
        painter.setPen(QPen(AppTheme::borderColor(this), 1));
        painter.setBrush(AppTheme::color(*look.dot));
        painter.drawEllipse(QRectF(x, height() / 2.0 - 7, 14, 14));
        // 14 for the circle and a gap of 8. A change here must be matched in sizeHint, or the bold
        // label no longer fits.
        x += 22;
    }
    // The device pixel ratio is passed so that the 20 pixel glyph stays sharp on a scaled screen.
    painter.drawPixmap(QPointF(x, height() / 2.0 - 10), AppIcons::pixmap(look.glyph, foreground, 20, devicePixelRatioF()));
    x += 28;
    QFont font = this->font();
    font.setBold(m_marked);
    painter.setFont(font);
    painter.setPen(foreground);
    // For a dotted chip x is now 16 + 22 + 28 = 66, which leaves the width minus 78 for the text.
    painter.drawText(QRectF(x, 0, width() - x - 12, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

SettingsView::SettingsView(ProviderScope &scope, DatabaseBackup &backup, DialogPrompts &prompts, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_backup(backup)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("settingsApplicationTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(12);
    column->addWidget(SettingsPage::text(I18n::tr(QStringLiteral("Impostazioni Applicazione")), "settingsTabTitle", this));

    QVBoxLayout *cardColumn = SettingsPage::addCardColumn(column, 16, this);
    // The widget inside the scroll area, on which the returned layout is installed; the cards are
    // created as its children.
    QWidget *cards = cardColumn->parentWidget();

    // The look.
    QFrame *theme = card(cards);
    auto *themeColumn = new QVBoxLayout(theme);
    themeColumn->setContentsMargins(20, 18, 20, 18);
    themeColumn->setSpacing(10);
    themeColumn->addWidget(SettingsPage::text(I18n::tr(QStringLiteral("Aspetto & Tema Grafico")), "settingsCardTitle", theme));
    themeColumn->addWidget(SettingsPage::text(
        I18n::tr(QStringLiteral("Scegli la modalità di visualizzazione dell'interfaccia.")), "settingsCardText", theme, true));
    auto *chipRow = new QWidget(theme);
    auto *chips = new FlowLayout(chipRow, 10);
    chips->setContentsMargins(0, 0, 0, 0);
    for (AppThemeMode mode : {AppThemeMode::system, AppThemeMode::light, AppThemeMode::dark, AppThemeMode::midnight}) {
        auto *chip = new ThemeChip(mode, chipRow);
        chips->addWidget(chip);
        m_chips.insert(mode, chip);
        // The click marks nothing itself. The chip changes when the notifier reports the new mode,
        // so a change made elsewhere shows in the same way.
        connect(chip, &QAbstractButton::clicked, this, [this, mode] { m_scope.read(themeProvider).setThemeMode(mode); });
    }
    themeColumn->addWidget(chipRow);
    // Created empty; renderTheme supplies the text.
    m_description = SettingsPage::text(QString(), "themeDescription", theme, true);
    QFont italic = m_description->font();
    italic.setItalic(true);
    m_description->setFont(italic);
    themeColumn->addWidget(m_description);
    cardColumn->addWidget(theme);

    // The data.
    QFrame *data = card(cards);
    auto *dataColumn = new QVBoxLayout(data);
    dataColumn->setContentsMargins(20, 18, 20, 18);
    dataColumn->setSpacing(10);
    auto *dataTitleRow = new QHBoxLayout;
    dataTitleRow->setSpacing(10);
    auto *storage = new QLabel(data);
    storage->setPixmap(AppIcons::pixmap(Glyph::database, AppTheme::accentColor(), 22));
    dataTitleRow->addWidget(storage);
    dataTitleRow->addWidget(SettingsPage::text(I18n::tr(QStringLiteral("Backup e Ripristino Dati")), "settingsCardTitle", data), 1);
    dataColumn->addLayout(dataTitleRow);
    dataColumn->addWidget(SettingsPage::text(I18n::tr(QStringLiteral("Salva una copia di sicurezza del database su disco o "
                                                                     "ripristina un backup precedente.")),
                                             "settingsCardText", data, true));
    // This row and its buttons start without a parent; adding it to the card's column makes the
    // buttons children of the card.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_backupButton = AppButtons::accent(I18n::tr(QStringLiteral("Backup dati")),
                                        AppIcons::icon(Glyph::backup, AppTheme::onHeaderColor(), 16));
    m_backupButton->setObjectName(QStringLiteral("backupButton"));
    m_restoreButton = AppButtons::caution(I18n::tr(QStringLiteral("Ripristino dati")),
                                          AppIcons::icon(Glyph::restore, AppTheme::onHeaderColor(), 16));
    m_restoreButton->setObjectName(QStringLiteral("restoreButton"));
    buttons->addWidget(m_backupButton);
    buttons->addWidget(m_restoreButton);
    buttons->addStretch(1);
    dataColumn->addLayout(buttons);
    cardColumn->addWidget(data);
    // Takes up the spare height, so that the cards stay at the top at their own size.
    cardColumn->addStretch(1);

    // The explicit this-> is required: the constructor's parameter named backup hides the method.
    connect(m_backupButton, &QPushButton::clicked, this, [this] { runUserAction(this->backup()); });
    connect(m_restoreButton, &QPushButton::clicked, this, [this] { runUserAction(this->restore()); });
    scope.listen<ThemeNotifier>(themeProvider, this, [this](ThemeNotifier &) { renderTheme(); });
}

QString SettingsView::describe(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::system:
        return I18n::tr(QStringLiteral("Sincronizzato automaticamente con le impostazioni del sistema operativo."));
    case AppThemeMode::light:
        return I18n::tr(QStringLiteral("Tema chiaro classico e luminoso, ideale per ambienti di lavoro illuminati."));
    case AppThemeMode::dark:
        return I18n::tr(QStringLiteral("Tema scuro moderno, con neri profondi e grigi neutri che riposano la vista."));
    case AppThemeMode::midnight:
        return I18n::tr(QStringLiteral("Tema scuro profondo con eleganti tonalità blu notte (Slate 900)."));
    }
    return {};
}

// Sets every chip from the notifier's state rather than only the one clicked, so the previous mark
// is cleared in the same pass. With dark in force, the dark chip alone ends up marked.
void SettingsView::renderTheme()
{
    const AppThemeMode mode = m_scope.read(themeProvider).state();
    for (ThemeChip *chip : std::as_const(m_chips))
        chip->setMarked(chip->mode() == mode);
    m_description->setText(describe(mode));
}

QCoro::Task<> SettingsView::backup()
{
    // Lives in the coroutine's frame and turns null if the view is destroyed during an await.
    QPointer<SettingsView> self(this);
    bool written = false;
    {
        // Empty until the service runs the callback, so no overlay appears if it never does. It is
        // declared before the task because the callback holds a reference to it, and the closing
        // brace removes the overlay before the message opens.
        std::optional<WaitingOverlay> waiting;
        // Every awaited call is started in a statement of its own: GCC 12 destroys a temporary
        // argument of a call inside a co_await expression twice.
        QCoro::Task<bool> copying = m_backup.backupDatabase(
            [&waiting, this] { waiting.emplace(this, I18n::tr(QStringLiteral("Backup in corso..."))); });
        written = co_await std::move(copying);
    }
    // A false result ends silently, with no message from here. The pointer is tested too, since
    // the message needs this view as its parent.
    if (!written || !self)
        co_return;
    QCoro::Task<> informing = m_prompts.inform(
        done(I18n::tr(QStringLiteral("Backup Completato")),
             I18n::tr(QStringLiteral("Il file di backup del database è stato salvato con successo nella posizione "
                                     "selezionata."))),
        this);
    co_await std::move(informing);
}

// Asks first, then replaces the data, reloads the shared state and reports, in that order.
QCoro::Task<> SettingsView::restore()
{
    QPointer<SettingsView> self(this);
    ConfirmDialog::Inputs question;
    question.glyph = Glyph::warning;
    question.title = I18n::tr(QStringLiteral("Conferma Ripristino Database"));
    question.text = I18n::tr(QStringLiteral("Attenzione: Il ripristino sovrascriverà tutti i contatti, cartelle, campagne e "
                                            "configurazioni correnti con i dati contenuti nel file di backup selezionato."))
                    + QStringLiteral("\n\n") + I18n::tr(QStringLiteral("Vuoi procedere con il ripristino?"));
    question.kind = ConfirmDialog::Kind::caution;
    question.confirmLabel = I18n::tr(QStringLiteral("Seleziona File e Ripristina"));
    QCoro::Task<bool> asking = m_prompts.confirm(question, this);
    // The await comes first in the condition, so the pointer is tested after the answer, when the
    // view may already be gone.
    if (!co_await std::move(asking) || !self)
        co_return;
    // Taken while the view is known to exist: after the next await, reading m_scope would go
    // through a possibly destroyed object.
    ProviderScope &scope = m_scope;
    bool restored = false;
    {
        std::optional<WaitingOverlay> waiting;
        QCoro::Task<bool> restoring = m_backup.restoreDatabase(
            [&waiting, this] { waiting.emplace(this, I18n::tr(QStringLiteral("Ripristino in corso..."))); });
        restored = co_await std::move(restoring);
    }
    // Nothing is reloaded unless the restore reports success.
    if (!restored)
        co_return;
    // The containers live in the scope, which outlives this tab.
    scope.read(contactsProvider).refreshContacts();
    scope.read(foldersProvider).refreshFolders();
    scope.read(senderAccountsProvider).refreshAccounts();
    // Tested only after the three refreshes, so contacts, folders and accounts are reloaded even
    // if the dialog was closed meanwhile. Only the message depends on the view.
    if (!self)
        co_return;
    QCoro::Task<> informing = m_prompts.inform(
        done(I18n::tr(QStringLiteral("Ripristino Completato")),
             I18n::tr(QStringLiteral("Il database è stato ripristinato con successo. Tutti i dati sono stati "
                                     "ricaricati."))),
        this);
    co_await std::move(informing);
}

// The base class needs its inputs before any member exists, hence the lambda called on the spot.
// The zero padding lets the tabs reach the frame's edges; each page sets its own margins.
SettingsDialog::SettingsDialog(ProviderScope &scope, ShellContext &context, QWidget *parent)
    : CustomAlertDialog(
          [] {
              Inputs inputs;
              inputs.icon = AppIcons::icon(Glyph::settings, AppTheme::onHeaderColor(), 24);
              inputs.title = I18n::tr(QStringLiteral("Impostazioni"));
              inputs.maxWidth = dialogWidth;
              inputs.contentPadding = QMargins(0, 0, 0, 0);
              return inputs;
          }(),
          parent)
    , m_tabs(new QTabWidget)
    , m_application(new SettingsView(scope, context.backup, context.prompts))
    , m_services(new ServicesSettingsTab(context.services, context.scheduler))
{
    setObjectName(QStringLiteral("settingsDialog"));
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    const QColor glyph = AppTheme::color(AppColors::glyph, this);
    // The pages were created without a parent; addTab hands them to the tab widget.
    m_tabs->addTab(m_application, AppIcons::icon(Glyph::palette, glyph, 18), I18n::tr(QStringLiteral("Impostazioni applicazione")));
    m_tabs->addTab(m_services, AppIcons::icon(Glyph::sync, glyph, 18), I18n::tr(QStringLiteral("Servizi")));
    // 670 in all with the header; less on a screen too short for it (the frame caps the body).
    m_tabs->setMinimumHeight(dialogHeight - 90);
    setContent(m_tabs);
    // Asks for the keyboard focus on the dialog itself rather than on a control such as a chip or
    // a button.
    setFocus();
}
