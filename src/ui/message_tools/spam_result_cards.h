// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStackedWidget>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

// The card at the top of the spam check: the invitation before the first check, the busy card
// while one runs, the score in its band's colour, or the failure with a retry button.
class SpamResultCards : public QStackedWidget
{
    Q_OBJECT
public:
    enum Card { initialCard, loadingCard, scoreCard, errorCard };

    explicit SpamResultCards(QWidget *parent = nullptr);

    // Shows `card`: the busy card says `loadingMessage`, the score card shows `score`.
    void render(Card card, const QString &loadingMessage, std::optional<double> score);
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_loadingLabel = nullptr;
    QFrame *m_scoreCard = nullptr;
    QLabel *m_scoreNumber = nullptr;
    QLabel *m_scorePillIcon = nullptr;
    QLabel *m_scorePillText = nullptr;
    QFrame *m_scorePill = nullptr;
    QLabel *m_scoreDescription = nullptr;
    QPushButton *m_retry = nullptr;
};
