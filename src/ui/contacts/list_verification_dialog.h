// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/custom_alert_dialog.h"

#include <QHash>

class ContactVerification;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QTableView;
class VerificationResultsModel;

// The list verification dialog over one ContactVerification: the nine checks, progress, the
// flagged contacts with their reasons, and the four fixes. Closing is refused while a run is
// under way (the stop button ends it first).
class ListVerificationDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    // Takes the run over (it is deleted with the dialog).
    explicit ListVerificationDialog(ContactVerification *run, QWidget *parent = nullptr);

    ContactVerification &verification() const { return *m_run; }
    QTableView *grid() const { return m_grid; }
    VerificationResultsModel *results() const { return m_model; }
    QPushButton *runButton() const { return m_runButton; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *duplicatesButton() const { return m_duplicates; }
    QPushButton *typoButton() const { return m_typos; }
    QPushButton *prefixButton() const { return m_prefix; }
    QPushButton *blockButton() const { return m_block; }
    QLabel *invalidCount() const { return m_invalidCount; }
    QLabel *processedText() const { return m_processedText; }
    QLabel *phaseBadge() const { return m_phase; }
    QLabel *emptyText() const { return m_emptyText; }
    QLabel *description() const { return m_description; }
    QProgressBar *progress() const { return m_progress; }
    // The tick box of a check ("PREFISSO 20", ..., "CONTROLLO MX").
    QWidget *checkBox(const QString &check) const { return m_checks.value(check); }

    void reject() override;

protected:
    void firstShown() override;

private:
    QWidget *buildHeaderBottom();
    QWidget *buildBody();
    void render();
    QString descriptionText() const;

    ContactVerification *m_run;
    VerificationResultsModel *m_model = nullptr;
    QLabel *m_description = nullptr;
    QHash<QString, QWidget *> m_checks;
    QProgressBar *m_progress = nullptr;
    QLabel *m_phase = nullptr;
    QLabel *m_processedText = nullptr;
    QStackedWidget *m_results = nullptr;
    QTableView *m_grid = nullptr;
    QWidget *m_searching = nullptr;
    QLabel *m_emptyText = nullptr;
    QLabel *m_invalidCount = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_duplicates = nullptr;
    QPushButton *m_typos = nullptr;
    QPushButton *m_prefix = nullptr;
    QPushButton *m_block = nullptr;
    QPushButton *m_runButton = nullptr;
};
