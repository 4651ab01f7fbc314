// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_form_fields.h"

#include "core/contacts/contact_date_text.h"
#include "core/contacts/email_syntax_and_typo_service.h"
#include "core/foundation/clock.h"
#include "core/l10n/i18n.h"
#include "ui/contacts/country_picker_sheet.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/date_time_pickers.h"
#include "ui/widgets/flag_images.h"

#include <QAction>
#include <algorithm>
#include <QKeyEvent>
#include <QPointer>

namespace {

// A key whose text is `c`, or the named key (keypad keys type the same text).
bool types(const QKeyEvent *event, QChar c, Qt::Key key)
{
    return event->key() == key || event->text() == QString(c);
}

}

// The clock and the pickers are kept as references and must outlive the field. The button, the
// shortcut keys and the reformatting all end in setText(), so the text is the only place where the
// date is held.
ContactDateField::ContactDateField(Clock &clock, DateTimePickers &pickers, QWidget *parent)
    : QLineEdit(parent)
    , m_clock(clock)
    , m_pickers(pickers)
{
    setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    QAction *calendar = addAction(AppIcons::icon(AppIcons::Glyph::calendar, AppTheme::color(AppColors::glyph, this), 18),
                                  QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("calendarButton"));
    calendar->setToolTip(I18n::tr(QStringLiteral("Seleziona data")));
    // The returned task is dropped: the coroutine starts at once and carries on without it.
    connect(calendar, &QAction::triggered, this, [this] { selectDate(); });
    connect(this, &QLineEdit::returnPressed, this, &ContactDateField::reformat);
}

QDate ContactDateField::today() const
{
    return m_clock.now().date();
}

void ContactDateField::reformat()
{
    const QString formatted = ContactDateText::parseAndFormat(text(), today(), m_reference);
    // setText() clears the undo history and moves the cursor to the end, so it is skipped when the
    // text already has its final form.
    if (formatted != text())
        setText(formatted);
}

void ContactDateField::keyPressEvent(QKeyEvent *event)
{
    // Stays empty for a key that is no shortcut, which then goes to QLineEdit as normal typing.
    // The calls to adjust() pass days first and months second: "-" gives -1 and 0, the up arrow 0
    // and 1.
    std::optional<QString> next;
    if (event->text().compare(QLatin1String("d"), Qt::CaseInsensitive) == 0)
        next = ContactDateText::format(today());
    else if (types(event, QLatin1Char('+'), Qt::Key_Plus))
        next = ContactDateText::adjust(text(), 1, 0, today());
    else if (types(event, QLatin1Char('-'), Qt::Key_Minus))
        next = ContactDateText::adjust(text(), -1, 0, today());
    else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        next = ContactDateText::adjust(text(), 0, event->key() == Qt::Key_Up ? 1 : -1, today());
    if (!next) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A held key acts once: its repeats neither move the date again nor type.
    if (!event->isAutoRepeat())
        setText(*next);
    event->accept();
}

void ContactDateField::focusOutEvent(QFocusEvent *event)
{
    // Runs before the base class, which may emit editingFinished, so that listeners find the
    // formatted date.
    reformat();
    QLineEdit::focusOutEvent(event);
}

QCoro::Task<> ContactDateField::selectDate()
{
    // The field can be destroyed while the picker is open. The pointer then turns null, and it has
    // to be tested before any member is touched after the co_await.
    QPointer<ContactDateField> self(this);
    QDate initial = ContactDateText::read(text()).value_or(today());
    const QDate first(1900, 1, 1);
    const QDate last(2100, 1, 1);
    // A stored date outside the calendar's range opens it at the nearest day it offers.
    initial = std::clamp(initial, first, last);
    // Started apart from the co_await: GCC 12 destroys a temporary argument there twice.
    QCoro::Task<std::optional<QDate>> picking = m_pickers.pickDate(QString(), first, last, initial, window());
    m_picking = true;
    const std::optional<QDate> chosen = co_await std::move(picking);
    if (!self)
        co_return;
    // Cleared before the text changes and the signal goes out, so that slots already see
    // isPicking() as false. pickerClosed is emitted after a cancel too, with the text left as it
    // was.
    m_picking = false;
    if (chosen)
        setText(ContactDateText::format(*chosen));
    Q_EMIT pickerClosed();
}

std::optional<QString> emailProblem(const QString &typed)
{
    // Blank input is tested after trimming, so spaces alone count as missing rather than as badly
    // formed.
    const QString email = typed.trimmed();
    if (email.isEmpty())
        return I18n::tr(QStringLiteral("Obbligatorio"));
    if (!EmailSyntaxAndTypoService::isValidEmail(email))
        return I18n::tr(QStringLiteral("Formato non valido"));
    return std::nullopt;
}

QCoro::Task<std::optional<CountriesData::Country>> CountryPicker::pick(QWidget *parent)
{
    co_return co_await CountryPickerSheet::choose(parent);
}

CountryPicker &CountryPicker::standard()
{
    // One shared instance, created on first use and kept until the program ends, so fields can
    // hold a reference to it.
    static CountryPicker picker;
    return picker;
}

ContactCountryField::ContactCountryField(CountryPicker &picker, QWidget *parent)
    : QLineEdit(parent)
    , m_picker(picker)
{
    setReadOnly(true);
    setCursor(Qt::PointingHandCursor);
    m_flag = addAction(QIcon(), QLineEdit::LeadingPosition);
    m_flag->setVisible(false);
    m_arrow = addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(m_arrow, &QAction::triggered, this, [this] { choose(); });
    // Must follow the creation of both actions, as it sets their icons.
    refreshDecorations();
}

void ContactCountryField::setCountryText(const QString &text)
{
    setText(text);
    refreshDecorations();
}

// Derives the flag from the text, so it has to run after each change of the text. A name that is
// not in the list stays visible, without a flag.
void ContactCountryField::refreshDecorations()
{
    const std::optional<CountriesData::Country> country = CountriesData::byName(text());
    m_flagShown = country.has_value();
    m_flag->setVisible(m_flagShown);
    if (country)
        m_flag->setIcon(QIcon(FlagImages::flag(country->code, QSize(24, 18), 4)));
    m_arrow->setIcon(AppIcons::icon(AppIcons::Glyph::dropDown, AppTheme::color(AppColors::glyph, this), 20));
}

void ContactCountryField::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        choose();
}

void ContactCountryField::keyPressEvent(QKeyEvent *event)
{
    // The keyboard opens the list too: the field cannot be typed into.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Down) {
        // Returning without the base class leaves the event accepted, so Enter opens the list and
        // does not travel on to the dialog.
        choose();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ContactCountryField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // The icons are images drawn in the theme's colours and do not follow a palette or style
    // change unless they are made again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshDecorations();
}

QCoro::Task<> ContactCountryField::choose()
{
    // A second click or key press while the list is open is ignored, so only one picker runs per
    // field.
    if (m_choosing)
        co_return;
    m_choosing = true;
    QPointer<ContactCountryField> self(this);
    const std::optional<CountriesData::Country> country = co_await m_picker.pick(this);
    if (!self)
        co_return;
    // Reset before the test for a cancelled choice; otherwise one cancel would keep the list from
    // opening again. The test of `self` comes first because the field may be gone by now.
    m_choosing = false;
    if (!country)
        co_return;
    setCountryText(country->name);
    Q_EMIT countryChosen();
}
