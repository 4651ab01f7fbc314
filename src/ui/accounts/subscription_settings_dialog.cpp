// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accounts/subscription_settings_dialog.h"

#include "core/foundation/preferences_service.h"
#include "core/l10n/i18n.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/provider_scope.h"
#include "core/services/tracking_links.h"
#include "ui/accounts/account_form_parts.h"
#include "ui/accounts/subscription_form_preview.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/user_action.h"
#include "ui/widgets/flag_images.h"
#include "ui/widgets/flow_layout.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the two tabs of the automatic subscription settings and the dialog that frames them.
// Switches on the first tab are written to the preferences as they flip; on the second, language,
// key and style are kept in the widgets and the view, and embedCode reads them when the code is
// copied. The status line and the run button serve both tabs, and the current tab index decides
// the button's text and what the run is told. Two coroutines, fetchUserGuid and runNow, can
// outlive the view, so they hold it through a QPointer and test it after waiting.
QLabel *wrapped(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel *caption(const QString &text)
{
    QLabel *label = wrapped(text);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    return label;
}

// A tab's column, opened by the text that says what the tab is for.
QVBoxLayout *pageColumn(QWidget *page, const QString &intro)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(4, 20, 12, 8);
    column->setSpacing(14);
    column->addWidget(wrapped(intro));
    return column;
}

// The page follows the viewport's width, which lets its texts wrap instead of needing a horizontal
// bar; the scroll area owns the page.
QScrollArea *scrolling(QWidget *page)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the page's background filling on; with both fills off
    // the dialog's own background shows through.
    page->setAutoFillBackground(false);
    return scroll;
}

// A switch on the leading side of a text that wraps; a click on the text flips the switch too.
class SwitchRow : public QWidget
{
public:
    SwitchRow(const QString &text, QCheckBox *box)
        : m_box(box)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(12);
        row->addWidget(box, 0, Qt::AlignTop);
        QLabel *label = wrapped(text);
        label->setCursor(Qt::PointingHandCursor);
        row->addWidget(label, 1);
    }

protected:
    // A plain label ignores mouse events, so a release on the text arrives here. The checkbox
    // handles its own clicks, so they do not flip it twice. Going through toggle also emits
    // toggled, which saves the setting as a direct click does.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_box->toggle();
    }

private:
    QCheckBox *m_box;
};

}

SubscriptionSettingsView::SubscriptionSettingsView(ProviderScope &scope, SubscriptionForm::Feeds &feeds,
                                                   PreferencesService &preferences, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_feeds(feeds)
    , m_preferences(preferences)
{
    setObjectName(QStringLiteral("subscriptionSettings"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget;
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(buildRemovalsTab(), I18n::tr(QStringLiteral("Rimozioni automatiche")));
    m_tabs->addTab(buildSubscriptionsTab(), I18n::tr(QStringLiteral("Iscrizioni automatiche")));
    // Connected after the tabs are added because adding the first one already emits
    // currentChanged, and the handler needs m_status and m_sync, which are created further down. A
    // status text belongs to the tab it was set on, so switching clears it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        setStatus({});
        renderSyncButton();
    });
    column->addWidget(m_tabs);

    // The status line and the button belong to the frame's footer; until the frame takes them
    // they are the view's own.
    m_status = AccountFormParts::statusLine();
    m_status->setParent(this);
    m_status->setObjectName(QStringLiteral("subscriptionStatus"));
    m_status->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_sync = AppButtons::accent({}, AppIcons::icon(AppIcons::Glyph::sync, Qt::white, 16));
    m_sync->setParent(this);
    m_sync->setObjectName(QStringLiteral("runNowButton"));
    connect(m_sync, &QPushButton::clicked, this, [this] { runUserAction(runNow()); });
    // The button was made with an empty text; this gives it the one for the tab shown first.
    renderSyncButton();
    // The pages scroll: on a short screen the frame caps the body and the page scrolls.
    setMinimumHeight(220);
    // Not awaited: the view can be used at once, and m_userGuid stays empty until the answer
    // arrives.
    fetchUserGuid();
}

QWidget *SubscriptionSettingsView::buildRemovalsTab()
{
    auto *page = new QWidget;
    QVBoxLayout *column = pageColumn(
        page, I18n::tr(QStringLiteral("Questa funzionalità serve per aggiungere i link di rimozione automatica ai messaggi.")));
    // Values and switches are matched by index, so readSwitches must return one value per entry of
    // switches(), in the same order.
    const QList<bool> values = SubscriptionForm::readSwitches(m_preferences);
    const QList<SubscriptionForm::Switch> &switches = SubscriptionForm::switches();
    for (qsizetype i = 0; i < switches.size(); ++i) {
        auto *box = new QCheckBox;
        box->setObjectName(switches.at(i).key);
        box->setCursor(Qt::PointingHandCursor);
        // Set before the connection below, so that loading the stored value does not write it
        // back.
        box->setChecked(values.at(i));
        // The key is captured by value because the handler runs long after the loop; each flip is
        // stored at once, with no separate save step.
        connect(box, &QCheckBox::toggled, this, [this, key = switches.at(i).key](bool on) { m_preferences.setBool(key, on); });
        m_switches.append(box);
        column->addWidget(new SwitchRow(I18n::tr(switches.at(i).text), box));
    }
    column->addStretch(1);
    return scrolling(page);
}

QWidget *SubscriptionSettingsView::buildSubscriptionsTab()
{
    auto *page = new QWidget;
    QVBoxLayout *column = pageColumn(
        page, I18n::tr(QStringLiteral("Questa funzionalità serve per incorporare un modulo di iscrizione nel tuo sito web.")));

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("formOptionsBox"));
    // The id selector keeps the border on this frame; a bare rule would also apply to the widgets
    // inside it.
    box->setStyleSheet(QStringLiteral("#formOptionsBox { border: 1px solid %1; border-radius: 10px; }")
                           .arg(AppTheme::borderColor(this).name()));
    auto *options = new QHBoxLayout(box);
    options->setContentsMargins(14, 14, 14, 14);
    options->setSpacing(16);

    auto *languageColumn = new QVBoxLayout;
    languageColumn->setSpacing(6);
    languageColumn->addWidget(caption(I18n::tr(QStringLiteral("Lingua del form:"))));
    m_language = new QComboBox;
    m_language->setObjectName(QStringLiteral("formLanguage"));
    m_language->setMinimumHeight(40);
    m_language->setIconSize(QSize(24, 18));
    // The language code is stored as the item's data, which findData, the preview and embedCode
    // use; the visible text is translated and must not serve as a key.
    for (const SubscriptionForm::Language &language : SubscriptionForm::languages())
        m_language->addItem(QIcon(FlagImages::flag(language.country, QSize(24, 18))),
                            I18n::tr(language.name) + QStringLiteral(" (") + language.code + QLatin1Char(')'),
                            language.code);
    // The form's language starts from the one the application runs in. A code absent from the list
    // would give index -1, no selection and an empty currentData.
    m_language->setCurrentIndex(
        m_language->findData(SubscriptionForm::initialLanguage(I18n::instance().currentLanguage().code)));
    languageColumn->addWidget(m_language);
    languageColumn->addStretch(1);
    options->addLayout(languageColumn, 3);

    auto *keyColumn = new QVBoxLayout;
    keyColumn->setSpacing(6);
    auto *keyCaption = new QWidget;
    auto *keyCaptionRow = new QHBoxLayout(keyCaption);
    keyCaptionRow->setContentsMargins(0, 0, 0, 0);
    keyCaptionRow->setSpacing(6);
    keyCaptionRow->addWidget(caption(I18n::tr(QStringLiteral("Chiave identificativa:"))));
    auto *info = new QLabel;
    info->setPixmap(AppIcons::pixmap(AppIcons::Glyph::infoOutline, AppTheme::color(AppColors::quietGlyph), 16));
    keyCaptionRow->addWidget(info);
    // Wraps the caption and the info icon together, so hovering either one opens the bubble.
    m_keyHelp = new PassthroughTooltip(
        I18n::tr(QStringLiteral("Quando arriveranno nuove iscrizioni verrà creata una sottocartella\ncon questa chiave "
                                "dentro la cartella \"Nuove iscrizioni\"\n(puoi anche lasciarla vuota)")),
        keyCaption);
    auto *keyHeader = new QHBoxLayout;
    keyHeader->addWidget(m_keyHelp);
    // The stretch keeps the wrapper as narrow as its caption; the bubble is centred on that width,
    // not on the whole column.
    keyHeader->addStretch(1);
    keyColumn->addLayout(keyHeader);
    m_key = new QLineEdit;
    m_key->setObjectName(QStringLiteral("formKey"));
    m_key->setMinimumHeight(40);
    m_key->setPlaceholderText(I18n::tr(QStringLiteral("Es. sito-principale (opzionale)")));
    keyColumn->addWidget(m_key);
    options->addLayout(keyColumn, 4);
    column->addWidget(box);

    auto *copyRow = new QHBoxLayout;
    copyRow->addWidget(wrapped(I18n::tr(
                           QStringLiteral("Copia e incolla il seguente codice HTML dove desideri far apparire il modulo:"))),
                       1);
    m_copy = new QToolButton;
    m_copy->setObjectName(QStringLiteral("copyCodeButton"));
    m_copy->setIcon(AppIcons::icon(AppIcons::Glyph::copy, AppTheme::color(AppColors::accent), 20));
    m_copy->setIconSize(QSize(20, 20));
    m_copy->setAutoRaise(true);
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setToolTip(I18n::tr(QStringLiteral("Copia codice HTML")));
    connect(m_copy, &QToolButton::clicked, this, &SubscriptionSettingsView::copyCode);
    copyRow->addWidget(m_copy, 0, Qt::AlignVCenter);
    column->addLayout(copyRow);

    column->addWidget(caption(I18n::tr(QStringLiteral("Anteprima del modulo:"))));
    auto *previewRow = new QHBoxLayout;
    previewRow->setSpacing(16);
    auto *swatches = new QWidget;
    swatches->setFixedWidth(190);
    auto *flow = new FlowLayout(swatches, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const SubscriptionForm::Style &style : SubscriptionForm::styles()) {
        auto *swatch = new StyleSwatch(style);
        swatch->setChecked(style.key == m_styleKey);
        // Uses clicked, not toggled: choosing another swatch also toggles the old one off, and
        // that signal would call chooseStyle with the key just left.
        connect(swatch, &StyleSwatch::clicked, this, [this, key = style.key] { chooseStyle(key); });
        flow->addWidget(swatch);
    }
    previewRow->addWidget(swatches, 0, Qt::AlignTop);
    m_preview = new SubscriptionFormPreview;
    previewRow->addWidget(m_preview, 1, Qt::AlignHCenter | Qt::AlignTop);
    column->addLayout(previewRow);
    column->addStretch(1);

    // The language was selected before m_preview existed, so this connection comes late and the
    // first setForm is made by hand below.
    connect(m_language, &QComboBox::currentIndexChanged, this, [this] {
        m_preview->setForm(m_styleKey, m_language->currentData().toString());
    });
    m_preview->setForm(m_styleKey, m_language->currentData().toString());
    return scrolling(page);
}

// Updates the key and the preview; the checked mark moves through the swatch's own click, not from
// here.
void SubscriptionSettingsView::chooseStyle(const QString &key)
{
    m_styleKey = key;
    m_preview->setForm(m_styleKey, m_language->currentData().toString());
}

// Built afresh on each call from the stored tracking settings and the present fields, so nothing
// needs refreshing when a field changes. Until fetchUserGuid has its answer, the user id in it is
// empty.
QString SubscriptionSettingsView::embedCode() const
{
    const QString base = TrackingLinks(TrackingSettings::fromPreferences()).settings().baseUrl;
    return SubscriptionForm::embedCode(base, m_userGuid, m_styleKey, m_language->currentData().toString(),
                                       m_key->text());
}

void SubscriptionSettingsView::copyCode()
{
    QGuiApplication::clipboard()->setText(embedCode());
    setStatus(I18n::tr(QStringLiteral("Codice HTML copiato negli appunti!")));
}

// An empty text hides the line as well as clearing it.
void SubscriptionSettingsView::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

// Index 0 is the removals tab, as added first in the constructor; a change of tab order has to be
// carried over here and to runNow, which tests for index 1.
void SubscriptionSettingsView::renderSyncButton()
{
    m_sync->setText(m_tabs->currentIndex() == 0 ? I18n::tr(QStringLiteral("Controlla rimozioni adesso"))
                                                : I18n::tr(QStringLiteral("Controlla iscrizioni adesso")));
}

QCoro::Task<> SubscriptionSettingsView::fetchUserGuid()
{
    // The view may be closed while the request is pending, so the members are touched again only
    // after this pointer has been checked.
    QPointer<SubscriptionSettingsView> self(this);
    QString guid;
    try {
        guid = co_await m_feeds.trackingId();
    } catch (...) {
        co_return; // the copied code then carries an empty u, as before the answer
    }
    if (self)
        m_userGuid = guid;
}

// Runs the feeds once and refreshes the lists they may have changed. Everything the callbacks need
// is copied or guarded first, since the view may be gone when they are called.
QCoro::Task<> SubscriptionSettingsView::runNow()
{
    QPointer<SubscriptionSettingsView> self(this);
    ProviderScope &scope = m_scope;
    // Remembered as the answer to fall back on once the view no longer exists.
    const bool pressedOnSubscriptions = m_tabs->currentIndex() == 1;
    // Named callbacks: GCC 12 destroys a temporary of a co_await expression twice.
    const std::function<bool()> subscriptionsTab = [self, pressedOnSubscriptions] {
        // Asked live while the view exists: pressed on tab 1 and then switched to tab 0, it
        // answers false; with the dialog closed in between, it answers true, the tab of the press.
        return self ? self->m_tabs->currentIndex() == 1 : pressedOnSubscriptions;
    };
    const std::function<void(const QString &)> status = [self](const QString &text) {
        if (self)
            self->setStatus(text);
    };
    const bool ran = co_await SubscriptionForm::runNow(m_feeds, subscriptionsTab, status);
    // No refresh follows when the run reports false or when the view has been closed meanwhile.
    if (ran && self) {
        scope.read(contactsProvider).refreshContacts();
        scope.read(foldersProvider).refreshFolders();
    }
}

// The view keeps references to scope, feeds and preferences, so all three must outlive the dialog.
QCoro::Task<> showSubscriptionSettings(ProviderScope &scope, SubscriptionForm::Feeds &feeds,
                                       PreferencesService &preferences, QWidget *parent)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(AppIcons::Glyph::hook, Qt::white);
    inputs.title = I18n::tr(QStringLiteral("Iscrizioni e rimozioni automatiche"));
    inputs.subtitle = I18n::tr(
        QStringLiteral("Gestisci le operazioni automatiche per l'iscrizione e la rimozione dei contatti"));
    inputs.contentPadding = QMargins(24, 8, 24, 8);
    inputs.maxWidth = 700;
    DialogHandle dialog(new CustomAlertDialog(std::move(inputs), parent));
    dialog->setObjectName(QStringLiteral("subscriptionSettingsDialog"));
    auto *view = dialog->setContent(new SubscriptionSettingsView(scope, feeds, preferences));
    // Moves the view's status line and button into the dialog's footer; the view goes on updating
    // them through its own pointers.
    dialog->setActionsLeading(view->statusLabel());
    dialog->addAction(view->syncButton());
    co_await dialog->run();
}
