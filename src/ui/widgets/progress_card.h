// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

class QLabel;

// A small modal card with a spinner and one line, shown while a tool works. The user cannot
// close it: Escape does nothing and it has no buttons. The code that opened it closes it, also
// when the work fails (the guard's destructor).
class ProgressCard : public QDialog
{
    Q_OBJECT
public:
    ProgressCard(const QString &text, QWidget *parent);
    QString text() const;

    // Shows the card over `parent`'s window and completes once it has been painted, so that
    // work run right after, which holds the event loop, starts behind a visible card. Completes
    // with null when the card went with its window first.
    static QCoro::Task<ProgressCard *> open(const QString &text, QWidget *parent);

    // Closes and frees the card when the scope that opened it ends, however it ends.
    class Guard
    {
    public:
        explicit Guard(ProgressCard *card = nullptr)
            : m_card(card)
        {
        }
        ~Guard() { close(); }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        void close();

    private:
        // A card its window took down with it is left alone.
        QPointer<ProgressCard> m_card;
    };

Q_SIGNALS:
    void painted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
};
