// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QHash>
#include <optional>

class Clock;
class ContactCountryField;
class ContactDateField;
class ContactsNotifier;
class CountryPicker;
class DateTimePickers;
class NavigationNotifier;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The whole form of one contact: a new one (in the folder selected in the navigation), or
// every stored field of an existing one. Only the e-mail is checked, when the user saves; a
// write that fails keeps the dialog open with what was typed.
class ContactEditDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Services
    {
        ContactsNotifier &contacts;
        NavigationNotifier &navigation;
        Clock &clock;
        DateTimePickers &pickers;
        CountryPicker &countries;
    };

    ContactEditDialog(Services services, std::optional<ContactModel> contactToEdit, QWidget *parent = nullptr);

    // Opens the dialog and completes when it has closed.
    static QCoro::Task<> openFor(Services services, std::optional<ContactModel> contactToEdit, QWidget *parent);

    // The text field of a key of the form ("email", "nome", ..., "datapers5").
    QLineEdit *field(const QString &key) const { return m_fields.value(key); }
    QComboBox *genderBox() const { return m_gender; }
    ContactCountryField *countryField() const { return m_country; }
    QCheckBox *optInBox() const { return m_optIn; }
    QCheckBox *gdprBox() const { return m_gdpr; }
    QCheckBox *trackingBox() const { return m_tracking; }
    QLabel *emailError() const { return m_emailError; }
    QLabel *saveError() const { return m_saveError; }
    QPushButton *saveButton() const { return m_save; }

    // The save button: validates, builds the contact and writes it; closes once it is stored.
    void save();
    // The contact the form describes now.
    ContactModel buildModel() const;

private:
    QWidget *buildForm();
    std::optional<QString> validateEmail() const;

    Services m_services;
    std::optional<ContactModel> m_contact;
    QHash<QString, QLineEdit *> m_fields;
    QComboBox *m_gender = nullptr;
    QString m_storedGender;
    ContactCountryField *m_country = nullptr;
    QCheckBox *m_optIn = nullptr;
    QCheckBox *m_gdpr = nullptr;
    QCheckBox *m_tracking = nullptr;
    QLabel *m_emailError = nullptr;
    QLabel *m_saveError = nullptr;
    QPushButton *m_save = nullptr;
};
