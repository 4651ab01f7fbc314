// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/designer/block_property_writer.h"

#include <QFrame>
#include <QHash>

class BuilderNotifier;
class DesignerDialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The square in the middle of the design panel: the block's background and corner radius,
// with the button that picks the background and the one that removes it.
class DesignCentreSquare : public QWidget
{
    Q_OBJECT
public:
    explicit DesignCentreSquare(QWidget *parent = nullptr);
    void render(const std::optional<QString> &background, double radius);
    QPushButton *backgroundButton() const { return m_pick; }
    QToolButton *removeButton() const { return m_remove; }
    QLabel *radiusLabel() const { return m_radius; }
    double shownRadius() const { return m_shownRadius; }
    QColor fill() const { return m_fill; }
    // Where the short mark of a side (Qt::TopEdge ...) is drawn.
    QRect sideMarkArea(Qt::Edge edge) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_pick;
    QToolButton *m_remove;
    QLabel *m_radius;
    QColor m_fill;
    double m_shownRadius = 4;
    QFont m_markFont;
};

// The box-model editor of the selected block: its background, corner radius and, for each of
// the four sides, a border colour, width and style and a padding. It keeps no values: what it
// shows is read from the document after every change, and every change is written at once.
class BlockDesignPanel : public QFrame
{
    Q_OBJECT
public:
    BlockDesignPanel(BuilderNotifier &builder, DesignerDialogs &dialogs, const QString &blockId, QWidget *parent = nullptr);

    // The control of a property key ("borderTopColor", "paddingLeft", "borderRadius" ...; the
    // radius slider is "borderRadiusSlider").
    QWidget *control(const QString &key) const { return m_controls.value(key); }
    DesignCentreSquare *centre() const { return m_centre; }

private:
    void render();
    QWidget *numberBox(const QString &key);
    QWidget *colorBox(const QString &key);
    QWidget *styleBox(const QString &key);
    QWidget *topBottomSection(const QString &side);
    QWidget *leftRightSection(const QString &side, bool isRight);

    BlockPropertyWriter m_writer;
    DesignerDialogs &m_dialogs;
    QHash<QString, QWidget *> m_controls;
    DesignCentreSquare *m_centre = nullptr;
    PropertySlider *m_radiusSlider = nullptr;
};
