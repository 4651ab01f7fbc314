// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/designer/designer_page_props.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QHash>
#include <functional>

class QLabel;
class QSlider;
class QToolButton;

// Edits the page around the message and the card it sits in. Every change goes out at once as
// a map of the whole page (colours as ARGB integers); closing undoes nothing. Switching the
// card off remembers its look, and switching it on again brings that look back with the width
// the message had when the dialog opened.
class PagePropertiesDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    using ColorPicker = std::function<QCoro::Task<std::optional<QColor>>(std::optional<QColor>, QWidget *)>;

    PagePropertiesDialog(const DesignerPageProps &current, bool hasContainer, std::function<void(const OrderedJson &)> onChanged,
                         ColorPicker picker, QWidget *parent = nullptr);
    static QCoro::Task<> edit(DesignerPageProps current, bool hasContainer, std::function<void(const OrderedJson &)> onChanged,
                              ColorPicker picker, QWidget *parent);

    QPushButton *withCard() const { return m_with; }
    QPushButton *withoutCard() const { return m_without; }
    QWidget *cardSection() const { return m_cardSection; }
    // "pagePadding", "containerBorderRadius", "containerShadowDepth".
    QSlider *slider(const QString &key) const;
    QLabel *valueLabel(const QString &key) const;
    // "pageBackgroundColor", "containerBgColor", "containerTextColor", "containerBorderColor",
    // "containerShadowColor".
    QToolButton *swatch(const QString &key) const;

    void toggleContainer(bool value);
    QCoro::Task<> pickColor(QString key);

private:
    void notify(std::optional<int> widthMode = std::nullopt);
    void render();
    QRgb *colourField(const QString &key);

    DesignerPageProps m_values;
    bool m_hasContainer;
    std::function<void(const OrderedJson &)> m_onChanged;
    ColorPicker m_pickColor;
    QRgb m_cachedBg, m_cachedText, m_cachedBorder, m_cachedShadow;
    double m_cachedRadius, m_cachedDepth;
    int m_cachedWidthMode;

    QPushButton *m_with = nullptr;
    QPushButton *m_without = nullptr;
    QWidget *m_cardSection = nullptr;
    QHash<QString, QSlider *> m_sliders;
    QHash<QString, QLabel *> m_valueLabels;
    QHash<QString, QToolButton *> m_swatches;
};
