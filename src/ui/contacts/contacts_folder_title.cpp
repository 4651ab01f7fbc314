// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contacts_folder_title.h"

#include "core/database/system_folders.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Shows a folder as icon, name and description, and turns a press into a request to edit it. Three
// static functions choose name, glyph and colour from the folder id and the folder's stored
// values: no id stands for all contacts, 0 for the unassigned ones, the system ids have fixed
// answers and other ids are looked up or read from those values. `render` puts the results into
// the labels and records in `m_editable` whether a press counts, which `event` then checks. Fonts
// and text colours come from `restyle`, which the constructor does not call.
ContactsFolderTitle::ContactsFolderTitle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBlock"));
    auto *titleRow = new QHBoxLayout(this);
    titleRow->setContentsMargins(0, 0, 8, 0);
    titleRow->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(24, 24);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("gridTitle"));
    // A folder's name is free text, so something like "<b>" has to show as typed and not be read
    // as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("gridDescription"));
    m_description->setTextFormat(Qt::PlainText);
    // Equal stretches above and below keep the texts centred in height, also when the description
    // is hidden and the title stands alone.
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_description);
    titles->addStretch();
    titleRow->addWidget(m_icon);
    titleRow->addLayout(titles);
}

// Fixed ids are answered before the list is searched, so an entry of `folders` with one of those
// ids would not change the title. The fixed names are translated, while a listed folder's `nome`
// is returned as stored.
QString ContactsFolderTitle::titleFor(std::optional<qint64> folderId, const QList<FolderModel> &folders)
{
    if (!folderId)
        return I18n::tr(QStringLiteral("Tutti i Contatti"));
    switch (*folderId) {
    case 0:
        return I18n::tr(QStringLiteral("Cartelle e Contatti (Non assegnati)"));
    case SystemFolders::newRemovalsFolderId:
        return I18n::tr(QStringLiteral("Nuove Rimozioni"));
    case SystemFolders::blockListFolderId:
        return I18n::tr(QStringLiteral("Block List"));
    case SystemFolders::newSubscriptionsFolderId:
        return I18n::tr(QStringLiteral("Nuove Iscrizioni"));
    case SystemFolders::trashFolderId:
        return I18n::tr(QStringLiteral("Cestino"));
    default:
        break;
    }
    for (const FolderModel &folder : folders) {
        if (folder.id == folderId)
            return folder.nome;
    }
    // Reached when the list does not hold the id; for id 42 the untranslated text reads "Cartella
    // Custom ID #42".
    return I18n::tr(QStringLiteral("Cartella Custom ID #{id}"), {{QStringLiteral("id"), QString::number(*folderId)}});
}

// `iconKey` counts only for an id outside the switch. An absent key, or one not in the table,
// gives the open folder; the match is case-sensitive, so "Star" does not find the star.
AppIcons::Glyph ContactsFolderTitle::glyphFor(std::optional<qint64> folderId, const std::optional<QString> &iconKey)
{
    using AppIcons::Glyph;
    if (!folderId)
        return Glyph::group;
    switch (*folderId) {
    case 0:
        return Glyph::folderOpen;
    case SystemFolders::newRemovalsFolderId:
        return Glyph::personRemove;
    case SystemFolders::blockListFolderId:
        return Glyph::block;
    case SystemFolders::newSubscriptionsFolderId:
        return Glyph::personAdd;
    case SystemFolders::trashFolderId:
        return Glyph::trash;
    default:
        break;
    }
    // Only these five keys are told apart here; the sidebar knows more.
    static const QHash<QString, Glyph> byKey{{QStringLiteral("label"), Glyph::label},
                                             {QStringLiteral("star"), Glyph::star},
                                             {QStringLiteral("favorite"), Glyph::heart},
                                             {QStringLiteral("work"), Glyph::briefcase},
                                             {QStringLiteral("group"), Glyph::group}};
    return byKey.value(iconKey.value_or(QString()), Glyph::folderOpen);
}

// Ids in the switch ignore `colorText`. With no id the text is still read, unlike in `titleFor`
// and `glyphFor`, which return at once. A missing or blank text gives the accent colour.
QColor ContactsFolderTitle::iconColorFor(std::optional<qint64> folderId, const std::optional<QString> &colorText)
{
    const QColor standard = QColor::fromRgba(AppColors::accent);
    if (folderId) {
        switch (*folderId) {
        case 0:
            return standard;
        case SystemFolders::newRemovalsFolderId:
            return QColor::fromRgba(AppColors::removalsRow);
        case SystemFolders::blockListFolderId:
            return QColor::fromRgba(AppColors::blockListRow);
        case SystemFolders::newSubscriptionsFolderId:
            return QColor::fromRgba(AppColors::subscriptionsRow);
        case SystemFolders::trashFolderId:
            return QColor::fromRgba(AppColors::trashRow);
        default:
            break;
        }
    }
    if (!colorText || colorText->trimmed().isEmpty())
        return standard;
    // Removing "#" before trimming keeps blanks around it out of the length test. "#FF8800"
    // becomes "FFFF8800", an opaque orange; "#80FF0000" already has eight digits and keeps its own
    // alpha of 128.
    QString hex = QString(*colorText).remove(QLatin1Char('#')).trimmed();
    if (hex.size() == 6)
        hex.prepend(QLatin1String("FF"));
    bool ok = false;
    // Text that is not hexadecimal, or does not fit 64 bits, leaves `ok` false and ends in the
    // accent colour. A longer value that fits keeps its low 32 bits: "12FF0000FF" reads as
    // FF0000FF, opaque blue.
    const quint64 value = hex.toULongLong(&ok, 16);
    if (!ok)
        return standard;
    // Read as 32-bit ARGB: a text of another length is taken as it reads (#ABC is transparent).
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFu));
}

void ContactsFolderTitle::render(std::optional<qint64> folderId, const QList<FolderModel> &folders,
                                 const std::optional<FolderModel> &current)
{
    m_title->setText(titleFor(folderId, folders));
    m_icon->setPixmap(AppIcons::pixmap(glyphFor(folderId, current ? std::optional<QString>(current->icona) : std::nullopt),
                                       iconColorFor(folderId, current ? current->colore : std::nullopt), 24,
                                       devicePixelRatioF()));
    const QString description = current ? current->descrizione : QString();
    m_description->setText(description.isEmpty() ? QString() : I18n::tr(description));
    // Hidden and not just blank, so that the layout gives its height back to the title.
    m_description->setVisible(!description.isEmpty());
    // The cursor and `m_editable` follow the same condition, so the hand appears only where
    // `event` takes the press.
    setCursor(current ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_editable = current.has_value();
}

// Changes a copy of each label's font, so the family stays as it was. The icon is not redrawn
// here; its colour changes with the next `render`.
void ContactsFolderTitle::restyle()
{
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(14);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::strongText, this))));
    QFont small = m_description->font();
    small.setPixelSize(10);
    m_description->setFont(small);
    m_description->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::hint))));
}

// Only the event's type is looked at, so any mouse button counts. The second press of a double
// click arrives as another type and sends no second request.
bool ContactsFolderTitle::event(QEvent *event)
{
    // Taken before the widget's own handling: the press goes no further.
    if (event->type() == QEvent::MouseButtonPress && m_editable) {
        Q_EMIT editFolderRequested();
        return true;
    }
    return QWidget::event(event);
}
