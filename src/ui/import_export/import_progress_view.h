// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/import_wizard_model.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The import wizard while it imports: running (bar, the row or the service's status, the count,
// "Sospendi"), paused ("Chiudi", "Riprendi"), or stopped by a database failure (what happened,
// how many contacts were stored, "Chiudi").
class ImportProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit ImportProgressView(QWidget *parent = nullptr);

    // `totalRows`: the data rows of a file import, for the "{done} di {total}" line.
    void render(const ImportWizardState &state, bool serviceImport, int totalRows);

    QPushButton *pauseButton() const { return m_pause; }
    QPushButton *resumeButton() const { return m_resume; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *statusLine() const { return m_status; }
    QLabel *counterLine() const { return m_counter; }
    QProgressBar *bar() const { return m_bar; }

Q_SIGNALS:
    void pauseRequested();
    void resumeRequested();
    void closeRequested();

private:
    QLabel *m_icon;
    QLabel *m_title;
    QProgressBar *m_bar;
    QLabel *m_status;
    QLabel *m_counter;
    QPushButton *m_pause;
    QPushButton *m_close;
    QPushButton *m_resume;
};
