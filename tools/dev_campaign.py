#!/usr/bin/env python3
"""Developer fixture: writes a campaign straight into a Corvane database, as the campaign wizard
writes one at launch, so that the send loop, the scheduler and its dialogs can be tried in the
running program before the wizard exists.

  tools/dev_campaign.py --folder ID --at "2025-03-05 18:30" [--account ID] [--name TEXT]
                        [--subject TEXT] [--html FILE] [--no-tracking] [--db PATH]

The campaign waits (IN_ATTESA) for --at, local time; a time in the past makes it due at the
scheduler's next pass, or overdue when it is later than the maximum delay. Recipients are the
contacts of the folder with opt-in, less the addresses of the block-list and new-removals
folders. --account defaults to the first verified sender account. Close Corvane first or not:
SQLite takes the write either way.
"""
import argparse, datetime, pathlib, sqlite3, sys, uuid

PERSON = ["NOME", "COGNOME", "CODICE_FISCALE", "GENERE", "DATA_NASCITA", "RAGIONE_SOCIALE", "PARTITA_IVA",
          "EMAIL", "TELEFONO", "INDIRIZZO", "CAP", "LOCALITA", "PROVINCIA", "NAZIONE", "OPT_IN",
          "CONSENSO_GDPR", "CONSENSO_TRACKING", "DATA_CONSENSO"]
PERSON += ["ALFPERS%d" % i for i in range(1, 11)] + ["DATAPERS%d" % i for i in range(1, 6)]

DEFAULT_HTML = """<html><body style="font-family:Arial,sans-serif;">
<h1>Ciao {{NOME}}!</h1><p>Una campagna di prova per {{CITTA}}.</p>
<p><a href="https://example.com/">Il nostro sito</a></p></body></html>"""


def iso(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%S.") + "%03d" % (moment.microsecond // 1000)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--db", default=str(pathlib.Path.home() / ".local/share/it.corvane.app/corvane.db"))
    ap.add_argument("--folder", type=int, required=True)
    ap.add_argument("--at", required=True, help='local time, "YYYY-MM-DD HH:MM"')
    ap.add_argument("--account", type=int)
    ap.add_argument("--name", default="Campagna di prova")
    ap.add_argument("--subject", default="Novità per {{NOME}}")
    ap.add_argument("--html")
    ap.add_argument("--no-tracking", action="store_true")
    a = ap.parse_args()

    at = datetime.datetime.strptime(a.at, "%Y-%m-%d %H:%M")
    html = pathlib.Path(a.html).read_text(encoding="utf-8") if a.html else DEFAULT_HTML
    db = sqlite3.connect(a.db)
    db.execute("PRAGMA foreign_keys = ON")
    account = a.account
    if account is None:
        row = db.execute("SELECT AC01_ID FROM AC01_ACCOUNT_MITTENTI WHERE AC01_VERIFICATO = 1 ORDER BY AC01_ID LIMIT 1").fetchone()
        if not row:
            sys.exit("no verified sender account: pass --account ID")
        account = row[0]
    tracking = 0 if a.no_tracking else 1
    with db:
        message = db.execute("INSERT INTO ME01_MESSAGGI_INVIATI (ME01_OGGETTO, ME01_CORPO_HTML, ME01_DATA_CREAZIONE)"
                             " VALUES (?, ?, ?)", (a.subject, html, iso(datetime.datetime.now()))).lastrowid
        campaign = db.execute(
            "INSERT INTO IN01_INVII (IN01_ID_MESSAGGIO_ME01, IN01_GUID, IN01_NOME_CAMPAGNA, IN01_DATA_PROGRAMMATA,"
            " IN01_STATO, IN01_TRACCIA_LETTURE, IN01_TRACCIA_CLICK, IN01_TRACKING_SOLO_CONSENSO, IN01_ID_MITTENTE_AC01)"
            " VALUES (?, ?, ?, ?, 'IN_ATTESA', ?, ?, 1, ?)",
            (message, str(uuid.uuid4()), a.name, iso(at), tracking, tracking, account)).lastrowid
        columns = ", ".join("IN02_" + c for c in PERSON)
        source = ", ".join("CO01_" + c for c in PERSON)
        count = db.execute(
            "INSERT INTO IN02_CONTATTI_INVIO (IN02_ID_INVIO_IN01, IN02_GUID, %s)"
            " SELECT ?, COALESCE(CO01_GUID, lower(hex(randomblob(16)))), %s FROM CO01_CONTATTI"
            " WHERE CO01_ID_CARTELLA_CA01 = ? AND CO01_OPT_IN = 1"
            " AND LOWER(TRIM(CO01_EMAIL)) NOT IN (SELECT LOWER(TRIM(CO01_EMAIL)) FROM CO01_CONTATTI"
            " WHERE CO01_ID_CARTELLA_CA01 IN (-3, -4)) ORDER BY CO01_ID" % (columns, source),
            (campaign, a.folder)).rowcount
    print("campaign %d: %d recipients, waiting for %s, sender account %d" % (campaign, count, iso(at), account))


if __name__ == "__main__":
    main()
