// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/progress_card.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/busy_spinner.h"

#include <QCoroTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// Shows a frameless modal card with a spinner and a text while other code works. open() builds the
// card, centres it on the host window and waits for painted() from paintEvent, or for 200 ms,
// before it hands the card back. A Guard given that card hides and frees it, since the user has no
// way to close it.
ProgressCard::ProgressCard(const QString &text, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_text(new QLabel(text, this))
{
    setObjectName(QStringLiteral("progressCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    auto *spinner = new BusySpinner(this);
    spinner->setDiameter(32);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 28, 36, 28);
    layout->setSpacing(16);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addWidget(m_text);
    setMinimumWidth(280);
    // The label's width below is capped at 420 - 36 - 36 = 348, so a 200-pixel text asks for 202
    // and a 500-pixel one wraps at 348.
    setMaximumWidth(420);
    // One line while it fits the widest card; a longer text wraps.
    m_text->setMinimumWidth(std::min(m_text->fontMetrics().horizontalAdvance(text) + 2,
                                     maximumWidth() - layout->contentsMargins().left() - layout->contentsMargins().right()));
}

QString ProgressCard::text() const
{
    return m_text->text();
}

QCoro::Task<ProgressCard *> ProgressCard::open(const QString &text, QWidget *parent)
{
    QPointer<ProgressCard> card = new ProgressCard(text, parent ? parent->window() : nullptr);
    card->show();
    if (parent && parent->window()) {
        const QRect host = parent->window()->geometry();
        // Centring reads the card's rect, so the size must be settled before the move.
        card->adjustSize();
        card->move(host.center() - card->rect().center());
    }
    // Offscreen or hidden hosts may never paint the card; a short wait covers them. The timer is
    // the coroutine's own, so the wait also ends for a card that goes with its window unpainted.
    QTimer wait;
    wait.setSingleShot(true);
    // Restarting at zero lets the paint event finish before the coroutine resumes. `wait` is also
    // the context object, so the connection ends with it.
    QObject::connect(card.data(), &ProgressCard::painted, &wait, [&wait] { wait.start(0); });
    wait.start(200);
    co_await wait;
    co_return card.data();
}

void ProgressCard::Guard::close()
{
    // The pointer is cleared first, so an explicit close() followed by the destructor acts once.
    if (ProgressCard *card = std::exchange(m_card, nullptr).data()) {
        card->hide();
        card->deleteLater();
    }
}

void ProgressCard::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject on Escape, so the key is accepted here and goes no further.
    if (event->key() == Qt::Key_Escape)
        return event->accept();
    QDialog::keyPressEvent(event);
}

void ProgressCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    p.fillPath(card, AppTheme::dropdownBackgroundColor(this));
    p.setPen(QPen(AppTheme::borderColor(this), 1));
    p.drawPath(card);
    Q_EMIT painted();
}
