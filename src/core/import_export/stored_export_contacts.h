// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/contact_dao.h"
#include "core/import_export/contact_export.h"

// The contact store as the export's source.
class StoredExportContacts : public ExportContactSource
{
public:
    explicit StoredExportContacts(DbHelper &helper = DbHelper::instance()) : m_dao(helper) {}
    // Nothing is kept between calls: each one asks the DAO again and hands back the whole list at
    // once.
    QList<ContactModel> allContacts() override { return m_dao.getAllContacts(); }
    QList<ContactModel> contactsInFolder(qint64 folderId) override { return m_dao.getContactsByFolder(folderId); }

private:
    // Held by value, so it lives exactly as long as this source.
    ContactDao m_dao;
};
