// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_edit_dialog.h"

#include "core/database/system_folders.h"
#include "core/l10n/i18n.h"
#include "core/state/contacts_notifier.h"
#include "core/state/navigation_notifier.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/flow_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The form's fields in the order of its keys; each key is the member of ContactModel.
const QStringList &textKeys()
{
    // Built once, on the first call: 13 named keys, then alfpers1 to alfpers10 and datapers1 to
    // datapers5, 28 in all. buildModel() looks up each of them in m_fields without a null check,
    // so a key added here also needs a control in buildForm(). The e-mail and the gender are left
    // out because they are read separately.
    static const QStringList keys = [] {
        QStringList list{QStringLiteral("nome"),      QStringLiteral("cognome"),       QStringLiteral("ragioneSociale"),
                         QStringLiteral("codiceFiscale"), QStringLiteral("partitaIva"), QStringLiteral("dataNascita"),
                         QStringLiteral("telefono"),  QStringLiteral("indirizzo"),      QStringLiteral("cap"),
                         QStringLiteral("localita"),  QStringLiteral("provincia"),      QStringLiteral("nazione"),
                         QStringLiteral("dataConsenso")};
        for (int n = 1; n <= 10; ++n)
            list.append(QStringLiteral("alfpers%1").arg(n));
        for (int n = 1; n <= 5; ++n)
            list.append(QStringLiteral("datapers%1").arg(n));
        return list;
    }();
    return keys;
}

// Turns a key into a pointer to member, so that loading and saving share one lookup. The key must
// name a field of ContactModel held as an optional string: the assert checks the name in debug
// builds only, and std::get throws when the member has another type. The e-mail is a plain QString
// and does not go through here.
std::optional<QString> ContactModel::*textMember(const QString &key)
{
    const Field<ContactModel> *field = ContactModel::fields().byName(key);
    Q_ASSERT(field);
    return std::get<std::optional<QString> ContactModel::*>(field->member);
}

const QStringList &genderValues()
{
    // The order is also the order of the combo box entries: index 0 is M, 1 is F, 2 is ND. The
    // box's handler turns a picked index back into a value through this list.
    static const QStringList values{QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("ND")};
    return values;
}

// The form scrolls inside the card; it asks for 600 by 600 and gives way on a short screen.
class FormScroll : public QScrollArea
{
public:
    QSize sizeHint() const override { return {600, 600}; }
    QSize minimumSizeHint() const override { return {360, 200}; }
};

QLabel *fieldCaption(const QString &text)
{
    auto *caption = new QLabel(text);
    // Plain text keeps angle brackets in a translation from being read as markup.
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
    return caption;
}

// The label over the control.
QWidget *labelled(const QString &label, QWidget *control, QLabel *error = nullptr)
{
    // Created without a parent; the grid of the form adopts the box, and the box's layout adopts
    // the caption, the control and the error.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(fieldCaption(label));
    column->addWidget(control);
    if (error)
        column->addWidget(error);
    return box;
}

}

// Whether contactToEdit holds a value decides between editing and adding, here and in save(). The
// base class is initialised first, so the lambda reads the argument before it is moved into
// m_contact. Services is copied, but it holds references, so the notifiers, clock and pickers must
// outlive the dialog.
ContactEditDialog::ContactEditDialog(Services services, std::optional<ContactModel> contactToEdit, QWidget *parent)
    : CustomAlertDialog(
          [&] {
              Inputs inputs;
              const bool editing = contactToEdit.has_value();
              inputs.icon = AppIcons::icon(editing ? AppIcons::Glyph::pencil : AppIcons::Glyph::personAdd,
                                           AppTheme::onHeaderColor(), 24);
              inputs.title = editing ? I18n::tr(QStringLiteral("Modifica Contatto"))
                                     : I18n::tr(QStringLiteral("Aggiungi Nuovo Contatto (Anagrafica Completa)"));
              inputs.maxWidth = 600;
              inputs.contentPadding = QMargins(0, 0, 0, 0);
              return inputs;
          }(),
          parent)
    , m_services(services)
    , m_contact(std::move(contactToEdit))
{
    setObjectName(QStringLiteral("contactEditDialog"));
    // Needs m_contact and m_services already set: the form is filled from the first, and its date
    // and country fields keep references taken from the second.
    setContent(buildForm());
    m_saveError = setActionsLeading(new QLabel);
    m_saveError->setObjectName(QStringLiteral("saveError"));
    m_saveError->setWordWrap(true);
    m_saveError->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::color(AppColors::danger).name()));
    // Stays hidden until a write fails; save() shows it and hides it again on the next attempt.
    m_saveError->hide();
    m_save = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Salva Contatto")),
                                          AppIcons::icon(AppIcons::Glyph::save, AppTheme::onHeaderColor(), 16)));
    m_save->setObjectName(QStringLiteral("saveContactButton"));
    connect(m_save, &QPushButton::clicked, this, &ContactEditDialog::save);
}

// Builds a two-column grid from top to bottom. The local lambdas share `row`: section() and pair()
// each take the next free row and advance it, while text() and date() only create a control and
// register it in m_fields under its key. That map is how buildModel() finds the typed values
// later.
QWidget *ContactEditDialog::buildForm()
{
    auto *scroll = new FormScroll;
    scroll->setObjectName(QStringLiteral("contactForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget;
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(24, 16, 24, 24);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    int row = 0;

    auto section = [&](const QString &title) {
        auto *heading = new QLabel(title);
        heading->setTextFormat(Qt::PlainText);
        heading->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 14px;")
                                   .arg(AppTheme::accentColor().name()));
        auto *divider = new QFrame;
        divider->setProperty("divider", true);
        divider->setFrameShape(QFrame::HLine);
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        // The first heading sits at row 0 and gets no space above it; later ones get 12 pixels to
        // set them apart from the fields before.
        column->setContentsMargins(0, row == 0 ? 0 : 12, 0, 0);
        column->setSpacing(6);
        column->addWidget(heading);
        column->addWidget(divider);
        grid->addWidget(box, row++, 0, 1, 2);
    };
    // A new contact starts from a default model, so both cases are filled by the same code; a
    // member that holds no value shows as empty text.
    const ContactModel current = m_contact.value_or(ContactModel());
    auto initial = [&](const QString &key) { return (current.*textMember(key)).value_or(QString()); };
    auto text = [&](const QString &key, const QString &label) {
        auto *edit = new QLineEdit(initial(key));
        edit->setObjectName(key);
        m_fields.insert(key, edit);
        return labelled(label, edit);
    };
    // The stored text is shown exactly as it is. The field reformats it only on Enter or when the
    // focus leaves. It is a QLineEdit too, so buildModel() reads it like any other text field.
    auto date = [&](const QString &key, const QString &label) {
        auto *edit = new ContactDateField(m_services.clock, m_services.pickers);
        edit->setText(initial(key));
        edit->setObjectName(key);
        m_fields.insert(key, edit);
        return labelled(label, edit);
    };
    // C++ does not fix the order in which the two arguments of a call are built. That does not
    // affect the placing, because `row` changes only in here, once both widgets exist. A null
    // `right` leaves the second column empty.
    auto pair = [&](QWidget *left, QWidget *right) {
        grid->addWidget(left, row, 0);
        if (right)
            grid->addWidget(right, row, 1);
        ++row;
    };

    section(I18n::tr(QStringLiteral("Informazioni Principali")));
    // Created by hand rather than with text(), since the e-mail is not an optional member and
    // needs an error label below it.
    auto *email = new QLineEdit(m_contact ? m_contact->email : QString());
    email->setObjectName(QStringLiteral("email"));
    m_fields.insert(QStringLiteral("email"), email);
    m_emailError = new QLabel;
    m_emailError->setObjectName(QStringLiteral("emailError"));
    m_emailError->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::color(AppColors::danger).name()));
    m_emailError->hide();
    m_gender = new QComboBox;
    m_gender->setObjectName(QStringLiteral("genere"));
    // The entry shows the translation and carries the untranslated value as its data.
    for (const QString &value : genderValues())
        m_gender->addItem(I18n::tr(value), value);
    // m_storedGender, not the combo box, is what gets saved. An empty value becomes ND before the
    // box is set, so a new contact without a gender shows ND.
    m_storedGender = initial(QStringLiteral("genere"));
    if (m_storedGender.isEmpty())
        m_storedGender = QStringLiteral("ND");
    // A stored value other than the three shows no entry and is saved back unless one is picked.
    m_gender->setCurrentIndex(int(genderValues().indexOf(m_storedGender)));
    // `activated` fires only when the user picks an entry, not when the index is set from code, so
    // showing a contact cannot overwrite its stored value.
    connect(m_gender, &QComboBox::activated, this, [this](int index) { m_storedGender = genderValues().value(index); });
    pair(labelled(I18n::tr(QStringLiteral("Email *")), email, m_emailError), labelled(I18n::tr(QStringLiteral("Genere")), m_gender));
    pair(text(QStringLiteral("nome"), I18n::tr(QStringLiteral("Nome"))),
         text(QStringLiteral("cognome"), I18n::tr(QStringLiteral("Cognome"))));
    pair(text(QStringLiteral("ragioneSociale"), I18n::tr(QStringLiteral("Azienda / Ragione Sociale"))),
         date(QStringLiteral("dataNascita"), I18n::tr(QStringLiteral("Data Nascita"))));
    pair(text(QStringLiteral("codiceFiscale"), I18n::tr(QStringLiteral("Codice Fiscale"))),
         text(QStringLiteral("partitaIva"), I18n::tr(QStringLiteral("Partita IVA"))));

    section(I18n::tr(QStringLiteral("Recapito & Residenza")));
    pair(text(QStringLiteral("telefono"), I18n::tr(QStringLiteral("Telefono"))),
         text(QStringLiteral("indirizzo"), I18n::tr(QStringLiteral("Indirizzo"))));
    pair(text(QStringLiteral("cap"), I18n::tr(QStringLiteral("CAP"))),
         text(QStringLiteral("localita"), I18n::tr(QStringLiteral("Località"))));
    m_country = new ContactCountryField(m_services.countries);
    m_country->setObjectName(QStringLiteral("nazione"));
    // setCountryText() rather than setText(), because it also brings the flag in line with the
    // name.
    m_country->setCountryText(initial(QStringLiteral("nazione")));
    m_fields.insert(QStringLiteral("nazione"), m_country);
    pair(text(QStringLiteral("provincia"), I18n::tr(QStringLiteral("Provincia"))),
         labelled(I18n::tr(QStringLiteral("Nazione")), m_country));

    section(I18n::tr(QStringLiteral("Consensi & GDPR")));
    m_optIn = new QCheckBox(I18n::tr(QStringLiteral("Abilita Opt-In (Iscritto)")));
    m_optIn->setObjectName(QStringLiteral("optIn"));
    // A new contact starts with the opt-in ticked, but with both consents below unticked; an
    // existing one shows what it has stored.
    m_optIn->setChecked(m_contact ? m_contact->optIn : true);
    m_gdpr = new QCheckBox(I18n::tr(QStringLiteral("Consenso GDPR Ricevuto")));
    m_gdpr->setObjectName(QStringLiteral("consensoGdpr"));
    m_gdpr->setChecked(m_contact && m_contact->consensoGdpr);
    m_tracking = new QCheckBox(I18n::tr(QStringLiteral("Consenso Tracciamento")));
    m_tracking->setObjectName(QStringLiteral("consensoTracking"));
    m_tracking->setChecked(m_contact && m_contact->consensoTracking);
    // One row that wraps: the three labels together are wider than the form in some languages.
    auto *boxes = new QWidget;
    auto *boxRow = new FlowLayout(boxes, 16);
    boxRow->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox *box : {m_optIn, m_gdpr, m_tracking})
        boxRow->addWidget(box);
    grid->addWidget(boxes, row++, 0, 1, 2);
    grid->addWidget(date(QStringLiteral("dataConsenso"), I18n::tr(QStringLiteral("Data Ricezione Consenso"))), row++, 0, 1, 2);

    section(I18n::tr(QStringLiteral("Campi Personalizzati (Alfanumerici)")));
    // Two fields per row: n is 1, 3, 5, 7, 9, and each row pairs n with n + 1, so the last one
    // holds fields 9 and 10.
    for (int n = 1; n <= 10; n += 2) {
        pair(text(QStringLiteral("alfpers%1").arg(n),
                  I18n::tr(QStringLiteral("Campo Personalizzato {n}"), {{QStringLiteral("n"), QString::number(n)}})),
             text(QStringLiteral("alfpers%1").arg(n + 1),
                  I18n::tr(QStringLiteral("Campo Personalizzato {n}"), {{QStringLiteral("n"), QString::number(n + 1)}})));
    }
    section(I18n::tr(QStringLiteral("Campi Personalizzati (Date)")));
    for (int n = 1; n <= 5; ++n) {
        grid->addWidget(date(QStringLiteral("datapers%1").arg(n),
                             I18n::tr(QStringLiteral("Data Personalizzata {n}"), {{QStringLiteral("n"), QString::number(n)}})),
                        row++, 0, 1, 2);
    }
    // Equal stretch lets the two columns share spare width evenly, whatever they contain.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    scroll->setWidget(form);
    return scroll;
}

// The untrimmed text can be passed on: emailProblem() trims it just as buildModel() does, so what
// is checked is what gets stored.
std::optional<QString> ContactEditDialog::validateEmail() const
{
    return emailProblem(m_fields.value(QStringLiteral("email"))->text());
}

// Starts from an empty model instead of a copy of m_contact. A member not assigned here therefore
// keeps its default even when editing, so a new stored field has to be read from the form or
// copied in the editing branch.
ContactModel ContactEditDialog::buildModel() const
{
    ContactModel model;
    model.email = m_fields.value(QStringLiteral("email"))->text().trimmed();
    for (const QString &key : textKeys()) {
        const QString value = m_fields.value(key)->text().trimmed();
        // Blank input is stored as no value rather than as an empty string: "  " becomes nullopt,
        // " Rossi " becomes "Rossi".
        model.*textMember(key) = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    const QString gender = m_storedGender.trimmed();
    // A stored gender made only of spaces passes the isEmpty() test in buildForm(); trimming turns
    // it into ND here.
    model.genere = gender.isEmpty() ? QStringLiteral("ND") : gender;
    model.optIn = m_optIn->isChecked();
    model.consensoGdpr = m_gdpr->isChecked();
    model.consensoTracking = m_tracking->isChecked();
    if (m_contact) {
        // Editing never moves a contact: it keeps its folders, id, GUID and selection.
        model.id = m_contact->id;
        model.guid = m_contact->guid;
        model.selezionato = m_contact->selezionato;
        model.idCartella = m_contact->idCartella;
        model.idCartellaPrev = m_contact->idCartellaPrev;
    } else {
        // A new contact goes into the folder selected at the moment of saving, not when the dialog
        // opened. With no selection, or with the "no folder" id, idCartella is left unassigned.
        const std::optional<qint64> folder = m_services.navigation.state().selectedFolderId;
        if (folder && *folder != SystemFolders::noFolderId)
            model.idCartella = folder;
    }
    return model;
}

// Checks, then writes, then closes. Both error labels are reset first, so a message from an
// earlier attempt does not outlive it; no control of the form is changed, so the input survives
// either failure.
void ContactEditDialog::save()
{
    const std::optional<QString> problem = validateEmail();
    m_emailError->setText(problem.value_or(QString()));
    m_emailError->setVisible(problem.has_value());
    m_saveError->hide();
    if (problem) {
        // Comes after the label has changed visibility, so that the fit takes the label into
        // account.
        fitToContent();
        return;
    }
    const ContactModel model = buildModel();
    // The presence of m_contact picks update or insert; buildModel() has filled in the id and GUID
    // for the update.
    const bool stored = m_contact ? m_services.contacts.updateContact(model) : m_services.contacts.addContact(model);
    if (stored) {
        accept();
        return;
    }
    m_saveError->setText(I18n::tr(QStringLiteral("Impossibile salvare il contatto: i dati inseriti sono ancora nel modulo.")));
    m_saveError->show();
    fitToContent();
}

// The arguments are taken by value because the coroutine outlives the call: references to the
// caller's objects could dangle while the dialog is open. The handle lives in the coroutine frame
// for as long as run() is awaited. A null parent is allowed and gives a dialog without a parent.
QCoro::Task<> ContactEditDialog::openFor(Services services, std::optional<ContactModel> contactToEdit, QWidget *parent)
{
    DialogHandle dialog(new ContactEditDialog(services, std::move(contactToEdit), parent ? parent->window() : nullptr));
    co_await dialog->run();
}
