// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/import_export/import_connection_form.h"

#include "core/foundation/json.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/message_tool_parts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;
namespace Parts = MessageToolParts;

// Edits the connection to an outside service: fixed fields for name, address and keys, plus fields
// that depend on the service. The constructor builds the fixed part once. populate() then creates
// the service's own fields in m_custom and fills in the values, readInto() collects them into a
// model, and render() adapts labels, visibility and test state without changing what was typed.
// populate() has to run for a service before readInto() can find its own fields. The buttons only
// emit signals; testing, saving and deleting are left to the receiver.
QLabel *fieldLabel(const QString &text = {})
{
    auto *label = Parts::text(text, QFont::DemiBold);
    return label;
}

}

// Several labels are created blank, and the banner and delete button are not hidden here. render()
// settles both, so it has to run before the form is shown.
ImportConnectionForm::ImportConnectionForm(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("connectionBox"));
    Parts::restyleBox(this, Qt::transparent, AppTheme::borderColor(this));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(16, 14, 16, 16);
    box->setSpacing(8);
    m_boxHeading = Parts::text(QString(), QFont::Bold, 1);
    m_boxHeading->setObjectName(QStringLiteral("connectionHeading"));
    box->addWidget(m_boxHeading);

    box->addWidget(fieldLabel(I18n::tr(QStringLiteral("Nome Connessione / Account"))));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("connectionNameField"));
    m_name->setPlaceholderText(I18n::tr(QStringLiteral("Es: Negozio Italia, Account CRM Principale")));
    box->addWidget(m_name);
    m_urlLabel = fieldLabel();
    box->addWidget(m_urlLabel);
    m_url = new QLineEdit;
    m_url->setObjectName(QStringLiteral("urlField"));
    box->addWidget(m_url);
    m_keyLabel = fieldLabel();
    box->addWidget(m_keyLabel);
    m_key = maskedField(QStringLiteral("apiKeyField"));
    box->addWidget(m_key);
    m_secretLabel = fieldLabel();
    box->addWidget(m_secretLabel);
    m_secret = maskedField(QStringLiteral("apiSecretField"));
    box->addWidget(m_secret);

    m_advanced = new QWidget;
    m_advanced->setObjectName(QStringLiteral("advancedSection"));
    // The divider and the heading stay at the top of this layout; populate() appends the service's
    // own fields below them and later removes only those.
    m_customLayout = new QVBoxLayout(m_advanced);
    m_customLayout->setContentsMargins(0, 6, 0, 0);
    m_customLayout->setSpacing(8);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::borderColor(this))));
    m_customLayout->addWidget(divider);
    auto *advancedHeading = Parts::text(I18n::tr(QStringLiteral("Impostazioni Avanzate")), QFont::DemiBold, -1);
    Parts::setTextColor(advancedHeading, AppTheme::color(AppColors::mutedText));
    m_customLayout->addWidget(advancedHeading);
    box->addWidget(m_advanced);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(10);
    m_test = AppButtons::secondary(I18n::tr(QStringLiteral("Testa Connessione")),
                                   AppIcons::icon(Glyph::check, AppTheme::onHeaderColor(), 16));
    m_test->setObjectName(QStringLiteral("testConnectionButton"));
    m_testSpinner = Parts::buttonSpinner(m_test, AppTheme::onHeaderColor());
    connect(m_test, &QPushButton::clicked, this, &ImportConnectionForm::testRequested);
    m_save = AppButtons::confirm(I18n::tr(QStringLiteral("Salva Connessione")),
                                 AppIcons::icon(Glyph::save, AppTheme::onHeaderColor(), 16));
    m_save->setObjectName(QStringLiteral("saveConnectionButton"));
    connect(m_save, &QPushButton::clicked, this, &ImportConnectionForm::saveRequested);
    m_delete = AppButtons::danger(I18n::tr(QStringLiteral("Elimina")), AppIcons::icon(Glyph::trash, AppTheme::onHeaderColor(), 16));
    m_delete->setObjectName(QStringLiteral("deleteConnectionButton"));
    connect(m_delete, &QPushButton::clicked, this, &ImportConnectionForm::deleteRequested);
    buttons->addWidget(m_test);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    buttons->addWidget(m_delete);
    box->addLayout(buttons);

    // The colours are placeholders: render() restyles the box in the tone of the outcome whenever
    // it shows the banner.
    m_banner = Parts::box(QStringLiteral("statusBanner"), Qt::transparent, Qt::transparent);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->setSpacing(10);
    m_bannerIcon = new QLabel;
    bannerRow->addWidget(m_bannerIcon, 0, Qt::AlignTop);
    m_bannerText = Parts::text(QString());
    m_bannerText->setObjectName(QStringLiteral("statusText"));
    // Lets the user copy the text of an outcome, such as an error.
    m_bannerText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bannerRow->addWidget(m_bannerText, 1);
    box->addWidget(m_banner);
}

// The field starts masked, and its eye action switches between hidden and readable text. The
// action is named after the field, so apiKeyField gets apiKeyFieldEye.
QLineEdit *ImportConnectionForm::maskedField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    auto *eye = field->addAction(AppIcons::icon(Glyph::eye, AppTheme::color(AppColors::quietGlyph), 18),
                                 QLineEdit::TrailingPosition);
    eye->setObjectName(name + QStringLiteral("Eye"));
    eye->setToolTip(I18n::tr(QStringLiteral("Mostra o nascondi")));
    // The field is the connection's context and owns the action, so both captured pointers are
    // valid whenever the lambda runs.
    connect(eye, &QAction::triggered, field, [field, eye] {
        // The mode is read from the field rather than kept in a flag, so the toggle stays right
        // after populate() masks the field again. Here masked is the state before the click: a
        // masked field becomes readable and gets the crossed glyph.
        const bool masked = field->echoMode() == QLineEdit::Password;
        field->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
        eye->setIcon(AppIcons::icon(masked ? Glyph::eyeOff : Glyph::eye, AppTheme::color(AppColors::quietGlyph), 18));
    });
    return field;
}

// Replaces the whole content of the form, so text not yet read with readInto() is lost, even when
// the service stays the same.
void ImportConnectionForm::populate(const QString &sourceKey, const IntegrationModel *connection)
{
    // A given connection decides the service and sourceKey is then ignored. An unknown key gives
    // null: no own fields are built, and a new connection gets the general name.
    const IntegrationDefinition *source = IntegrationCatalog::getByKey(connection ? connection->tipo : sourceKey);
    // The fields are deleted at once, and each one's destroyed signal schedules its label for
    // deletion. The hash must be cleared with them, or it would keep dangling pointers.
    qDeleteAll(m_custom);
    m_custom.clear();
    if (source) {
        for (const IntegrationCustomField &custom : source->customFields) {
            auto *label = fieldLabel(I18n::tr(custom.label));
            auto *field = new QLineEdit;
            field->setObjectName(QStringLiteral("customField_") + custom.key);
            field->setPlaceholderText(I18n::tr(custom.hint));
            m_customLayout->addWidget(label);
            m_customLayout->addWidget(field);
            // The label goes with its field.
            connect(field, &QObject::destroyed, label, &QObject::deleteLater);
            // Filed under the catalogue key, which is also the member name in the connection's
            // JSON; readInto() and the loop below rely on that.
            m_custom.insert(custom.key, field);
        }
    }
    // A key made readable for one connection must not show the next one's key in clear text.
    m_key->setEchoMode(QLineEdit::Password);
    m_secret->setEchoMode(QLineEdit::Password);
    if (!connection) {
        // Example: a service whose name is Shop gives Shop 1. The service's own fields were just
        // created, so they are blank already.
        m_name->setText((source ? source->name : I18n::tr(QStringLiteral("Connessione"))) + QStringLiteral(" 1"));
        m_url->clear();
        m_key->clear();
        m_secret->clear();
        return;
    }
    m_name->setText(connection->nomeConnessione);
    m_url->setText(connection->urlEndpoint.value_or(QString()));
    m_key->setText(connection->apiKey.value_or(QString()));
    m_secret->setText(connection->apiSecret.value_or(QString()));
    const std::optional<OrderedJson> extra = Json::tryParse(connection->extraConfig.value_or(QString()).toUtf8());
    // Anything but a JSON object leaves the service's own fields blank, while the fixed fields
    // above keep their values.
    if (!extra || !extra->is_object())
        return;
    for (auto it = m_custom.cbegin(); it != m_custom.cend(); ++it) {
        const auto member = extra->find(Json::str(it.key()));
        // Text is shown without quotes, other values as their JSON form. Example: a stored number
        // 5 appears as 5, and readInto() later writes it back as the string "5".
        if (member != extra->end())
            it.value()->setText(member->is_string() ? Json::qstr(member->get<std::string>()) : QString::fromUtf8(Json::dump(*member)));
    }
}

// Only the connection's name, address, keys and extra configuration are assigned; the model's
// other members keep what the caller put there.
void ImportConnectionForm::readInto(IntegrationModel &model, const IntegrationDefinition &source) const
{
    model.nomeConnessione = m_name->text().trimmed().isEmpty() ? source.name : m_name->text().trimmed();
    // A blank field is stored as an empty string, not as an unset value. Fields that render() has
    // hidden are read as well.
    model.urlEndpoint = m_url->text().trimmed();
    model.apiKey = m_key->text().trimmed();
    model.apiSecret = m_secret->text().trimmed();
    OrderedJson extra = OrderedJson::object();
    for (const IntegrationCustomField &custom : source.customFields) {
        // The lookup gives null when populate() did not build a field for this key, hence the test
        // before use.
        const QLineEdit *field = m_custom.value(custom.key);
        if (field && !field->text().trimmed().isEmpty())
            extra[Json::str(custom.key)] = Json::str(field->text().trimmed());
    }
    if (!extra.empty())
        model.extraConfig = QString::fromUtf8(Json::dump(extra));
}

// Can run as often as the state changes, since typed text is left alone. The source should be the
// service last given to populate(): the section's visibility comes from source, its fields from
// populate().
void ImportConnectionForm::render(const IntegrationDefinition &source, bool testing, bool canDelete,
                                  std::optional<bool> success, const QString &message)
{
    const QColor brand = source.brandColorFor(AppTheme::isDark(this));
    m_boxHeading->setText(I18n::tr(QStringLiteral("Credenziali & Parametri API ({name})"), {{QStringLiteral("name"), I18n::tr(source.name)}}));
    Parts::setTextColor(m_boxHeading, brand);
    m_urlLabel->setText(I18n::tr(source.urlLabel));
    m_url->setPlaceholderText(I18n::tr(source.urlHint));
    m_urlLabel->setVisible(source.hasUrl);
    m_url->setVisible(source.hasUrl);
    m_keyLabel->setText(I18n::tr(source.apiKeyLabel));
    // A service without a secret label gets an empty text; whether the row appears is decided by
    // showsSecret().
    m_secretLabel->setText(I18n::tr(source.apiSecretLabel.value_or(QString())));
    m_secretLabel->setVisible(source.showsSecret());
    m_secret->setVisible(source.showsSecret());
    m_advanced->setVisible(!source.customFields.isEmpty());

    // Disabled during a test so that a second one cannot be started from here. Saving and deleting
    // stay available.
    m_test->setEnabled(!testing);
    m_test->setText(testing ? I18n::tr(QStringLiteral("Verifica in corso...")) : I18n::tr(QStringLiteral("Testa Connessione")));
    Parts::setButtonBusy(m_test, m_testSpinner, testing, AppIcons::icon(Glyph::check, AppTheme::onHeaderColor(), 16));
    m_delete->setVisible(canDelete);

    // Three states: no value hides the banner, true shows it in the confirm colour, false in the
    // danger colour.
    m_banner->setVisible(success.has_value());
    if (success) {
        const QColor tone = AppTheme::color(*success ? AppColors::confirm : AppColors::danger);
        // One tone serves the fill, the stronger border and the icon, so the outcome reads the
        // same in all three.
        Parts::restyleBox(m_banner, Parts::tint(tone, 30), Parts::tint(tone, 90));
        m_bannerIcon->setPixmap(AppIcons::pixmap(*success ? Glyph::checkCircle : Glyph::errorCircle, tone, 20));
        m_bannerText->setText(message);
    }
}
