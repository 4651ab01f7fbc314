// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/custom_alert_dialog.h"

#include <QByteArray>
#include <QCoroTask>
#include <optional>

class BusySpinner;
class SquareCropView;

// "Ritaglia Immagine": the crop editor over a picked picture, and "Salva Ritaglio", which cuts
// the square out of the file at its own resolution and gives it back as JPEG (quality 90).
class CropImageDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    explicit CropImageDialog(const QString &file, QWidget *parent = nullptr);

    // The JPEG bytes; nothing when cancelled or failed (a failure shows its toast).
    static QCoro::Task<std::optional<QByteArray>> ask(QString file, QWidget *parent);

    SquareCropView *editor() const { return m_editor; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isBusy() const { return m_busy; }
    const std::optional<QByteArray> &result() const { return m_result; }

    QCoro::Task<> _cropImage();

    // The crop of `file` at `rect` (picture pixels, fractions dropped) as JPEG; throws
    // AppException("Formato immagine non supportato") when the file cannot be decoded.
    static QByteArray cropToJpeg(const QString &file, const QRectF &rect);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setBusy(bool busy);

    QString m_file;
    SquareCropView *m_editor;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    BusySpinner *m_spinner = nullptr;
    bool m_busy = false;
    std::optional<QByteArray> m_result;
};
