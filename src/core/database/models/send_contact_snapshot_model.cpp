// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/send_contact_snapshot_model.h"

SendContactSnapshotModel SendContactSnapshotModel::fromMap(const DbRow &row)
{
    using namespace RowValues;
    using M = SendContactSnapshotModel;
    M s;
    s.id = optInt(row, {"IN02_ID"});
    s.guid = optText(row, {"IN02_GUID"});
    const std::pair<std::optional<QString> M::*, const char *> texts[] = {
        {&M::nome, "IN02_NOME"},
        {&M::cognome, "IN02_COGNOME"},
        {&M::codiceFiscale, "IN02_CODICE_FISCALE"},
        {&M::genere, "IN02_GENERE"},
        {&M::dataNascita, "IN02_DATA_NASCITA"},
        {&M::ragioneSociale, "IN02_RAGIONE_SOCIALE"},
        {&M::partitaIva, "IN02_PARTITA_IVA"},
        {&M::telefono, "IN02_TELEFONO"},
        {&M::indirizzo, "IN02_INDIRIZZO"},
        {&M::cap, "IN02_CAP"},
        {&M::localita, "IN02_LOCALITA"},
        {&M::provincia, "IN02_PROVINCIA"},
        {&M::nazione, "IN02_NAZIONE"},
        {&M::alfpers1, "IN02_ALFPERS1"},
        {&M::alfpers2, "IN02_ALFPERS2"},
        {&M::alfpers3, "IN02_ALFPERS3"},
        {&M::alfpers4, "IN02_ALFPERS4"},
        {&M::alfpers5, "IN02_ALFPERS5"},
        {&M::alfpers6, "IN02_ALFPERS6"},
        {&M::alfpers7, "IN02_ALFPERS7"},
        {&M::alfpers8, "IN02_ALFPERS8"},
        {&M::alfpers9, "IN02_ALFPERS9"},
        {&M::alfpers10, "IN02_ALFPERS10"},
        {&M::datapers1, "IN02_DATAPERS1"},
        {&M::datapers2, "IN02_DATAPERS2"},
        {&M::datapers3, "IN02_DATAPERS3"},
        {&M::datapers4, "IN02_DATAPERS4"},
        {&M::datapers5, "IN02_DATAPERS5"},
    };
    for (const auto &[member, column] : texts)
        s.*member = optText(row, {QString::fromLatin1(column)});
    s.email = requiredText(row, {"IN02_EMAIL"});
    s.consensoTracking = optInt(row, {"IN02_CONSENSO_TRACKING"});
    return s;
}
