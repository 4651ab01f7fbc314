// SPDX-License-Identifier: GPL-3.0-or-later
// The sender and bounce account forms: what each kind stores, what is checked, when a test
// result is dropped.
#include "core/accounts/bounce_account_form.h"
#include "core/accounts/sender_account_form.h"
#include "core/state/container_fixture.h"
#include "core/database/daos/bounce_account_dao.h"
#include "core/state/sender_accounts_notifier.h"

#include <gtest/gtest.h>

namespace {

using F = SenderField;

// A verified account row of the given kind for the tests to load. The user name and the API key
// are equal because the form writes one field, First, into both columns; different values could
// not come back unchanged. The delay and the hourly limit are not zero, the value a form that was
// never loaded writes, so losing them would show.
SenderAccountModel stored(const QString &kind)
{
    SenderAccountModel a;
    a.nomeConfigurazione = QStringLiteral("Conto ") + kind;
    a.tipoConnessione = kind;
    a.nomeMittente = a.nomeConfigurazione;
    a.emailMittente = QStringLiteral("news@shop.example");
    a.serverSmtp = QStringLiteral("smtp.shop.example");
    a.portaSmtp = 465;
    a.username = QStringLiteral("user");
    a.apiKey = QStringLiteral("user");
    a.password = QStringLiteral("secret");
    a.sslTls = 1;
    a.ritardoInvioMs = 1500;
    a.limiteOrario = 200;
    a.verificato = 1;
    return a;
}

// An SMTP form that passes validation as it stands, so a test can spoil one field and know where
// an error comes from. It is typed in, not loaded, and therefore has no id and no pacing.
SenderAccountForm filledSmtp()
{
    SenderAccountForm form;
    form.setText(F::Name, QStringLiteral("News"));
    form.setText(F::Email, QStringLiteral("news@shop.example"));
    form.setText(F::Server, QStringLiteral("smtp.shop.example"));
    form.setText(F::Port, QStringLiteral("587"));
    form.setText(F::First, QStringLiteral("user"));
    form.setText(F::Second, QStringLiteral("secret"));
    return form;
}

// Flattens the form's rows into one list, row by row, so that a single comparison covers both
// which fields are shown and their order.
QList<SenderField> shownFields(const SenderAccountForm &form)
{
    QList<SenderField> fields;
    for (const auto &row : form.rows()) {
        for (const SenderFieldSpec &spec : row)
            fields << spec.field;
    }
    return fields;
}

}

using SenderAccountFormTest = ContainerTest;

TEST_F(SenderAccountFormTest, everyKindLoadsAndSavesAsItselfWithItsPacing)
{
    auto &accounts = scope.read(senderAccountsProvider);
    QStringList kinds;
    for (const SenderKindSpec &spec : SenderAccountForm::offeredKinds())
        kinds << spec.code;
    // Not among the offered kinds, but existing accounts of this kind must survive a save too, so
    // it is added by hand.
    kinds << QStringLiteral("SENDGRID");
    for (const QString &kind : kinds) {
        const std::optional<qint64> id = accounts.addAccount(stored(kind));
        ASSERT_TRUE(id) << kind.toStdString();
        SenderAccountModel saved = stored(kind);
        // The store assigns the id, and the form must carry it from load() to toAccount() for the
        // update to reach the same row.
        saved.id = id;

        SenderAccountForm form;
        // The account just added is the last in the notifier's list, on every pass of the loop.
        form.load(accounts.state().value()->last());
        EXPECT_EQ(form.kind(), kind);
        EXPECT_TRUE(form.validate().isEmpty()) << kind.toStdString();
        accounts.updateAccount(form.toAccount());
        // Compares the whole row, so any column the form drops or resets fails here, such as a
        // delay of 1500 coming back as 0.
        EXPECT_EQ(accounts.state().value()->last(), saved) << kind.toStdString() << ": saved unchanged";
    }
}

TEST(SenderAccountForm, sendGridIsOfferedOnlyForAnAccountThatIsOne)
{
    SenderAccountForm form;
    auto codes = [](const QList<SenderKindSpec> &kinds) {
        QStringList list;
        for (const SenderKindSpec &spec : kinds)
            list << spec.code;
        return list;
    };
    // A list comparison, so the order of the choices is checked along with their codes.
    EXPECT_EQ(codes(form.kindChoices()), QStringList({"SMTP", "RELAYMARK", "SENDQUAY", "TURBOSMTP", "BREVO", "MAILJET",
                                                      "SMTP2GO", "MAILGUN", "AMAZON_SES", "MAILTRAP"}));
    // The code is stored in lower case here; loading matches it regardless and reports it in upper
    // case.
    form.load(stored(QStringLiteral("sendgrid")));
    EXPECT_EQ(form.kind(), QStringLiteral("SENDGRID"));
    EXPECT_TRUE(codes(form.kindChoices()).contains(QStringLiteral("SENDGRID")));
    // The extra choice belongs to the loaded account, so clearing the form takes it away again.
    form.clear();
    EXPECT_FALSE(codes(form.kindChoices()).contains(QStringLiteral("SENDGRID")));

    SenderAccountModel unknown = stored(QStringLiteral("CARRIER_PIGEON"));
    // A code the form does not know falls back to SMTP instead of being kept.
    form.load(unknown);
    EXPECT_EQ(form.kind(), QStringLiteral("SMTP"));
}

TEST(SenderAccountForm, mapsTheFieldsOntoTheColumns)
{
    SenderAccountForm form = filledSmtp();
    form.setText(F::Name, QStringLiteral("  News  "));
    // Trimming leaves "25x", which is not an integer as a whole; the port is stored as null, not
    // as the leading 25.
    form.setText(F::Port, QStringLiteral(" 25x"));
    form.setText(F::First, QStringLiteral(" key "));
    form.setKind(QStringLiteral("BREVO")); // the hidden SMTP fields are written as they stand
    SenderAccountModel a = form.toAccount();
    EXPECT_EQ(a.nomeConfigurazione, QStringLiteral("News"));
    // One name text fills two columns, the configuration's name and the sender's, both trimmed.
    EXPECT_EQ(a.nomeMittente, QStringLiteral("News"));
    EXPECT_EQ(a.tipoConnessione, QStringLiteral("BREVO"));
    EXPECT_EQ(a.serverSmtp, QStringLiteral("smtp.shop.example"));
    EXPECT_EQ(a.portaSmtp, std::nullopt) << "not an integer";
    // First is trimmed and written to both the user name and the API key, whichever of them the
    // kind uses.
    EXPECT_EQ(a.username, QStringLiteral("key"));
    EXPECT_EQ(a.apiKey, QStringLiteral("key"));
    EXPECT_EQ(a.password, QStringLiteral("secret"));
    // Nothing was loaded, so there is no id to update and both pacing columns are zero.
    EXPECT_EQ(a.id, std::nullopt);
    EXPECT_EQ(a.ritardoInvioMs, 0);
    EXPECT_EQ(a.limiteOrario, 0);

    // Text that is blank after trimming is stored as null, not as an empty string.
    form.setText(F::Server, QStringLiteral("   "));
    EXPECT_EQ(form.toAccount().serverSmtp, std::nullopt);

    SenderAccountModel apiOnly = stored(QStringLiteral("MAILJET"));
    // Without a user name, loading takes First from the API key, so a row that has just the key
    // still shows it.
    apiOnly.username.reset();
    apiOnly.apiKey = QStringLiteral("from-api-key");
    form.load(apiOnly);
    EXPECT_EQ(form.text(F::First), QStringLiteral("from-api-key"));
}

TEST(SenderAccountForm, choicesWriteThePortText)
{
    SenderAccountForm form;
    form.setSecurity(1);
    EXPECT_EQ(form.text(F::Port), QStringLiteral("465"));
    // Choice 0 brings no port of its own: the 465 written by choice 1 stays, whereas choice 2
    // replaces it with 587.
    form.setSecurity(0);
    EXPECT_EQ(form.text(F::Port), QStringLiteral("465"));
    form.setSecurity(2);
    EXPECT_EQ(form.text(F::Port), QStringLiteral("587"));

    // For Mailgun the port text holds the region. The 587 left by the security choice reads as US,
    // while 1, which setEurope(true) stores, and the text "eu" both read as Europe.
    form.setKind(QStringLiteral("MAILGUN"));
    EXPECT_FALSE(form.mailgunEurope()) << "587 shows as US";
    form.setEurope(true);
    EXPECT_EQ(form.toAccount().portaSmtp, 1);
    EXPECT_TRUE(form.mailgunEurope());
    form.setText(F::Port, QStringLiteral("eu"));
    EXPECT_TRUE(form.mailgunEurope());
    // The same text does not make turboSMTP's region Europe; each provider has its own reading.
    EXPECT_FALSE(form.turboSmtpEurope());

    SenderAccountForm ses;
    ses.setKind(QStringLiteral("AMAZON_SES"));
    // Choosing SES on an empty form fills in the port, without a security choice.
    EXPECT_EQ(ses.text(F::Port), QStringLiteral("587"));
    EXPECT_EQ(ses.toAccount().sslTls, 0);
    // A port typed by the user must outlast a change of kind: 2587 is still there after going to
    // SMTP and back, not overwritten by the default 587.
    ses.setText(F::Port, QStringLiteral("2587"));
    ses.setKind(QStringLiteral("SMTP"));
    ses.setKind(QStringLiteral("AMAZON_SES"));
    EXPECT_EQ(ses.text(F::Port), QStringLiteral("2587"));
}

TEST(SenderAccountForm, anEditedVerifiedAccountMustBeTestedAgain)
{
    SenderAccountForm form;
    form.load(stored(QStringLiteral("SMTP")));
    EXPECT_EQ(form.testStatus(), 1) << "loading keeps the stored result";
    form.setText(F::Name, form.text(F::Name)); // no change, no reset
    EXPECT_EQ(form.testStatus(), 1);
    form.setSecurity(2); // writes 587 into the port
    EXPECT_EQ(form.testStatus(), 0);

    // A failed test leaves both a status and a message. Editing the password must clear the two
    // together, or the row would keep an error that belongs to the old password.
    form.setTestResult(2, QStringLiteral("Exception: rifiutato"));
    form.setText(F::Second, QStringLiteral("new secret"));
    EXPECT_EQ(form.toAccount().verificato, 0);
    EXPECT_EQ(form.toAccount().descErrore, std::nullopt);
}

TEST(SenderAccountForm, validatesOnlyTheShownFields)
{
    // One way of spoiling a valid form: the kind to choose, the texts to overwrite, and the
    // complete set of errors expected afterwards.
    struct Case
    {
        const char *name;
        QString kind;
        QList<QPair<SenderField, QString>> texts;
        QMap<SenderField, QString> errors;
    };
    // Blanks count differently by field: a name of two blanks passes and an empty one fails, while
    // a blank address or host counts as missing. A blank before an otherwise good address is a
    // format error, since the address is checked untrimmed.
    const Case cases[] = {
        {"complete SMTP", QStringLiteral("SMTP"), {}, {}},
        {"blank SMTP host", QStringLiteral("SMTP"), {{F::Server, QStringLiteral("  ")}}, {{F::Server, QStringLiteral("Host obbligatorio")}}},
        {"blank SES host", QStringLiteral("AMAZON_SES"), {{F::Server, QString()}}, {{F::Server, QStringLiteral("Host SES obbligatorio")}}},
        {"blank Mailgun domain", QStringLiteral("MAILGUN"), {{F::Server, QString()}}, {{F::Server, QStringLiteral("Dominio obbligatorio")}}},
        {"port with a letter", QStringLiteral("SMTP"), {{F::Port, QStringLiteral("58a")}}, {{F::Port, QStringLiteral("Solo numeri")}}},
        {"blank port", QStringLiteral("SMTP"), {{F::Port, QStringLiteral(" ")}}, {{F::Port, QStringLiteral("Porta obbligatoria")}}},
        {"Brevo checks no server, port or password", QStringLiteral("BREVO"),
         {{F::Server, QString()}, {F::Port, QStringLiteral("x")}, {F::Second, QString()}}, {}},
        {"Brevo without key", QStringLiteral("BREVO"), {{F::First, QStringLiteral(" ")}}, {{F::First, QStringLiteral("Campo obbligatorio")}}},
        {"Mailjet without secret", QStringLiteral("MAILJET"), {{F::Second, QString()}}, {{F::Second, QStringLiteral("Campo obbligatorio")}}},
        {"name of blanks passes", QStringLiteral("SMTP"), {{F::Name, QStringLiteral("  ")}}, {}},
        {"empty name", QStringLiteral("SMTP"), {{F::Name, QString()}}, {{F::Name, QStringLiteral("Campo obbligatorio")}}},
        {"comma before the at sign passes", QStringLiteral("SMTP"), {{F::Email, QStringLiteral("a,b@shop.example")}}, {}},
        {"leading blank fails the address", QStringLiteral("SMTP"), {{F::Email, QStringLiteral(" a@shop.example")}},
         {{F::Email, QStringLiteral("Formato email non valido")}}},
        {"no dot in the domain", QStringLiteral("SMTP"), {{F::Email, QStringLiteral("a@shop")}},
         {{F::Email, QStringLiteral("Formato email non valido")}}},
        {"blank address", QStringLiteral("SMTP"), {{F::Email, QStringLiteral("  ")}}, {{F::Email, QStringLiteral("Campo obbligatorio")}}},
    };
    for (const Case &c : cases) {
        SenderAccountForm form = filledSmtp();
        // The kind comes before the texts because choosing one can write the port itself; the
        // case's own values must be the last word.
        form.setKind(c.kind);
        for (const auto &[field, value] : c.texts)
            form.setText(field, value);
        // The whole map is compared, so an error on a field the case does not mention fails as
        // well.
        EXPECT_EQ(form.validate(), c.errors) << c.name;
    }
    SenderAccountForm turbo;
    turbo.setKind(QStringLiteral("TURBOSMTP"));
    // turboSMTP shows a region choice and neither server nor port, which is why those two are
    // absent from the list.
    EXPECT_EQ(shownFields(turbo),
              QList<SenderField>({F::Name, F::Email, F::Kind, F::TurboRegion, F::First, F::Second}));
}

using BounceAccountFormTest = ContainerTest;

TEST_F(BounceAccountFormTest, savesTheTrimmedRowAndDropsTheTestWhenTheConnectionChanges)
{
    // The three flags are all true and the account is verified, so a switch the form loses on the
    // way shows up in the comparison below.
    BounceAccountModel account{.id = 7, .nomeConfigurazione = QStringLiteral("Ritorni"), .email = QStringLiteral("b@x.it"),
                               .serverImapPop = QStringLiteral("pop.x.it"), .porta = 995, .username = QStringLiteral("b"),
                               .password = QStringLiteral("p"), .tipoProtocollo = QStringLiteral("POP3"), .sslTls = true,
                               .cancellaDopoLettura = true, .verificato = 1, .aggiungiBlocklist = true};
    BounceAccountForm form;
    form.load(account);
    // Loading and saving without an edit gives back the same row, with its id and its verified
    // state.
    EXPECT_EQ(form.toAccount(), account);

    form.setText(BounceField::Name, QStringLiteral(" Ritorni 2 "));
    EXPECT_EQ(form.testStatus(), 1) << "renaming does not change how the mailbox is reached";
    form.setText(BounceField::Password, QStringLiteral(" new "));
    EXPECT_EQ(form.testStatus(), 0);
    // The password is trimmed like the name: " new " is stored as "new".
    EXPECT_EQ(form.toAccount().password, QStringLiteral("new"));
    EXPECT_EQ(form.toAccount().nomeConfigurazione, QStringLiteral("Ritorni 2"));

    // The other settings that decide how the mailbox is reached: host, port, user name and
    // encryption, one change at a time.
    for (const auto &change : std::initializer_list<std::function<void(BounceAccountForm &)>>{
             [](BounceAccountForm &f) { f.setText(BounceField::Host, QStringLiteral("pop2.x.it")); },
             [](BounceAccountForm &f) { f.setText(BounceField::Port, QStringLiteral("110")); },
             [](BounceAccountForm &f) { f.setText(BounceField::Username, QStringLiteral("c")); },
             [](BounceAccountForm &f) { f.setSecure(false); }}) {
        // Reloading brings the verified state back to 1, so each change has to clear it alone and
        // cannot lean on the one before.
        form.load(account);
        change(form);
        EXPECT_EQ(form.toAccount().verificato, 0);
    }

    // Saved through the store, the unverified mailbox is what the bounce runs skip.
    BounceAccountDao dao;
    // The form still holds the last change of the loop, encryption switched off, and so an
    // unverified account.
    const qint64 id = dao.insert(form.toAccount());
    EXPECT_EQ(dao.getAllAccounts().last().verificato, 0);
    EXPECT_EQ(dao.getAllAccounts().last().id, id);
}

TEST(BounceAccountForm, validates)
{
    struct Case
    {
        const char *name;
        BounceField field;
        QString value;
        // Empty when the value is expected to pass.
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"port with a letter", BounceField::Port, QStringLiteral("99a"), QStringLiteral("Deve essere numerico")},
        {"empty port", BounceField::Port, QString(), QStringLiteral("Obbligatorio")},
        {"blank host passes", BounceField::Host, QStringLiteral("  "), std::nullopt},
        {"empty password", BounceField::Password, QString(), QStringLiteral("Obbligatorio")},
        {"bad address", BounceField::Email, QStringLiteral("bounces"), QStringLiteral("Formato email non valido")},
        {"address with trailing text passes", BounceField::Email, QStringLiteral("b@x.it and more"), std::nullopt},
    };
    for (const Case &c : cases) {
        BounceAccountForm form;
        // A form with no errors, so the single text changed below accounts for whatever validate()
        // finds.
        form.load({.nomeConfigurazione = QStringLiteral("n"), .email = QStringLiteral("b@x.it"),
                   .serverImapPop = QStringLiteral("h"), .porta = 995, .username = QStringLiteral("u"),
                   .password = QStringLiteral("p")});
        form.setText(c.field, c.value);
        const QMap<BounceField, QString> errors = form.validate();
        EXPECT_EQ(errors.size(), c.error ? 1 : 0) << c.name;
        // value() gives an empty string for a field without an error, which is what a passing case
        // expects; the size check above rules out errors on other fields.
        EXPECT_EQ(errors.value(c.field), c.error.value_or(QString())) << c.name;
    }
    // With nothing filled in there are six errors, the host among the fields to fill: it may be
    // blank, as the case above shows, but not empty.
    EXPECT_EQ(BounceAccountForm().validate().size(), 6);
}
