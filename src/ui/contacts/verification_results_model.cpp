// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/verification_results_model.h"

#include "core/contacts/contact_verification.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QFont>

namespace Names = VerificationNames;

// Presents the flagged entries of one verification run as a flat table of four columns. Only the
// row count is kept here: data() and selectionState() read the run's entries directly, and
// setData() writes a tick back to the run. The run's changed() leads to refresh(), which turns the
// difference between m_rows and the entry count into the signals that views need. m_rows is the
// count already announced to the views, so after construction it changes only between a begin and
// an end call.
VerificationResultsModel::VerificationResultsModel(ContactVerification &run, QObject *parent)
    : QAbstractTableModel(parent)
    , m_run(run)
    , m_rows(int(run.entries().size()))
{
    connect(&run, &ContactVerification::changed, this, &VerificationResultsModel::refresh);
}

void VerificationResultsModel::refresh()
{
    const int rows = int(m_run.entries().size());
    if (rows < m_rows) {
        // Fixed entries left the list.
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // With 5 rows announced and 8 entries in the run, rows 5 to 7 are inserted.
    if (rows > m_rows) {
        // The run only ever appends.
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    // changed() does not say which entry differs, so the whole grid is repainted. With no rows
    // there is no valid last index to name.
    if (rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount_ - 1));
}

int VerificationResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int VerificationResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QColor VerificationResultsModel::tagColor(const QString &tag)
{
    // Holds names of checks and phases beside the entry tags, so other widgets can colour those
    // too. An unknown name gets the idle colour.
    static const QHash<QString, QRgb> colours{
        {Names::disposable, AppColors::checkDisposable}, {Names::prefix20, AppColors::checkPrefix20},
        {Names::digitsOnly, AppColors::checkDigits},     {Names::duplicate, AppColors::checkDuplicate},
        {Names::duplicates, AppColors::checkDuplicate},  {Names::typo, AppColors::checkTypo},
        {Names::syntax, AppColors::checkSyntax},         {Names::noReplyTag, AppColors::checkNoReply},
        {Names::noReplyCheck, AppColors::checkNoReply},  {Names::dns, AppColors::checkDns},
        {Names::dnsPhase, AppColors::checkDns},          {Names::mx, AppColors::checkMx},
        {Names::completed, AppColors::checkDone},
    };
    return AppTheme::color(colours.value(tag, AppColors::checkIdle));
}

namespace {

AppIcons::Glyph tagGlyph(const QString &tag)
{
    static const QHash<QString, AppIcons::Glyph> glyphs{
        {Names::disposable, AppIcons::Glyph::trash},     {Names::prefix20, AppIcons::Glyph::pencil},
        {Names::digitsOnly, AppIcons::Glyph::numbers},   {Names::duplicate, AppIcons::Glyph::copy},
        {Names::typo, AppIcons::Glyph::spellCheck},      {Names::syntax, AppIcons::Glyph::errorOutline},
        {Names::noReplyTag, AppIcons::Glyph::block},     {Names::dns, AppIcons::Glyph::globe},
        {Names::mx, AppIcons::Glyph::mail},
    };
    return glyphs.value(tag, AppIcons::Glyph::errorOutline);
}

}

QVariant VerificationResultsModel::data(const QModelIndex &index, int role) const
{
    // Bounded by the announced count, not by the run's, which may already be ahead of it.
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const InvalidContactEntry &entry = m_run.entries()[index.row()];
    // These roles describe the entry as a whole and answer the same in every column.
    switch (role) {
    case tagRole:
        return entry.tag;
    case tagColorRole:
        return tagColor(entry.tag);
    case highlightedRole:
        // Two empty optionals compare equal, so the id must exist first: a contact without one is
        // never highlighted.
        return entry.contact.id.has_value() && entry.contact.id == m_run.highlightedContactId();
    default:
        break;
    }
    switch (index.column()) {
    case selectColumn:
        if (role == Qt::CheckStateRole)
            return entry.selected ? Qt::Checked : Qt::Unchecked;
        break;
    case iconColumn:
        if (role == Qt::DecorationRole)
            return AppIcons::pixmap(tagGlyph(entry.tag), tagColor(entry.tag), 24);
        if (role == Qt::ToolTipRole)
            return Names::label(entry.tag);
        break;
    case emailColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return entry.contact.email;
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        break;
    case reasonColumn:
        // The local phases store translated reasons, the DNS phase its Italian ones.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return I18n::tr(entry.reason);
        break;
    default:
        break;
    }
    return {};
}

bool VerificationResultsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the tick of the first column can be written; every other edit is refused.
    if (!index.isValid() || index.column() != selectColumn || role != Qt::CheckStateRole)
        return false;
    // Qt::Checked is 2, so a partial state (1) counts as not selected.
    m_run.setSelected(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags VerificationResultsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without this flag the standard delegate draws the box but ignores clicks on it.
    if (index.column() == selectColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant VerificationResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The box and icon columns fall through to an empty title.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == emailColumn)
        return I18n::tr(QStringLiteral("Email"));
    if (section == reasonColumn)
        return I18n::tr(QStringLiteral("Motivo"));
    return {};
}

Qt::CheckState VerificationResultsModel::selectionState() const
{
    const auto &entries = m_run.entries();
    const auto selected = std::count_if(entries.begin(), entries.end(), [](const InvalidContactEntry &e) { return e.selected; });
    // Tested before the comparison below: with no entries, 0 == 0 would otherwise read as
    // everything selected. Two ticks out of three give the partial state.
    if (selected == 0)
        return Qt::Unchecked;
    return selected == entries.size() ? Qt::Checked : Qt::PartiallyChecked;
}
