// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/profile/user_profile_dialog.h"

#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "core/services/user_profile.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/profile/profile_picture_source.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

using AppIcons::Glyph;

namespace {

// Shows the user's name, picture and AI token amount, and writes changes of name and picture
// through UserProfile. The constructor builds the header and the body first, then the buttons and
// their connections, and last loads the stored picture. The edit, saving and picture states are
// kept in members, and render() carries them over to the widgets after a change. Picking and
// deleting a picture are coroutines that may outlive the dialog, so they check a guarded pointer
// after each wait before touching it again.
constexpr int dialogWidth = 700;
constexpr int bodyHeight = 380; // with the header and the action bar, 700 in all
constexpr int labelColumn = 180;

QToolButton *roundButton(Glyph glyph, QRgb fill, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    // The radius of 16 in the style sheet below is half of this side, which makes the button a
    // circle; the two must change together.
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(16, 16));
    button->setIcon(AppIcons::icon(glyph, AppTheme::onHeaderColor(), 16));
    button->setCursor(Qt::PointingHandCursor);
    const QColor c = AppTheme::color(fill);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 2px solid %2; border-radius: 16px; padding: 0; }"
                                         "QToolButton:hover { background: %3; }")
                              .arg(c.name(), AppTheme::onHeaderColor().name(), c.darker(115).name()));
    return button;
}

QLabel *plain(const QString &text, const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    // Names come from the user, so text that looks like markup must be shown as typed and not
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Keeps a row of the body from looking blank when its value is empty.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

}

ProfileAvatarView::ProfileAvatarView(QWidget *parent)
    : QWidget(parent)
    , m_spinner(new BusySpinner(this))
    , m_delete(roundButton(Glyph::trash, AppColors::danger, QStringLiteral("profileDeletePicture"), this))
    , m_camera(roundButton(Glyph::camera, AppColors::confirm, QStringLiteral("profilePickPicture"), this))
{
    setObjectName(QStringLiteral("profileAvatar"));
    // The extra 8 leaves 4 pixels around the circle, which paintEvent() therefore starts at (4,
    // 4).
    setFixedSize(diameter + 8, diameter + 8);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_spinner->hide();
    // On the rim, lower left and lower right.
    m_delete->move(0, height() - m_delete->height());
    m_camera->move(width() - m_camera->width(), height() - m_camera->height());
}

// Takes over the complete state at once and repaints. The delete button is visible only when there
// is a picture to delete.
void ProfileAvatarView::show(const QImage &picture, const QString &initials, bool busy)
{
    m_picture = picture;
    m_initials = initials;
    m_busy = busy;
    m_spinner->setVisible(busy);
    m_delete->setVisible(!picture.isNull());
    update();
}

void ProfileAvatarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(4, 4, diameter, diameter);
    QPainterPath path;
    path.addEllipse(circle);
    // The disc is filled first and serves as background for the initials, for transparent parts of
    // a picture and for the spinner.
    painter.fillPath(path, AppTheme::onHeaderColor());
    // While busy the disc stays empty, and the spinner, a child widget, appears on top of it.
    if (m_busy)
        return;
    if (!m_picture.isNull()) {
        painter.save();
        painter.setClipPath(path);
        // The picture is scaled until its shorter edge fills the circle, then centred, and the
        // clip path cuts off the rest. For a circle of 100, a 400 x 200 picture is drawn at 200 x
        // 100 and loses 50 at the left and at the right.
        const QSizeF side = QSizeF(m_picture.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(circle.center() - QPointF(side.width() / 2, side.height() / 2), side), m_picture);
        painter.restore();
        return;
    }
    QFont font = this->font();
    font.setPixelSize(36);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(AppTheme::accentColor());
    painter.drawText(circle, Qt::AlignCenter, m_initials);
}

UserProfileDialog::UserProfileDialog(UserProfile &profile, ProfilePictureSource &pictures, const QVariantMap &profileMap,
                                     QWidget *parent)
    : CustomAlertDialog(
          [] {
              Inputs inputs;
              inputs.title = I18n::tr(QStringLiteral("Profilo Utente"));
              inputs.maxWidth = dialogWidth;
              inputs.contentPadding = QMargins(32, 24, 32, 24);
              inputs.stretchHeader = true;
              inputs.headerPadding = QMargins(24, 16, 16, 20);
              return inputs;
          }(),
          parent)
    , m_profile(profile)
    , m_pictures(pictures)
{
    setObjectName(QStringLiteral("userProfileDialog"));
    // Formatted once, so the header and the body show the same text.
    const QString tokens = UserProfile::formatNumber(profileMap.value(QStringLiteral("tokens_ai")));
    setHeaderLeading(new QWidget)->setFixedWidth(0);
    // Both builders have to run before the connections and setEditing() below, which use the
    // avatar, the name field and the stack created in them.
    buildHeader(tokens);
    setContent(buildBody(tokens));

    m_edit = addAction(AppButtons::outlined(I18n::tr(QStringLiteral("Modifica Dati")),
                                            AppIcons::icon(Glyph::pencil, AppTheme::accentColor(), 16)));
    m_edit->setObjectName(QStringLiteral("profileEdit"));
    m_cancel = addAction(AppButtons::neutral(I18n::tr(QStringLiteral("Annulla"))));
    m_cancel->setObjectName(QStringLiteral("profileCancel"));
    m_cancel->setIcon(AppIcons::icon(Glyph::close, AppTheme::color(AppColors::neutralText, this), 16));
    m_save = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Salva Modifiche")),
                                          AppIcons::icon(Glyph::save, AppTheme::onHeaderColor(), 16)));
    m_save->setObjectName(QStringLiteral("profileSave"));
    connect(m_edit, &QPushButton::clicked, this, [this] { setEditing(true); });
    // Puts the stored name back into the field before leaving edit mode, so typed but unsaved text
    // is dropped and render() shows the old name.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_nameField->setText(m_profile.displayName());
        setEditing(false);
    });
    connect(m_save, &QPushButton::clicked, this, &UserProfileDialog::_saveProfile);
    // The returned task is dropped. A QCoro task starts at once and runs on without an owner,
    // which is why the coroutine itself has to notice that the dialog is gone.
    connect(m_avatar->cameraButton(), &QToolButton::clicked, this, [this] { _pickAndSaveImage(); });
    connect(m_avatar->deleteButton(), &QToolButton::clicked, this, [this] { _deleteImage(); });

    // The field is filled first, because setEditing() ends in render(), which copies the field's
    // text to the read-only label.
    m_nameField->setText(m_profile.displayName());
    setEditing(false);
    _loadLocalImage();
}

// Places the token amount beside the title and the avatar with the name below it. It creates
// m_avatar, m_headerName and m_headerTokens, which are null until then or unset.
QWidget *UserProfileDialog::buildHeader(const QString &tokens)
{
    auto *tokenBox = new QWidget;
    auto *tokenColumn = new QVBoxLayout(tokenBox);
    tokenColumn->setContentsMargins(0, 0, 0, 0);
    tokenColumn->setSpacing(2);
    auto *caption = plain(I18n::tr(QStringLiteral("Token AI disponibili")), "profileTokensCaption", tokenBox);
    // Replaces the object name plain() has just given, so the label is found only under this one.
    caption->setObjectName(QStringLiteral("dialogSubtitle"));
    tokenColumn->addWidget(caption, 0, Qt::AlignRight);
    auto *amountRow = new QHBoxLayout;
    amountRow->setSpacing(6);
    auto *sparkle = new QLabel(tokenBox);
    sparkle->setPixmap(AppIcons::pixmap(Glyph::sparkle, AppTheme::onHeaderColor(), 18));
    // The stretch takes the free width on the left, so the icon and the amount end at the right
    // edge like the caption above them.
    amountRow->addStretch(1);
    amountRow->addWidget(sparkle);
    m_headerTokens = plain(tokens, "profileHeaderTokens", tokenBox);
    m_headerTokens->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(AppTheme::onHeaderColor().name()));
    amountRow->addWidget(m_headerTokens);
    tokenColumn->addLayout(amountRow);
    setTitleTrailing(tokenBox);

    auto *centre = new QWidget;
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    m_avatar = new ProfileAvatarView(centre);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    // Stays empty until render() fills in the stored name or its substitute.
    m_headerName = plain(QString(), "profileHeaderName", centre);
    m_headerName->setAlignment(Qt::AlignCenter);
    m_headerName->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 700;").arg(AppTheme::onHeaderColor().name()));
    column->addWidget(m_headerName);
    return setHeaderBottom(centre);
}

QWidget *UserProfileDialog::buildBody(const QString &tokens)
{
    auto *body = new QWidget;
    body->setMinimumHeight(bodyHeight);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    grid->setColumnMinimumWidth(0, labelColumn);
    grid->setColumnStretch(1, 1);
    auto *nameLabel = plain(I18n::tr(QStringLiteral("Nome")), "profileNameLabel", body);
    nameLabel->setProperty("role", QStringLiteral("muted"));
    grid->addWidget(nameLabel, 0, 0);
    // The label and the field share one grid cell, so switching to editing swaps them in place.
    m_nameStack = new QStackedWidget(body);
    m_nameValue = plain(QString(), "profileNameValue", m_nameStack);
    m_nameField = new QLineEdit(m_nameStack);
    m_nameField->setObjectName(QStringLiteral("profileNameField"));
    m_nameStack->addWidget(m_nameValue);
    m_nameStack->addWidget(m_nameField);
    // Fixed at the height of the field, so the rows below do not move when the page changes.
    m_nameStack->setFixedHeight(m_nameField->sizeHint().height());
    grid->addWidget(m_nameStack, 0, 1);
    // Keeps the read-only label in step with the field, also when the code sets the text; an
    // emptied field gives a dash.
    connect(m_nameField, &QLineEdit::textChanged, this, [this](const QString &text) { m_nameValue->setText(orDash(text)); });

    auto *section = plain(I18n::tr(QStringLiteral("Dettagli Account")).toUpper(), "profileSection", body);
    section->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 700; letter-spacing: 1px;"));
    section->setProperty("role", QStringLiteral("muted"));
    // The heading spans both columns and sits at the bottom of a row at least 48 high, which
    // leaves the gap above it.
    grid->addWidget(section, 1, 0, 1, 2, Qt::AlignBottom);
    grid->setRowMinimumHeight(1, 48);
    auto *tokensLabel = plain(I18n::tr(QStringLiteral("Token AI Disponibili")), "profileTokensLabel", body);
    tokensLabel->setProperty("role", QStringLiteral("muted"));
    grid->addWidget(tokensLabel, 2, 0);
    m_tokensValue = plain(orDash(tokens), "profileTokensValue", body);
    grid->addWidget(m_tokensValue, 2, 1);
    // The empty last row takes the spare height and keeps the others together at the top.
    grid->setRowStretch(3, 1);
    return body;
}

// Switches between reading and editing: the name's page and the visible buttons change together,
// so Edit is never shown beside Cancel and Save.
void UserProfileDialog::setEditing(bool editing)
{
    m_editing = editing;
    // The cast gives both branches a common type; a QLineEdit pointer and a QLabel pointer have
    // none that the conditional operator would find by itself.
    m_nameStack->setCurrentWidget(editing ? static_cast<QWidget *>(m_nameField) : m_nameValue);
    m_edit->setVisible(!editing);
    m_cancel->setVisible(editing);
    m_save->setVisible(editing);
    if (editing)
        m_nameField->setFocus();
    render();
}

// Brings the widgets in line with the members and can be called at any time after the constructor
// has built them. The header and the initials follow the stored name, while the body follows the
// field, so typing does not alter the header before a save.
void UserProfileDialog::render()
{
    const QString stored = m_profile.displayName().trimmed();
    m_headerName->setText(stored.isEmpty() ? I18n::tr(QStringLiteral("Utente Corvane")) : stored);
    m_nameValue->setText(orDash(m_nameField->text()));
    m_avatar->show(m_picture, UserProfile::initials(stored), m_pictureBusy);
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? I18n::tr(QStringLiteral("Salvataggio...")) : I18n::tr(QStringLiteral("Salva Modifiche")));
}

void UserProfileDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is swallowed during a save; in other states it goes to the base class with the
    // remaining keys.
    if (event->key() == Qt::Key_Escape && m_saving)
        return event->accept();
    CustomAlertDialog::keyPressEvent(event);
}

void UserProfileDialog::_loadLocalImage()
{
    try {
        if (const std::optional<QString> file = m_profile.existingPicture()) {
            QImageReader reader(*file);
            reader.setAutoTransform(true);
            // A file that cannot be decoded gives a null image, and the avatar then falls back to
            // the initials.
            m_picture = reader.read();
        }
    } catch (...) {
        // No picture shown.
    }
    render();
}

void UserProfileDialog::_saveProfile()
{
    m_saving = true;
    render();
    // The settings file absorbs its own write errors; the name stays in force for this run.
    m_profile.setDisplayName(m_nameField->text());
    // Cleared before setEditing(), whose render() would otherwise leave the save button disabled
    // with its progress text.
    m_saving = false;
    // Read back from the profile, so the field shows the name as the profile now reports it.
    m_nameField->setText(m_profile.displayName());
    setEditing(false);
}

QCoro::Task<> UserProfileDialog::_pickAndSaveImage()
{
    // The dialog can be destroyed while the coroutine is suspended. The guarded pointer then turns
    // null and is tested after each wait, before any member is used.
    QPointer<UserProfileDialog> self(this);
    try {
        const std::optional<QString> file = co_await m_pictures.pickPicture(this);
        // Nothing has been changed yet, so a cancelled choice needs no clean-up and no repaint.
        if (!file || !self)
            co_return;
        // Started apart from the co_await: GCC 12 destroys a temporary argument there twice.
        QCoro::Task<std::optional<QByteArray>> cropping = m_pictures.cropToSquare(*file, this);
        const std::optional<QByteArray> jpeg = co_await std::move(cropping);
        if (!jpeg || !self)
            co_return;
        // Set only once the cropped bytes are there: no spinner turns while the user is still
        // choosing and cropping.
        m_pictureBusy = true;
        render();
        m_profile.savePicture(*jpeg);
        // Empties Qt's pixmap cache for the whole process, so nothing drawn later can take the old
        // picture from it.
        QPixmapCache::clear();
        // Suspends without blocking the event loop: the spinner keeps turning, and the dialog may
        // be closed meanwhile.
        co_await QCoro::sleepFor(savedPicturePause);
        if (!self)
            co_return;
        QImage picture;
        // Decodes the same bytes that were just saved instead of reading the file again.
        picture.loadFromData(*jpeg, "JPEG");
        m_picture = picture;
        m_pictureBusy = false;
        render();
    } catch (...) {
        // An error that arrives after the dialog is gone is dropped, as there is nothing left to
        // update.
        if (self)
            pictureWorkFailed(I18n::tr(QStringLiteral("Errore durante il salvataggio dell'immagine: {error}"),
                                       {{QStringLiteral("error"), AsyncError::from(std::current_exception()).message}}));
    }
}

// Common end of a failed save or deletion. Both change m_picture only after their pause, so
// clearing the busy flag brings back the picture shown before.
void UserProfileDialog::pictureWorkFailed(const QString &message)
{
    m_pictureBusy = false;
    render();
    AppNotify::error(message);
}

QCoro::Task<> UserProfileDialog::_deleteImage()
{
    QPointer<UserProfileDialog> self(this);
    try {
        // Without a stored picture there is nothing to do. The test lies inside the try block, so
        // an exception from it is reported like a failed deletion.
        if (!m_profile.existingPicture())
            co_return;
        m_pictureBusy = true;
        render();
        m_profile.deletePicture();
        QPixmapCache::clear();
        co_await QCoro::sleepFor(deletedPicturePause);
        if (!self)
            co_return;
        // The null image makes render() hide the delete button and paint the initials again.
        m_picture = QImage();
        m_pictureBusy = false;
        render();
    } catch (...) {
        if (self)
            pictureWorkFailed(I18n::tr(QStringLiteral("Errore durante l'eliminazione dell'immagine: {error}"),
                                       {{QStringLiteral("error"), AsyncError::from(std::current_exception()).message}}));
    }
}
