// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/unsubscribe_counts.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

class PreferencesService;

// The subscription form that the user embeds in a web site (the tracking server renders it
// under /sub/), and the switches of the unsubscribe links the send loop adds.
namespace SubscriptionForm {

struct Language
{
    QString code;
    QString name; // the Italian name, shown through I18n::tr
    QString country;
};

struct Texts
{
    QString heading, emailLabel, emailPlaceholder, nameLabel, namePlaceholder, surnameLabel, surnamePlaceholder,
        submit;
};

struct Style
{
    QString key;
    QString label; // the Italian label, shown through I18n::tr
    QColor swatch, swatchBar, card, heading, inputFill, border, label_, button, buttonText;
};

// The 30 languages of the form, in the order of the list.
const QList<Language> &languages();
// The texts of a language; a code without texts gets the Italian ones.
Texts texts(const QString &code);
// The 24 styles, in the order of the swatches.
const QList<Style> &styles();
// A style by key; an unknown key gets the colours of "standard".
Style style(const QString &key);
// The form's language for an interface language code ("nl_BE" gives "nl"): its part before the
// first underscore when the form has it, else "en".
QString initialLanguage(const QString &interfaceCode);
// Percent-encoding of a URI component: letters, digits and - _ . ! ~ * ' ( ) stay.
QString encodeUriComponent(const QString &text);
// The one line of HTML to paste into a web page.
QString embedCode(const QString &baseUrl, const QString &userGuid, const QString &styleKey,
                  const QString &languageCode, const QString &key);

// The three switches of the unsubscribe links, with default true.
struct Switch
{
    QString key;
    QString text; // the Italian text, shown through I18n::tr
};
const QList<Switch> &switches();
// Reads the three switches, writing every missing one as true.
QList<bool> readSwitches(PreferencesService &preferences);

// Where the dialog's "run now" button reaches the tracking server.
class Feeds
{
public:
    virtual ~Feeds() = default;
    virtual QCoro::Task<QString> trackingId() = 0;
    virtual QCoro::Task<QStringList> trackingIds() = 0;
    virtual QCoro::Task<int> syncSubscriptions(QString userGuid) = 0;
    virtual QCoro::Task<UnsubscribeCounts> syncUnsubscribes(QString userGuid) = 0;
    // The installation's identity and the application's sync service.
    static Feeds &production();
};

// One press of the "run now" button: the feed of the tab over every tracking identity, with the
// status texts along the way (`status` gets each). The tab is asked once the identities are
// known: the tab shown then decides the feed. True when the feeds ran; never throws: a failure
// becomes its status text.
QCoro::Task<bool> runNow(Feeds &feeds, std::function<bool()> subscriptionsTab,
                         std::function<void(const QString &)> status);

}
