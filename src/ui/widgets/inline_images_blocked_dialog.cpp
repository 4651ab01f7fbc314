// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/inline_images_blocked_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// An outlined picture (frame, sun, hill) struck through: a picture that cannot be sent.
QIcon imageNotSupportedIcon(const QColor &color)
{
    // All coordinates below are on this 48 by 48 grid: the frame covers 8 to 40, and the stroke
    // from 5 to 43 sticks out at both corners.
    const int size = 48;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawRoundedRect(QRectF(8, 8, 32, 32), 4, 4);
    p.drawEllipse(QPointF(18, 18), 3, 3);
    // The path stays open and no brush is set, so only the ridge of the hill is drawn, in the same
    // pen as the frame.
    QPainterPath hill;
    hill.moveTo(10, 36);
    hill.lineTo(20, 26);
    hill.lineTo(26, 32);
    hill.lineTo(30, 28);
    hill.lineTo(38, 36);
    p.drawPath(hill);
    p.drawLine(QPointF(5, 5), QPointF(43, 43));
    return QIcon(pixmap);
}

}

CustomAlertDialog *createInlineImagesBlockedDialog(QWidget *parent, const QString &message)
{
    CustomAlertDialog::Inputs inputs;
    // Drawn in the colour meant for header content, since the icon sits on the coloured header set
    // below.
    inputs.icon = imageNotSupportedIcon(AppTheme::onHeaderColor());
    inputs.title = I18n::tr(QStringLiteral("Invio non possibile"));
    inputs.headerColor = AppTheme::color(AppColors::danger);
    // The parent is used as given; showInlineImagesBlockedDialog() looks up the window first. The
    // dialog is returned unopened, and whoever calls this directly has to open and free it.
    auto *dialog = new CustomAlertDialog(std::move(inputs), parent);
    auto *text = dialog->setContent(new QLabel(message));
    text->setObjectName(QStringLiteral("blockedMessage"));
    // A label left to itself guesses whether its text is markup; plain text shows characters such
    // as < exactly as they stand in the message.
    text->setTextFormat(Qt::PlainText);
    // A long explanation grows downwards instead of widening the card.
    text->setWordWrap(true);
    auto *ok = dialog->addAction(AppButtons::accent(I18n::tr(QStringLiteral("OK"))));
    ok->setObjectName(QStringLiteral("okButton"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

QCoro::Task<> showInlineImagesBlockedDialog(QWidget *context, QString message)
{
    // The context is read only here, before the wait, so it may disappear while the dialog is
    // open. The handle frees the dialog when the coroutine ends.
    DialogHandle dialog(createInlineImagesBlockedDialog(context ? context->window() : nullptr, message));
    // The result code is dropped: OK and the close button mean the same here.
    co_await dialog->run();
}
