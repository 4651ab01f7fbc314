// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/template_library_notifier.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <optional>

class BusySpinner;
class DialogPrompts;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class TemplateFilterModel;
class TemplateGridView;
class TemplateListModel;

// The template library's screen: a grid of template pictures with search and category
// filters, full preview, rename, delete and restore of the built-in set. Closes with the
// chosen template, or with nothing. It shows the library's container and asks it for every
// change; the questions it puts to the user go through the prompts.
class TemplatePickerDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    TemplatePickerDialog(TemplateLibraryNotifier &library, DialogPrompts &prompts, QWidget *parent = nullptr);

    // Opens the picker over `parent`'s window; the chosen template, or nothing.
    static QCoro::Task<std::optional<TemplateRecord>> ask(TemplateLibraryNotifier &library, QWidget *parent);

    std::optional<TemplateRecord> result() const { return m_result; }
    bool isLoading() const;
    std::optional<QString> errorText() const;
    QList<TemplateRecord> visible() const;
    std::optional<TemplateRecord> selected() const;
    QString filter() const { return m_filter; }
    // (value, label) of the chips on offer, in order.
    QList<QPair<QString, QString>> chips() const;
    QString emptyHint() const;

    void setFilter(const QString &value);
    void select(qint64 id);
    QString htmlOf(const TemplateRecord &record) const;
    void use(const TemplateRecord &record);
    QCoro::Task<> preview(TemplateRecord record);
    QCoro::Task<> rename(TemplateRecord record);
    QCoro::Task<> remove(TemplateRecord record);
    QCoro::Task<> restoreDefaults();
    // The menu of a template's "more" button (the caller shows and frees it).
    QMenu *menuFor(const TemplateRecord &record);

    QLineEdit *searchField() const { return m_search; }
    TemplateGridView *grid() const { return m_grid; }
    TemplateListModel *model() const { return m_model; }
    BusySpinner *spinner() const { return m_spinner; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *useButton() const { return m_useButton; }
    QPushButton *restoreButton() const { return m_restoreButton; }
    QWidget *chipRow() const { return m_chips; }

protected:
    void firstShown() override;
    void changeEvent(QEvent *event) override;

private:
    static CustomAlertDialog::Inputs frameInputs(QWidget *parent);
    void render();
    void renderChips(const QStringList &filters);
    void showArea();
    void requestThumbnails(int first, int last);
    std::optional<TemplateRecord> recordAt(const QModelIndex &index) const;

    TemplateLibraryNotifier &m_library;
    DialogPrompts &m_prompts;
    std::optional<qint64> m_selectedId;
    QString m_filter = TemplateLibraryNotifier::allFilter;
    QStringList m_offered;
    std::optional<TemplateRecord> m_result;

    QLineEdit *m_search = nullptr;
    QWidget *m_chips = nullptr;
    QList<QPushButton *> m_chipButtons;
    QStackedWidget *m_area = nullptr;
    BusySpinner *m_spinner = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_hint = nullptr;
    TemplateListModel *m_model = nullptr;
    TemplateFilterModel *m_filtered = nullptr;
    TemplateGridView *m_grid = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_useButton = nullptr;
    QPushButton *m_restoreButton = nullptr;
};
