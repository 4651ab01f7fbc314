// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// IN01_STATO: where a campaign stands.
namespace CampaignState {
inline const QString programmato = QStringLiteral("PROGRAMMATO"); // ready to start now
inline const QString inAttesa = QStringLiteral("IN_ATTESA");      // waiting for its scheduled time
inline const QString inCorso = QStringLiteral("IN_CORSO");        // its loop is sending
inline const QString pausa = QStringLiteral("PAUSA");             // the user asked for a pause
inline const QString sospeso = QStringLiteral("SOSPESO");         // stopped with recipients left
inline const QString completato = QStringLiteral("COMPLETATO");   // no recipient left to send
inline const QString annullato = QStringLiteral("ANNULLATO");     // a waiting campaign was cancelled
}

// IN02_STATO_INVIO: where one recipient of a campaign stands.
namespace RecipientState {
inline const QString daInviare = QStringLiteral("DA_INVIARE");
inline const QString inviato = QStringLiteral("INVIATO");
inline const QString fallito = QStringLiteral("FALLITO");
}
