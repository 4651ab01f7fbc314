// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/custom_alert_dialog.h"

#include <array>

class CampaignRecipientSource;
class ContactsNotifier;
class DialogPrompts;
class FoldersNotifier;
class QLineEdit;
class QStackedWidget;
class QTableView;
class RecipientLogModel;

// "Dettaglio Invii": every recipient of one campaign with its state, send date, outcome and
// journey, read once when the dialog opens; chips and a search narrow the list, and the listed
// recipients can be copied into a contacts folder.
class RecipientLogDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        qint64 campaignId = 0;
        QString campaignName;
    };
    struct Services
    {
        CampaignRecipientSource &recipients;
        FoldersNotifier &folders;
        ContactsNotifier &contacts;
        DialogPrompts &prompts;
    };

    RecipientLogDialog(Inputs inputs, Services services, QWidget *parent = nullptr);

    static QCoro::Task<> show(Inputs inputs, Services services, QWidget *parent);

    RecipientLogModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *chip(int index) const { return m_chips[index]; }
    QPushButton *copyButton() const { return m_copy; }
    QLabel *emptyText() const { return m_empty; }
    bool isLoading() const { return m_loading; }
    // The label of the chosen chip, translated.
    QString filterLabel() const;

    // Reads the recipients (the dialog does it once it is on screen).
    void load();

Q_SIGNALS:
    void loaded();

protected:
    void firstShown() override;

private:
    void render();
    void openJourney(const QModelIndex &index);
    void copyListed();

    Inputs m_inputs;
    Services m_services;
    bool m_loading = true;
    RecipientLogModel *m_model = nullptr;
    QStackedWidget *m_pages = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_empty = nullptr;
    QLineEdit *m_search = nullptr;
    std::array<QPushButton *, 6> m_chips{};
    QPushButton *m_copy = nullptr;
};
