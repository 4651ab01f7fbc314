// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/contact_grid_layout.h"

#include "core/contacts/contact_grid_columns.h"
#include "core/foundation/json.h"
#include "core/foundation/log.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/setting_keys.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using ContactGridColumns::selectKey;
// Turns the stored texts of the contacts grid's settings into a column layout, repairs it, and
// writes it back. load() starts from the defaults and overlays what was stored, so a gap in the
// settings keeps its default. The other methods work on the order, visible, widths and sort fields
// in memory; nothing reaches the preferences until the caller runs saveColumns() or saveSort().
// Sequence comes from order alone, while visible only filters it.
const QString trackingKey = QStringLiteral("consensoTracking");
const QString gdprKey = QStringLiteral("consensoGdpr");
const QString optInKey = QStringLiteral("optIn");

// A stored list of keys: an array of texts (anything else throws), the known ones kept in order.
QStringList knownKeys(const QString &text)
{
    const OrderedJson json = Json::parse(text.toUtf8());
    if (!json.is_array())
        throw std::runtime_error("not an array");
    // An empty array is valid and gives an empty list. As a visible list it leaves just the
    // selection column showing.
    QStringList keys;
    for (const OrderedJson &entry : json) {
        if (!entry.is_string())
            throw std::runtime_error("an entry that is not text");
        const QString key = Json::qstr(entry.get<std::string>());
        // Unknown keys are skipped rather than refused, so the rest of the list still counts.
        if (ContactGridColumns::isKnown(key))
            keys.append(key);
    }
    return keys;
}

// Starts from the stored sequence and walks the default order for what is missing. From email,
// consensoGdpr, optIn it makes select, email, consensoGdpr, consensoTracking, optIn, with the
// other missing keys at the end in default order.
QStringList repairedOrder(const QStringList &stored)
{
    QStringList order = stored;
    // removeOne does nothing when the key is absent, so these two steps serve both a misplaced and
    // a missing selection column.
    order.removeOne(selectKey);
    order.prepend(selectKey);
    for (const QString &key : ContactGridColumns::defaultOrder()) {
        if (order.contains(key))
            continue;
        qsizetype at = order.size();
        // Beside the consent the user placed: the stored order decides, not what this walk
        // appended before it.
        if (key == trackingKey) {
            // stored decides which neighbour to use, but the position must come from order, where
            // the selection column and earlier insertions have shifted the indexes.
            if (stored.contains(gdprKey))
                at = order.indexOf(gdprKey) + 1;
            else if (stored.contains(optInKey))
                at = order.indexOf(optInKey) + 1;
        }
        order.insert(at, key);
    }
    return order;
}

// Wraps a save so that a std::exception ends in the development log, where `what` names the part
// that was not saved. The caller gets no sign of the failure.
void writeQuietly(const char *what, const std::function<void()> &write)
{
    try {
        write();
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("contacts grid: %1 not saved: %2").arg(QLatin1String(what), QString::fromUtf8(error.what())));
    }
}

}

ContactGridLayout::ContactGridLayout()
    : order(ContactGridColumns::defaultOrder())
    , visible(ContactGridColumns::defaultOrder())
{
}

ContactGridLayout ContactGridLayout::load(const PreferencesService &preferences)
{
    ContactGridLayout layout;
    std::optional<QString> storedOrder, storedWidths, storedVisible, storedSort;
    std::optional<bool> storedAscending;
    // The five values are read into locals before one is applied, so an exception here returns the
    // untouched defaults.
    try {
        storedOrder = preferences.getString(QLatin1String(SettingKeys::contactsColumnOrder));
        storedWidths = preferences.getString(QLatin1String(SettingKeys::contactsColumnWidths));
        storedVisible = preferences.getString(QLatin1String(SettingKeys::contactsVisibleColumns));
        storedSort = preferences.getString(QLatin1String(SettingKeys::contactsSortColumn));
        storedAscending = preferences.getBool(QLatin1String(SettingKeys::contactsSortAscending));
    } catch (...) {
        return layout;
    }
    // The sequence here decides what survives a bad value: order, visibility, widths, sort. With
    // widths {"email": 120, "nazione": "x"}, order, visibility and any width read before the bad
    // one stay, and the sort is not applied.
    try {
        std::optional<QStringList> orderAsStored;
        if (storedOrder) {
            orderAsStored = knownKeys(*storedOrder);
            layout.order = repairedOrder(*orderAsStored);
        }
        if (storedVisible) {
            QStringList shown = knownKeys(*storedVisible);
            if (!shown.contains(trackingKey) && (shown.contains(gdprKey) || shown.contains(optInKey)))
                shown.append(trackingKey);
            layout.visible = shown;
        } else if (orderAsStored) {
            // Uses the list from before the repair. layout.order already holds the added columns,
            // so taking it would show them.
            QStringList shown = *orderAsStored;
            if (!shown.contains(selectKey))
                shown.prepend(selectKey);
            layout.visible = shown;
        }
        if (storedWidths) {
            const OrderedJson json = Json::parse(storedWidths->toUtf8());
            if (!json.is_object())
                throw std::runtime_error("not an object");
            for (const auto &[key, value] : json.items()) {
                if (!value.is_number())
                    throw std::runtime_error("a width that is not a number");
                layout.widths.append({Json::qstr(key), value.get<double>()});
            }
        }
        if (storedSort && !storedSort->isEmpty())
            layout.sortColumn = *storedSort;
        if (storedAscending)
            layout.sortAscending = *storedAscending;
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("contacts grid: stored layout read up to a bad value: %1").arg(QString::fromUtf8(error.what())));
    }
    return layout;
}

void ContactGridLayout::saveColumns(PreferencesService &preferences) const
{
    // The three texts are built before the first write, so an exception while building them leaves
    // the settings as they were.
    writeQuietly("column layout", [&] {
        OrderedJson orderJson = OrderedJson::array();
        for (const QString &key : order)
            orderJson.push_back(Json::str(key));
        OrderedJson widthsJson = OrderedJson::object();
        for (const auto &[key, value] : widths)
            widthsJson[Json::str(key)] = value;
        OrderedJson visibleJson = OrderedJson::array();
        for (const QString &key : visible)
            visibleJson.push_back(Json::str(key));
        preferences.setString(QLatin1String(SettingKeys::contactsColumnOrder), QString::fromUtf8(Json::dump(orderJson)));
        preferences.setString(QLatin1String(SettingKeys::contactsColumnWidths), QString::fromUtf8(Json::dump(widthsJson)));
        preferences.setString(QLatin1String(SettingKeys::contactsVisibleColumns), QString::fromUtf8(Json::dump(visibleJson)));
    });
}

void ContactGridLayout::saveSort(PreferencesService &preferences) const
{
    writeQuietly("sort", [&] {
        // No sort column is written as an empty text, which load() reads back as no sort.
        preferences.setString(QLatin1String(SettingKeys::contactsSortColumn), sortColumn.value_or(QString()));
        preferences.setBool(QLatin1String(SettingKeys::contactsSortAscending), sortAscending);
    });
}

QStringList ContactGridLayout::shownColumns() const
{
    QStringList shown;
    for (const QString &key : order) {
        // The selection column passes even when setVisible() has taken it out of visible;
        // isVisible() would then answer false for it.
        if (key == selectKey || visible.contains(key))
            shown.append(key);
    }
    return shown;
}

double ContactGridLayout::width(const QString &key) const
{
    for (const auto &[stored, value] : widths) {
        if (stored == key)
            return value;
    }
    return ContactGridColumns::defaultWidth(key);
}

// A drag to 20 is stored as 30 and one to 620 as 500. An existing entry is changed in place, so a
// key gets no second one.
void ContactGridLayout::setDraggedWidth(const QString &key, double value)
{
    value = std::clamp(value, minDragWidth, maxDragWidth);
    for (auto &[stored, current] : widths) {
        if (stored == key) {
            current = value;
            return;
        }
    }
    widths.append({key, value});
}

QStringList ContactGridLayout::tabOrder() const
{
    QStringList keys;
    for (const QString &key : order) {
        if (visible.contains(key) && ContactGridColumns::isTabStop(key))
            keys.append(key);
    }
    return keys;
}

bool ContactGridLayout::moveColumn(const QString &key, const QString &target)
{
    if (key == selectKey || target == selectKey || key == target)
        return false;
    const qsizetype from = order.indexOf(key);
    // Both positions are taken before the removal, which gives the drop rule. In select, A, B, C,
    // D, moving A onto C inserts at 3 and gives select, B, C, A, D; moving D onto B inserts at 2
    // and gives select, A, D, B, C.
    const qsizetype to = order.indexOf(target);
    if (from < 0 || to < 0)
        return false;
    order.removeAt(from);
    order.insert(to, key);
    return true;
}

void ContactGridLayout::setVisible(const QString &key, bool shown)
{
    if (shown && !visible.contains(key))
        visible.append(key);
    else if (!shown)
        visible.removeOne(key);
}

void ContactGridLayout::toggleSort(const QString &key)
{
    // An unset sort column equals no key, so the first toggle sorts ascending. Further toggles
    // only flip the direction; none returns to unsorted.
    if (sortColumn == key) {
        sortAscending = !sortAscending;
        return;
    }
    sortColumn = key;
    sortAscending = true;
}

void ContactGridLayout::resetColumns()
{
    order = ContactGridColumns::defaultOrder();
    visible = ContactGridColumns::defaultOrder();
    widths.clear();
}
