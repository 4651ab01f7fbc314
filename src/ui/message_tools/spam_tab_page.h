// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/message_tools/spam_score_analysis.h"
#include "ui/theme/app_icons.h"

#include <QList>
#include <QStackedWidget>
#include <QStringList>

class QLabel;
class QVBoxLayout;

// One tab of the spam check's results: its rows (the checks, the engine's rules or the tips) in
// a scrolling column, or, without rows, a centred glyph with an optional title and a text.
class SpamTabPage : public QStackedWidget
{
public:
    // `index` is the tab's place: it names the empty text ("spamEmptyText<index>"), and the tips'
    // tab (2) spaces its cards wider.
    explicit SpamTabPage(int index, QWidget *parent = nullptr);

    // Shows `rows` (the page takes them), or the empty state when there are none.
    void fill(const QList<QWidget *> &rows, const QString &emptyText, AppIcons::Glyph emptyGlyph,
              const QColor &emptyColor, const QString &emptyTitle = {});
    // The texts shown: each row's labels joined by a space, or the empty state's title and text.
    QStringList texts() const;

    // The rows of the three tabs.
    static QWidget *checkRow(const QualityCheck &check);
    static QWidget *ruleRow(const SpamRule &rule);
    static QWidget *tipCard(const OptimizationTip &tip, const QWidget *context);

private:
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
};
