// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/import_source.h"

#include "core/import_export/import_export_service.h"
#include "core/l10n/i18n.h"

#include <QFileInfo>

QString FileImportSource::extension() const
{
    return ImportExportService::fileExtension(m_path);
}

QString FileImportSource::title() const
{
    return QFileInfo(m_path).fileName();
}

QCoro::Task<ImportRows> FileImportSource::loadRows(std::optional<QString> separator)
{
    const QString path = m_path; // the source may go before the read ends
    co_return co_await ImportExportService().readRawRows(path, separator);
}

int ServiceImportSource::pageSizeFor(const QString &serviceType)
{
    if (serviceType == QLatin1String("pipedrive"))
        return 500;
    if (serviceType == QLatin1String("shopify"))
        return 250;
    return 100;
}

QString ServiceImportSource::title() const
{
    return I18n::tr(QStringLiteral("Dati importati via API / Cloud"));
}

QCoro::Task<ImportRows> ServiceImportSource::loadRows(std::optional<QString>)
{
    // A copy: QCoro 0.8 moves from an lvalue that is co_returned, even a member.
    co_return ImportRows(m_firstPage);
}
