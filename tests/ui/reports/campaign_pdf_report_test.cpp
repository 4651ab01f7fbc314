// SPDX-License-Identifier: GPL-3.0-or-later
// Both campaign reports written for finished, paused and empty campaigns, then read back with
// poppler's pdftotext for their figures, pages and register.
#include "core/campaigns/campaign_recipient_store.h"
#include "core/reports/analytics_and_pdf_service.h"
#include "support/campaign_rows.h"
#include "ui/reports/font_server.h"
#include "ui/reports/poppler_tools.h"

#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Gives each test a database with one message and one finished campaign that has no recipients
// yet. A test adds recipients in chosen states, may rewrite rows by SQL, has a report written
// under home and compares the text that pages() reads back from the PDF.
class CampaignPdfReportTest : public FontServerTest
{
protected:
    CampaignPdfReportTest()
    {
        // The message comes first because the campaign refers to it by id.
        const qint64 message = CampaignRows::addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>x</p>"));
        CampaignRows::Campaign campaign;
        campaign.messageId = message;
        campaign.name = QStringLiteral("Saldi di primavera");
        campaign.state = QStringLiteral("COMPLETATO");
        campaignId = CampaignRows::addCampaign(db(), campaign);
        // The start is fixed so that a test can expect it word for word. No WHERE is needed, as
        // this is the only campaign in the database.
        db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_DATA_INIZIO = '2024-03-05T09:00:00.000'"));
    }

    DbConnection &db() { return database.db(); }

    // `sent` recipients sent (the first `opened` of them read, the first `clicked` clicked),
    // then `failed` failed and `queued` still to send.
    void addRecipients(int sent, int failed, int opened, int clicked, int queued = 0)
    {
        const QList<qint64> ids = CampaignRows::addNumberedRecipients(db(), campaignId, sent + failed + queued);
        for (int i = 0; i < ids.size(); ++i) {
            // The index decides the state: with 40 sent, 8 failed and 5 queued, rows 0 to 39 are
            // sent, 40 to 47 failed and 48 to 52 queued.
            const bool isSent = i < sent;
            const bool isFailed = !isSent && i < sent + failed;
            // An invalid QVariant stores NULL: only failed rows get an error text, and queued rows
            // have no sending date. Opened and clicked both count from row 0, so they overlap and
            // should not exceed the number sent.
            db().update(QStringLiteral("IN02_CONTATTI_INVIO"),
                        {{QStringLiteral("IN02_STATO_INVIO"), isSent ? QStringLiteral("INVIATO") : isFailed ? QStringLiteral("FALLITO") : QStringLiteral("DA_INVIARE")},
                         {QStringLiteral("IN02_DETTAGLIO_ERRORE"), isFailed ? QVariant(QStringLiteral("550 Casella piena")) : QVariant()},
                         {QStringLiteral("IN02_DATA_INVIO"), isSent || isFailed ? QVariant(QStringLiteral("2024-03-05T09:07:03")) : QVariant()},
                         {QStringLiteral("IN02_LETTO"), i < opened ? 1 : 0},
                         {QStringLiteral("IN02_CLICCATO"), i < clicked ? 1 : 0}},
                        QStringLiteral("IN02_ID = ?"), {ids[i]});
        }
    }

    // Reads the campaign again at each call, so a state or recipient changed by SQL shows in the
    // next report. The campaign must exist, as the result is dereferenced unchecked.
    CampaignReportInput input() { return CampaignReportInput::fromSummary(*store.campaign(campaignId)); }

    // The text of the written PDF, one entry per page.
    QStringList pages(const QString &path)
    {
        // With -layout the text keeps its place on the line, so the cells of a table row stay
        // together; the final dash sends the text to standard output.
        const PopplerRun text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        // An EXPECT, since googletest's ASSERT macros return without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(text.errors.isEmpty()) << text.errors.toStdString();
        QStringList pages = QString::fromUtf8(text.output).split(QLatin1Char('\f'));
        // pdftotext ends every page with a form feed, so the split leaves an empty piece after the
        // last page. Only that one is dropped: a blank page elsewhere still counts.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    // Writes the short report and returns its path. An empty error text means success. The file
    // name is fixed, so a second call in the same test writes over the first report.
    QString simpleReport()
    {
        const QString path = home.path() + QStringLiteral("/generico.pdf");
        const QString error = taskErrorMessage<AppException>(reports.generateCampaignPdfReport(input(), path));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path;
    }

    // Takes the service and the file name, so that one test can have the same campaign written by
    // two services and keep both files to compare.
    QString detailedReport(AnalyticsAndPdfService &writer, const QString &name = QStringLiteral("dettagliato.pdf"))
    {
        const QString path = home.path() + QLatin1Char('/') + name;
        const QString error = taskErrorMessage<AppException>(
            writer.generateDetailedCampaignPdfReport(input(), path, store.recipients(campaignId)));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path;
    }

    QString detailedReport() { return detailedReport(reports); }

    // The order of these members matters: store is built from database and reports from fonts, and
    // destruction goes the other way round.
    CampaignRows::TestDatabase database;
    CampaignRecipientStore store{database.helper()};
    std::unique_ptr<PdfFontService> fonts = makeService();
    AnalyticsAndPdfService reports{*fonts};
    qint64 campaignId = 0;
};

TEST_F(CampaignPdfReportTest, theSimpleReportOfAFinishedCampaignShowsItsFiguresOnOnePage)
{
    // The rates are shares of the 10 sent: 4 opened give 40.0%, 1 clicked gives 10.0% and no
    // failure gives 0.0%.
    addRecipients(10, 0, 4, 1);
    const QStringList text = pages(simpleReport());
    ASSERT_EQ(text.size(), 1);
    const QString page = text.first();
    for (const char *expected : {"REPORT STATISTICHE CAMPAGNA", "Saldi di primavera", "2024-03-05T09:00:00.000", "COMPLETATO",
                                 "40.0% tasso di apertura", "10.0% conversioni click", "0.0% mancata consegna",
                                 "100.0% (10 messaggi)", "40.0% (4 aperture)", "Ottimale (100%)", "Alto Coinvolgimento",
                                 "Elevata Efficacia", "Zero Errori", "Pagina 1 di 1"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n" << page.toStdString();
}

TEST_F(CampaignPdfReportTest, aPausedCampaignShowsItsOwnStateAndItsFailures)
{
    // The rates count only the attempted sendings: 90 of 90 + 10 is 90.0%, while including the 5
    // still queued would give 85.7%.
    addRecipients(90, 10, 0, 0, 5);
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = 'PAUSA'"));
    const QString page = pages(simpleReport()).join(QString());
    // The report words the stored state "PAUSA" in its own way, and the finished state must not
    // appear anywhere in it.
    EXPECT_TRUE(page.contains(QStringLiteral("IN PAUSA")));
    EXPECT_FALSE(page.contains(QStringLiteral("COMPLETATO")));
    EXPECT_TRUE(page.contains(QStringLiteral("90.0% (90 messaggi)")));
    EXPECT_TRUE(page.contains(QStringLiteral("10.0% (10 falliti)")));
    // The verdicts follow the figures: with failures, these two stand where the faultless campaign
    // above has "Ottimale (100%)" and "Zero Errori".
    EXPECT_TRUE(page.contains(QStringLiteral("Stabile")));
    EXPECT_TRUE(page.contains(QStringLiteral("Controllare Indirizzi")));
}

TEST_F(CampaignPdfReportTest, theDetailedReportPagesTheRegisterBy26)
{
    // 53 recipients fill register pages of 26, 26 and 1, which with the page of figures makes
    // four.
    addRecipients(40, 8, 3, 2, 5);
    // An address too long for its column is cut with an ellipsis; a name in a script the
    // first font lacks is drawn whole from the next family.
    db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_EMAIL = 'un.indirizzo.molto.lungo.che.non.entra.nella.colonna@example.test'"
                                " WHERE IN02_EMAIL = 'user2@example.test'"));
    db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_NOME = 'Иван', IN02_COGNOME = 'Петров'"
                                " WHERE IN02_EMAIL = 'user3@example.test'"));
    const QStringList text = pages(detailedReport());
    ASSERT_EQ(text.size(), 4);
    EXPECT_TRUE(text[0].contains(QStringLiteral("REGISTRO DESTINATARI ALLEGATO NELLE PAGINE SEGUENTI (53 RECORD)")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("Pagina 1")));
    // Unlike the simple report, the detailed one prints page numbers without a total.
    EXPECT_FALSE(text[0].contains(QStringLiteral("Pagina 1 di")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("Record da 1 a 26 di 53")));
    EXPECT_TRUE(text[2].contains(QStringLiteral("Record da 27 a 52 di 53")));
    EXPECT_TRUE(text[3].contains(QStringLiteral("Record da 53 a 53 di 53")));
    // The entries count from 0 and the printed numbers from 1, so text[1] carries "Pagina 2".
    for (int page = 1; page < 4; ++page)
        EXPECT_TRUE(text[page].contains(QStringLiteral("Pagina %1").arg(page + 1)));
    EXPECT_TRUE(text[1].contains(QStringLiteral("user0@example.test")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("un.indirizzo.molto")));
    EXPECT_TRUE(text[1].contains(QChar(0x2026)));
    // The address must begin as stored and lack its end, which together with the ellipsis shows
    // that it was cut and did not run on into the next column.
    EXPECT_FALSE(text[1].contains(QStringLiteral("colonna@example.test")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("Иван Петров")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("05/03/2024 09:07")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("Recapito confermato")));
    // The failed recipients are records 41 to 48, which fall on the page from 27 to 52. The last
    // page holds only record 53, one of those still queued.
    EXPECT_TRUE(text[2].contains(QStringLiteral("550 Casella piena")));
    EXPECT_TRUE(text[3].contains(QStringLiteral("DA_INVIARE")));
}

// A register page draws its text a column at a time; every row still reads as one line with its
// cells in the columns' order.
TEST_F(CampaignPdfReportTest, everyRegisterRowReadsAsOneLineInTheColumnsOrder)
{
    // One row of each kind: sent and opened with a click, sent only, failed, and still queued.
    addRecipients(2, 1, 1, 1, 1);
    // Only the first recipient gets a name, so the other rows show the dash that stands for an
    // empty cell.
    db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_NOME = 'Anna', IN02_COGNOME = 'Rossi'"
                                " WHERE IN02_EMAIL = 'user0@example.test'"));
    const QStringList text = pages(detailedReport());
    ASSERT_EQ(text.size(), 2);
    const QStringList lines = text[1].split(QLatin1Char('\n'));
    const QString sentAt = QStringLiteral("05/03/2024 09:07");
    const QList<QStringList> rows{
        {QStringLiteral("INVIATO"), QStringLiteral("user0@example.test"), QStringLiteral("Anna Rossi"), sentAt,
         QStringLiteral("SI"), QStringLiteral("SI"), QStringLiteral("Recapito confermato")},
        {QStringLiteral("INVIATO"), QStringLiteral("user1@example.test"), QStringLiteral("-"), sentAt, QStringLiteral("-"),
         QStringLiteral("-"), QStringLiteral("Recapito confermato")},
        {QStringLiteral("FALLITO"), QStringLiteral("user2@example.test"), QStringLiteral("-"), sentAt, QStringLiteral("-"),
         QStringLiteral("-"), QStringLiteral("550 Casella piena")},
        {QStringLiteral("DA_INVIARE"), QStringLiteral("user3@example.test"), QStringLiteral("-"), QStringLiteral("-"),
         QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")},
    };
    for (const QStringList &cells : rows) {
        // The address occurs in a single row, so it finds the line whatever the order of the rows.
        const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(cells[1]); });
        ASSERT_NE(line, lines.cend()) << cells[1].toStdString();
        // Each cell after the one before it, separated by blanks, and nothing after the last.
        qsizetype from = 0;
        // Each search starts where the previous cell ended, and only blanks may lie between the
        // two. A cell that is missing, out of order or preceded by stray text therefore fails.
        for (const QString &cell : cells) {
            const qsizetype at = line->indexOf(cell, from);
            ASSERT_GE(at, 0) << cell.toStdString() << " in " << line->toStdString();
            EXPECT_TRUE(line->mid(from, at - from).trimmed().isEmpty()) << cell.toStdString() << " in " << line->toStdString();
            // Moving past the match keeps repeated cells apart: in the queued row each "-" has to
            // be a different one, not the same dash found again.
            from = at + cell.size();
        }
        EXPECT_TRUE(line->mid(from).trimmed().isEmpty()) << line->toStdString();
    }
}

TEST_F(CampaignPdfReportTest, anEmptyCampaignGivesZerosAndNoRegisterPage)
{
    const QStringList detailed = pages(detailedReport());
    // With no recipients the report is the page of figures alone, and the rates are 0.0% although
    // there is nothing to divide by.
    ASSERT_EQ(detailed.size(), 1);
    EXPECT_TRUE(detailed[0].contains(QStringLiteral("(0 RECORD)")));
    EXPECT_TRUE(detailed[0].contains(QStringLiteral("0.0% (0 invii)")));
    const QString simple = pages(simpleReport()).join(QString());
    EXPECT_TRUE(simple.contains(QStringLiteral("0.0% tasso di apertura")));
}

TEST_F(CampaignPdfReportTest, aReportThatCannotBeWrittenLeavesNoFileAndAnOlderOneAsItWas)
{
    // The folder "manca" is never created, so the file cannot be opened for writing, and the
    // report must not create the folder either.
    const QString missingFolder = home.path() + QStringLiteral("/manca/report.pdf");
    EXPECT_FALSE(taskErrorMessage<AppException>(reports.generateCampaignPdfReport(input(), missingFolder)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missingFolder));

    const QString existing = home.path() + QStringLiteral("/vecchio.pdf");
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older report");
    old.close();
    // With the fonts out of reach, a report in Arabic fails for want of its font, and the error
    // names it.
    offline = true;
    useLanguage(QStringLiteral("ar"));
    EXPECT_TRUE(taskErrorMessage<AppException>(reports.generateCampaignPdfReport(input(), existing)).contains(QLatin1String("NotoSansArabic")));
    // The file already at that path keeps its bytes, so a failed report never costs the user the
    // previous one.
    EXPECT_EQ(fileBytes(existing), QByteArray("older report"));
}

// A long register is drawn by several writers at once and their documents joined: the report
// reads and looks as one writer draws it, every page in its place, in Latin, Arabic (right to
// left, with a font of its own) and Chinese (a font from a collection).
TEST_F(CampaignPdfReportTest, aRegisterSharedAmongWritersReadsAndLooksAsOneWriterDrawsIt)
{
    addRecipients(120, 20, 30, 10, 10); // the figures page and six register pages
    // Both services draw with the same font service and differ only in how the register is shared
    // out, so a difference between their reports comes from the sharing and the joining.
    AnalyticsAndPdfService oneWriter(*fonts, {1, 100});
    AnalyticsAndPdfService threeWriters(*fonts, {3, 2});
    for (const QString language : {QStringLiteral("it"), QStringLiteral("ar"), QStringLiteral("zh")}) {
        SCOPED_TRACE(language.toStdString());
        useLanguage(language);
        // The names carry the language and the service, so that no report overwrites another one.
        const QString single = detailedReport(oneWriter, language + QStringLiteral("-uno.pdf"));
        const QString joined = detailedReport(threeWriters, language + QStringLiteral("-tre.pdf"));

        // Each writer embeds the subsets of the fonts it drew with (the joined document is not
        // one writer's drawing after a failed join).
        EXPECT_GT(fileBytes(joined).count("/FontName /"), fileBytes(single).count("/FontName /"));
        const QStringList text = pages(joined);
        // 150 recipients at 26 a page need six register pages, after the page of figures.
        ASSERT_EQ(text.size(), 7);
        EXPECT_EQ(text, pages(single));
        // The first five register pages hold 130 records, so the last one runs from 131 to 150.
        EXPECT_TRUE(text[6].contains(QStringLiteral("150"))) << text[6].toStdString();
        const PopplerRun info = poppler(QStringLiteral("pdfinfo"), {joined});
        // Poppler reports a damaged structure as errors, so their absence shows that the joined
        // file reads as a regular PDF, with its page count and creator in place.
        EXPECT_TRUE(info.errors.isEmpty()) << info.errors.toStdString();
        EXPECT_TRUE(info.output.contains("Pages:           7")) << info.output.toStdString();
        EXPECT_TRUE(info.output.contains("Creator:         Corvane")) << info.output.toStdString();

        // Pages at the ends of the three writers' runs, drawn as pictures. A writer that starts
        // afresh may group a page's glyphs into runs otherwise (its fonts' engines are its own),
        // and where two runs' glyphs share a pixel, the order they are drawn in can change
        // that pixel's shade: a few pixels, never a word.
        for (const int page : {1, 2, 3, 4, 5, 7}) {
            // Draws one page at 60 dots per inch. As no output name is given, pdftoppm writes the
            // picture to standard output.
            const QStringList range{QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QString::number(page),
                                    QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile")};
            const QImage one = QImage::fromData(poppler(QStringLiteral("pdftoppm"), range + QStringList{single}).output, "PPM");
            const QImage three = QImage::fromData(poppler(QStringLiteral("pdftoppm"), range + QStringList{joined}).output, "PPM");
            ASSERT_FALSE(one.isNull());
            // The sizes must agree before the loop, which takes its bounds from the first picture
            // and reads the same positions in the second.
            ASSERT_EQ(one.size(), three.size());
            int differing = 0;
            for (int y = 0; y < one.height(); ++y) {
                for (int x = 0; x < one.width(); ++x)
                    differing += one.pixel(x, y) != three.pixel(x, y);
            }
            // The limit leaves room for the few shaded pixels described above, while a word that
            // is lost or moved would change more.
            EXPECT_LE(differing, 40) << "page " << page;
        }
    }
}

TEST(PdfPathTest, theChosenNameEndsInExactlyOnePdf)
{
    // Endings are taken off one at a time, in any case of letters, while another one stands before
    // them. "report.pdf.PDF.pdf" loses ".pdf", then ".PDF", and stops at "report.pdf". The ending
    // that stays keeps its spelling, and one is added only where there is none.
    EXPECT_EQ(AnalyticsAndPdfService::normalizedPath(QStringLiteral("/t/report.PDF.pdf")), QStringLiteral("/t/report.PDF"));
    EXPECT_EQ(AnalyticsAndPdfService::normalizedPath(QStringLiteral("/t/report.pdf.PDF.pdf")), QStringLiteral("/t/report.pdf"));
    EXPECT_EQ(AnalyticsAndPdfService::normalizedPath(QStringLiteral("/t/report")), QStringLiteral("/t/report.pdf"));
    EXPECT_EQ(AnalyticsAndPdfService::normalizedPath(QStringLiteral("/t/report.Pdf")), QStringLiteral("/t/report.Pdf"));
}

}
