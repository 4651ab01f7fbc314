// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class PreferencesService;

// What the user arranges in the contacts grid: the order of the columns, which show, the
// widths set by hand and the sort. Kept in five user settings.
struct ContactGridLayout
{
    static constexpr double minDragWidth = 30;
    static constexpr double maxDragWidth = 500;

    QStringList order;
    QStringList visible; // only membership counts
    QList<QPair<QString, double>> widths; // the widths set by hand, in the order they were first set
    std::optional<QString> sortColumn;
    bool sortAscending = true;

    // Every column in the default order, shown, at default widths, unsorted.
    ContactGridLayout();

    // Reads and repairs the stored layout: unknown keys are dropped, the selection column goes
    // first, missing columns are appended (the tracking consent beside the other consents) and
    // stay hidden when only an order was stored. The first value that does not read ends the
    // reading, and what was applied before it stays; a stored value of the wrong type applies
    // nothing at all.
    static ContactGridLayout load(const PreferencesService &preferences);
    // Order, widths and visibility; then, separately, the sort. A failing write ends silently.
    void saveColumns(PreferencesService &preferences) const;
    void saveSort(PreferencesService &preferences) const;

    // The keys of the order that show (the selection column always does).
    QStringList shownColumns() const;
    double width(const QString &key) const;
    // A dragged width, kept within minDragWidth..maxDragWidth.
    void setDraggedWidth(const QString &key, double width);
    // The columns Tab visits, in order: shown text and date columns.
    QStringList tabOrder() const;
    // `key` taken out and put in at the place `target` held: dragged right it lands after the
    // target, dragged left before it. The selection column neither moves nor takes a drop.
    bool moveColumn(const QString &key, const QString &target);
    void setVisible(const QString &key, bool shown);
    bool isVisible(const QString &key) const { return visible.contains(key); }
    // A sort by `key`, or the other direction when it is already the sort column.
    void toggleSort(const QString &key);
    // Order, visibility and widths back to the defaults; the sort stays.
    void resetColumns();
};
