// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_list.h"
#include "ui/theme/app_icons.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// A renamable title: the name in bold, a pencil beside it while the pointer is over it, and in
// its place, while it is the one being edited, the screen's one title field with save and cancel.
class CampaignTitle : public QWidget
{
    Q_OBJECT
public:
    CampaignTitle(QString key, bool large, bool isGroup, QWidget *parent = nullptr);

    const QString &key() const { return m_key; }
    void setName(const QString &shown);
    // Takes the shared field in while editing; gives it back (hidden) otherwise.
    void setEditing(QLineEdit *field);
    bool isEditing() const { return m_field != nullptr; }
    QLabel *label() const { return m_label; }
    QToolButton *pencil() const { return m_pencil; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void editRequested(const QString &key);
    void saveRequested();
    void cancelRequested();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_key;
    bool m_large;
    QString m_name;
    QLabel *m_label;
    QToolButton *m_pencil;
    QWidget *m_editor;
    QHBoxLayout *m_editorRow;
    QToolButton *m_save;
    QToolButton *m_cancel;
    QPointer<QLineEdit> m_field;
};

// A plain-text label (names and subjects are the user's text, never markup), wrapped unless told
// otherwise.
QLabel *campaignTextLabel(const QString &text = {}, bool wrap = true);

// The count badge of a card: a glyph and a number (its label "badgeCount") on a faint tint of the
// colour, with the tooltip.
QFrame *campaignBadge(QRgb color, int count, AppIcons::Glyph glyph, const QString &tooltip);

// One campaign in the list: title with sender chip, subject, dates, four count badges, the state
// glyph and, inside a group, a menu to take it out. A tap reports whether Ctrl or Cmd was held.
class CampaignCard : public QFrame
{
    Q_OBJECT
public:
    CampaignCard(qint64 id, bool inGroup, QWidget *parent = nullptr);

    struct Look
    {
        bool multiSelected = false;
        bool panelOpen = false;
        bool compact = false;
        bool operator==(const Look &) const = default;
    };
    void render(const CampaignRow &row, const Look &look);
    qint64 id() const { return m_id; }
    CampaignTitle *title() const { return m_title; }
    QLabel *datesLine() const { return m_dates; }
    QLabel *statusGlyph() const { return m_status; }
    QList<QFrame *> badges() const;

Q_SIGNALS:
    void tapped(qint64 id, bool toggle);
    void removeFromGroupRequested(qint64 id);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    qint64 m_id;
    bool m_inGroup;
    std::optional<CampaignRow> m_row;
    std::optional<Look> m_look;
    QLabel *m_check;
    CampaignTitle *m_title;
    QLabel *m_sender;
    QLabel *m_subject;
    QLabel *m_dates;
    QWidget *m_badgeRow;
    QHBoxLayout *m_badgeLayout;
    QLabel *m_status;
    QToolButton *m_menu = nullptr;
    QVBoxLayout *m_column;
    QHBoxLayout *m_bottom;
};

// A campaign state's glyph and colour on the card; compared as stored.
AppIcons::Glyph campaignStateGlyph(const QString &state);
QRgb campaignStateColor(const QString &state);
