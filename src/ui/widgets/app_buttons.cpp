// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/app_buttons.h"

#include <QFontMetrics>
#include <QPushButton>

namespace AppButtons {

namespace {

QPushButton *make(const QString &label, const QIcon &icon, const char *variant)
{
    auto *button = new QPushButton(icon, label);
    button->setProperty("variant", QString::fromLatin1(variant));
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isNull())
        button->setIconSize(QSize(16, 16));
    return button;
}

}

QPushButton *accent(const QString &label, const QIcon &icon)
{
    return make(label, icon, "accent");
}

QPushButton *outlined(const QString &label, const QIcon &icon)
{
    return make(label, icon, "outlined");
}

QPushButton *text(const QString &label, const QIcon &icon)
{
    return make(label, icon, "text");
}

QPushButton *neutral(const QString &label, Theme theme)
{
    return make(label, {}, theme == Theme::light ? "neutralLight" : "neutral");
}

QPushButton *secondary(const QString &label, const QIcon &icon)
{
    return make(label, icon, "secondary");
}

QPushButton *caution(const QString &label, const QIcon &icon)
{
    return make(label, icon, "caution");
}

QPushButton *danger(const QString &label, const QIcon &icon)
{
    return make(label, icon, "danger");
}

QPushButton *paused(const QString &label, const QIcon &icon)
{
    return make(label, icon, "paused");
}

QPushButton *confirm(const QString &label, const QIcon &icon)
{
    return make(label, icon, "confirm");
}

QPushButton *dangerOutlined(const QString &label, const QIcon &icon)
{
    return make(label, icon, "dangerOutlined");
}

QPushButton *chip(const QString &label)
{
    QPushButton *button = make(label, {}, "chip");
    // A chosen chip is drawn semi-bold: it keeps room for that, with the style's padding and border.
    QFont chosen = button->font();
    chosen.setWeight(QFont::DemiBold);
    button->setMinimumWidth(QFontMetrics(chosen).horizontalAdvance(label) + 2 * 14 + 2 + 4);
    button->setCheckable(true);
    button->setAutoDefault(false);
    return button;
}

}
