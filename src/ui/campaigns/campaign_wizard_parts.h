// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/app_icons.h"

#include <QFrame>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QRadioButton;

// The wizard's three steps in a row, joined by lines: done steps show a check on green, the
// current one a pencil on blue with its label in bold, later ones their number on grey. A tap on
// a step's mark or label reports the step.
class CampaignStepHeader : public QWidget
{
    Q_OBJECT
public:
    explicit CampaignStepHeader(QStringList labels, QWidget *parent = nullptr);

    void setCurrent(int step);
    int current() const { return m_current; }
    // The mark and label area of a step, in the header's coordinates.
    QRect stepArea(int step) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void stepTapped(int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Wide enough for the longest label.
    int stepWidth() const;

    QStringList m_labels;
    int m_current = 0;
};

// A choice among a few: a radio button, a bold title when chosen, a second line, a count badge at
// the right and an optional note under the second line; the chosen row is framed in blue. A tap
// anywhere on the row chooses it.
class CampaignOptionRow : public QFrame
{
    Q_OBJECT
public:
    CampaignOptionRow(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    void setBadge(const QString &text); // empty: no badge
    void setNote(const QString &text);  // empty: no note
    void setLeadingGlyph(AppIcons::Glyph glyph);

    QRadioButton *radio() const { return m_radio; }
    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }
    QLabel *badge() const { return m_badge; }
    QLabel *note() const { return m_note; }

Q_SIGNALS:
    void chosen();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    bool m_chosen = false;
    bool m_restyling = false;
    QRadioButton *m_radio;
    QLabel *m_glyph = nullptr;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_badge;
    QLabel *m_note;
    std::optional<AppIcons::Glyph> m_leadingGlyph;
};

// A framed card with a small bold heading, for the summary step.
QFrame *campaignSummaryCard(const QString &heading, QWidget *body);
// A plain-text label, wrapped unless told otherwise.
QLabel *plainLabel(const QString &text = {}, bool wrap = true);
// A plain-text label in bold, at `pixelSize` when one is given.
QLabel *boldLabel(const QString &text = {}, int pixelSize = 0);
// The style sheet that gives a label's text the colour.
QString colorStyle(QRgb color);
// A sender account's glyph by its kind: a server for SMTP, a cloud for the sending services.
AppIcons::Glyph senderKindGlyph(const QString &kind);
