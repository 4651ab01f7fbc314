// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QToolButton;

// One template in the picker's grid: its picture scaled to the cell's width above a strip
// with the name, the category and a menu. The outline shows selection and hover.
class TemplateGridCell : public QWidget
{
    Q_OBJECT
public:
    TemplateGridCell(qint64 id, const QString &name, const QString &category, QWidget *parent = nullptr);

    qint64 templateId() const { return m_id; }
    void setThumbnail(const QImage &image);
    bool hasThumbnail() const { return !m_thumbnail.isNull(); }
    const QImage &thumbnail() const { return m_thumbnail; }
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    void useRequested();
    void previewRequested();
    void renameRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qint64 m_id;
    QImage m_thumbnail;
    bool m_selected = false;
    bool m_hovered = false;
    QWidget *m_footer = nullptr;
    QToolButton *m_zoom = nullptr;
};
