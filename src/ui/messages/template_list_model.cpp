// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/messages/template_list_model.h"

#include "core/l10n/i18n.h"
#include "ui/preview/template_thumbnail_renderer.h"

#include <QImage>

// Serves template records to a view and ties each one to its picture, which stays in the shared
// renderer. m_keys runs parallel to m_records and holds the key of each row's picture, empty until
// one is requested. requestThumbnails fills the keys and schedules what the renderer has not
// cached; when a picture is ready, the rows with its key announce a change and data() fetches it.
// The filter model on top narrows the rows by filter and search text.
TemplateListModel::TemplateListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    connect(&TemplateThumbnailRenderer::instance(), &TemplateThumbnailRenderer::thumbnailReady, this,
            [this](const QByteArray &key, const QImage &) { thumbnailReady(key); });
}

void TemplateListModel::setRecords(QList<TemplateRecord> records)
{
    // A reload keeps the pictures of the documents it still shows: no blank cell in between.
    QHash<QString, QByteArray> known;
    // Keys are matched by document content, not by id, so an edited template starts blank. They
    // must be collected before the records are replaced.
    for (int row = 0; row < m_records.size(); ++row)
        if (!m_keys[row].isEmpty())
            known.insert(m_records[row].jsonBlocks, m_keys[row]);
    beginResetModel();
    m_records = std::move(records);
    m_keys = QList<QByteArray>(m_records.size());
    for (int row = 0; row < m_records.size(); ++row)
        m_keys[row] = known.value(m_records[row].jsonBlocks);
    endResetModel();
}

std::optional<int> TemplateListModel::rowOf(qint64 id) const
{
    for (int row = 0; row < m_records.size(); ++row)
        if (m_records[row].id == id)
            return row;
    return std::nullopt;
}

void TemplateListModel::setSelectedId(std::optional<qint64> id)
{
    if (id == m_selected)
        return;
    const std::optional<qint64> previous = m_selected;
    // Set before the signals, because a view may call data() at once. An id that has no row here
    // is kept but announces nothing.
    m_selected = id;
    for (const std::optional<qint64> &changed : {previous, id})
        if (const auto row = changed ? rowOf(*changed) : std::nullopt)
            Q_EMIT dataChanged(index(*row), index(*row), {SelectedRole});
}

void TemplateListModel::requestThumbnails(const QList<int> &rows)
{
    TemplateThumbnailRenderer &renderer = TemplateThumbnailRenderer::instance();
    QList<TemplateThumbnailRenderer::Job> jobs;
    for (int row : rows) {
        if (row < 0 || row >= m_records.size())
            continue;
        const QString &json = m_records[row].jsonBlocks;
        const TemplateThumbnailRenderer::Document document = renderer.document(json);
        // A cached picture is announced only when the row's key is new; otherwise the row has
        // already shown it. A known key whose picture is no longer cached is scheduled again.
        const bool known = m_keys[row] == document.key;
        m_keys[row] = document.key;
        if (renderer.cached(document.key)) {
            if (!known)
                Q_EMIT dataChanged(index(row), index(row), {ThumbnailRole});
        } else {
            jobs.append({document.key, document.html, json});
        }
    }
    renderer.schedule(jobs);
}

void TemplateListModel::forgetThumbnails()
{
    // The rows stay blank until requestThumbnails is called again; the renderer's pictures are not
    // touched here.
    m_keys = QList<QByteArray>(m_records.size());
    if (!m_records.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_records.size()) - 1), {ThumbnailRole});
}

void TemplateListModel::thumbnailReady(const QByteArray &key)
{
    // The loop goes on after a match, since templates with equal content share a key. A key that
    // no row holds any more is ignored.
    for (int row = 0; row < m_keys.size(); ++row)
        if (m_keys[row] == key)
            Q_EMIT dataChanged(index(row), index(row), {ThumbnailRole});
}

int TemplateListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant TemplateListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TemplateRecord &record = m_records[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return record.name();
    case IdRole:
        return record.id;
    case CategoryRole: {
        const std::optional<QString> category = record.category();
        return category ? I18n::tr(*category) : I18n::tr(QStringLiteral("I miei template"));
    }
    case ThumbnailRole: {
        const QByteArray &key = m_keys[index.row()];
        if (key.isEmpty())
            return QImage();
        // The picture may still be in the making, in which case the cell gets a null image.
        return TemplateThumbnailRenderer::instance().cached(key).value_or(QImage());
    }
    case SelectedRole:
        // An empty m_selected equals no id, so then no row is selected.
        return m_selected == record.id;
    default:
        return {};
    }
}

TemplateFilterModel::TemplateFilterModel(TemplateListModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_source(source)
{
    setSourceModel(source);
}

void TemplateFilterModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    // Runs filterAcceptsRow again over the source rows; the early return above spares that work.
    invalidateFilter();
}

void TemplateFilterModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    invalidateFilter();
}

QList<TemplateRecord> TemplateFilterModel::records() const
{
    QList<TemplateRecord> shown;
    // Collects the records in the order shown; each row must be mapped back, as proxy and source
    // rows differ once something is filtered out.
    for (int row = 0; row < rowCount(); ++row)
        shown.append(m_source->record(mapToSource(index(row, 0)).row()));
    return shown;
}

bool TemplateFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return TemplateLibraryNotifier::matches(m_source->record(sourceRow), m_filter, m_search);
}
