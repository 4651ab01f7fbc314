// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QScrollArea>
#include <optional>

class LabeledSlider;
class OutputWidthSection;
class QLabel;
class QSlider;
class QToolButton;

// One filter preset: the base picture's thumbnail seen through the preset's own matrix.
class FilterTile : public QAbstractButton
{
    Q_OBJECT
public:
    FilterTile(QString key, const QString &label, QWidget *parent = nullptr);
    const QString &key() const { return m_key; }
    void setThumbnail(const QImage &thumbnail);
    QSize sizeHint() const override { return {74, 70}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
    QImage m_filtered;
};

struct CropAdjustState
{
    double zoom = 1;
    double brightness = 0;
    double contrast = 0;
    QString filterKey = QStringLiteral("none");
    std::optional<QSize> pictureSize;
    QString widthText;
};

// The side panel of "Ritaglia e regola": zoom, brightness and contrast, filters, output width.
// It only reports what the user asks for; the editor decides and renders it back.
class CropAdjustPanel : public QScrollArea
{
    Q_OBJECT
public:
    explicit CropAdjustPanel(QWidget *parent = nullptr);
    void render(const CropAdjustState &state);
    void setThumbnail(const QImage &thumbnail);

Q_SIGNALS:
    void zoomRequested(double zoom);
    void brightnessChanged(double value);
    void contrastChanged(double value);
    void filterChosen(const QString &key);
    void widthTextChanged(const QString &text);

private:
    QSlider *m_zoom;
    QLabel *m_zoomPercent;
    LabeledSlider *m_brightness;
    LabeledSlider *m_contrast;
    QList<FilterTile *> m_tiles;
    OutputWidthSection *m_size;
    double m_zoomValue = 1;
};
