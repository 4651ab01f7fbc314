// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/contacts/countries_data.h"

#include <QCoroTask>
#include <QDate>
#include <QLineEdit>
#include <functional>
#include <optional>

class Clock;
class DateTimePickers;

// A date of the contact form: free text with a calendar button at its end. Enter and leaving
// the field turn what was typed into dd/MM/yyyy; "d" writes today, "+" and "-" move a day,
// the up and down arrows a month.
class ContactDateField : public QLineEdit
{
    Q_OBJECT
public:
    ContactDateField(Clock &clock, DateTimePickers &pickers, QWidget *parent = nullptr);

    // The calendar button: the picker opens on the field's date (today when it holds none) and
    // a chosen day replaces the text.
    QCoro::Task<> selectDate();
    // Whether the calendar picker is open now.
    bool isPicking() const { return m_picking; }
    // The text whose parts fill the parts a typed date leaves out (today's otherwise).
    void setReference(const QString &reference) { m_reference = reference; }
    // The typed text in dd/MM/yyyy, as Enter and leaving the field make it.
    void reformat();

Q_SIGNALS:
    void pickerClosed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QDate today() const;

    Clock &m_clock;
    DateTimePickers &m_pickers;
    QString m_reference;
    bool m_picking = false;
};

// What keeps a typed e-mail from being stored: "Obbligatorio" when it is blank, "Formato non
// valido" when it is no address; none when it may be stored.
std::optional<QString> emailProblem(const QString &typed);

// Chooses a country for the contact form; the standard one opens the country sheet, tests
// answer for the user.
class CountryPicker
{
public:
    virtual ~CountryPicker() = default;
    virtual QCoro::Task<std::optional<CountriesData::Country>> pick(QWidget *parent);
    static CountryPicker &standard();
};

// The country of the contact form: read-only, the flag before a name of the list and an arrow
// at its end; a click anywhere opens the picker, whose choice writes the Italian name.
class ContactCountryField : public QLineEdit
{
    Q_OBJECT
public:
    ContactCountryField(CountryPicker &picker, QWidget *parent = nullptr);

    void setCountryText(const QString &text);
    // The flag is shown: the text is one of the list's names.
    bool showsFlag() const { return m_flagShown; }

Q_SIGNALS:
    void countryChosen();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> choose();
    void refreshDecorations();

    CountryPicker &m_picker;
    QAction *m_flag = nullptr;
    QAction *m_arrow = nullptr;
    bool m_flagShown = false;
    bool m_choosing = false;
};
