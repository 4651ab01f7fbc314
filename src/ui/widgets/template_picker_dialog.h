// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/template_service.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TemplateGridCell;

// The template library's screen: a grid of template pictures with search and category
// filters, full preview, rename, delete and restore of the built-in set. Closes with the
// chosen template, or with nothing.
class TemplatePickerDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    static inline const QString allFilter = QStringLiteral("__all__");
    static inline const QString mineFilter = QStringLiteral("__mine__");

    explicit TemplatePickerDialog(TemplateService &service, QWidget *parent = nullptr);

    static std::optional<TemplateRecord> ask(TemplateService &service, QWidget *parent = nullptr);

    std::optional<TemplateRecord> result() const { return m_result; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorText() const { return m_error; }
    const QList<TemplateRecord> &records() const { return m_records; }
    QList<TemplateRecord> visible() const;
    std::optional<TemplateRecord> selected() const;
    QString filter() const { return m_filter; }
    // (value, label) of the chips on offer, in order.
    QList<QPair<QString, QString>> chips() const;
    QString emptyHint() const;
    TemplateGridCell *cellOf(qint64 id) const;

    void setFilter(const QString &value);
    void select(qint64 id);
    QString htmlOf(const TemplateRecord &record);
    void use(const TemplateRecord &record);
    void preview(const TemplateRecord &record);
    void rename(const TemplateRecord &record);
    void remove(const TemplateRecord &record);
    void restoreDefaults();

    // Replaces the three confirmations and the name prompt in tests.
    std::function<bool(const QString &title)> confirm;
    std::function<std::optional<QString>(const QString &current)> askName;
    std::function<int(const TemplateRecord &record)> showPreview;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static CustomAlertDialog::Inputs frameInputs(QWidget *parent);
    void load(bool ensureDefaults = false);
    void render();
    // Places the cells in as many columns as the grid's width holds; without new cells it does
    // nothing while the columns and the cell width stay the same.
    void layoutGrid(bool cellsChanged);
    bool confirmWith(const QString &title, const QString &text, bool red, bool restore);

    TemplateService &m_service;
    QList<TemplateRecord> m_records;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<qint64> m_selectedId;
    QString m_filter = allFilter;
    std::optional<TemplateRecord> m_result;

    QLineEdit *m_search = nullptr;
    QWidget *m_chips = nullptr;
    QStackedWidget *m_area = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_hint = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QList<TemplateGridCell *> m_cells;
    int m_gridColumns = 0;
    int m_gridCellWidth = 0;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_useButton = nullptr;
};
