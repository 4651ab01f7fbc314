// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/contacts/countries_data.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;

// The sheet in which the contact form's country is found and picked: a search field over the
// list of countries (flag, shown name, code), rising from the bottom of the window to 70 % of
// the screen's height. A click outside it or Escape closes it without a choice.
class CountryPickerSheet : public QDialog
{
    Q_OBJECT
public:
    explicit CountryPickerSheet(QWidget *parent = nullptr);

    // Opens the sheet over `parent`'s window and completes with the chosen country.
    static QCoro::Task<std::optional<CountriesData::Country>> choose(QWidget *parent);

    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    const std::optional<CountriesData::Country> &chosen() const { return m_chosen; }
    // Places the sheet along the bottom of `anchor`'s window.
    void placeOver(QWidget *anchor);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
    std::optional<CountriesData::Country> m_chosen;
};
