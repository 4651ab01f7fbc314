// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/image_edit_jobs.h"
#include "ui/image_editor/draw_session.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QByteArray>
#include <QImage>
#include <optional>

class BusySpinner;
class CropAdjustPanel;
class CropEditorView;
class DrawCanvas;
class DrawPanel;
class DialogPrompts;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;

// The editor's working state. The base picture carries every baked step; what is pending on
// top of it (crop, mirrors, turns, colours) lives in the crop editor and these fields.
struct ImageCropperState
{
    QString _widthText;
    bool _busy = false;
    double _brightness = 0;
    double _contrast = 0;
    QString _filterKey = QStringLiteral("none");
    std::optional<int> _imageWidth;
    std::optional<int> _imageHeight;
    double _zoom = 1;
    bool _pointerDown = false;
    QByteArray _baseBytes;
    int _baseVersion = 0;
    double _freeRotation = 0;
    double _appliedRotation = 0;
    std::optional<QByteArray> _rotationSource;
    double _rotationSourceAngle = 0;
    QImage _decodedImage;
    bool _drawMode = false;
};

// The image editor: "Ritaglia e regola" (crop, mirrors, turns, free rotation, brightness,
// contrast, filters) and "Disegna e scrivi" (drawings and texts). Pending edits are only
// previewed; they are baked into a new PNG base picture by a background job when the mode
// changes or a free rotation is applied, and "Applica modifiche" ends with JPEG bytes.
// A closed editor (by "Applica modifiche", the close button or Escape) drops the result of
// any job still running.
class ImageCropperDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    // Opens the editor over `context`'s window on `imageBytes` and completes when it closes:
    // the edited JPEG bytes (quality 90), or nothing when it was closed without applying.
    static QCoro::Task<std::optional<QByteArray>> edit(QByteArray imageBytes, QWidget *context);

    // `prompts` answers the text and colour questions of draw mode.
    explicit ImageCropperDialog(QByteArray imageBytes, DialogPrompts &prompts, QWidget *parent = nullptr);
    ~ImageCropperDialog() override;

    const QByteArray imageBytes;

    // What "Applica modifiche" handed back; nothing before, or when it failed.
    const std::optional<QByteArray> &result() const { return m_result; }
    QPushButton *applyButton() const { return m_apply; }
    const ImageCropperState &state() const { return m_state; }
    DrawSession &drawSession() { return m_session; }
    CropEditorView *cropEditor() const { return m_cropEditor; }
    DrawCanvas *drawCanvas() const { return m_canvas; }

    ColorMatrix::Values _currentMatrix() const;
    EditTask _cropTask(bool png, std::optional<int> targetWidth = std::nullopt) const;
    bool _cropModeHasChanges() const;

    QCoro::Task<> _switchMode(bool drawMode);
    QCoro::Task<> _applyFreeRotation(double value);
    QCoro::Task<> _applyEdits();
    QCoro::Task<> _resetAll();
    void _setZoom(double value);
    void _flipVertical();

    void done(int result) override;

Q_SIGNALS:
    // A base picture was decoded (or failed to); tests and callers wait on it.
    void baseLoaded();

private:
    QCoro::Task<> _loadBase(bool initDefaults = false);
    QCoro::Task<> _setBase(QByteArray bytes);
    void _resetFreeRotation();
    void _onEditActionChanged();
    void _setPointerDown(bool down);
    std::optional<int> requestedWidth() const;
    bool isOpen() const { return !m_closed; }
    void setBusy(bool busy);
    void render();
    void renderCropPanel();

    QWidget *buildModeSwitch();
    QWidget *buildFooterTools();
    QWidget *buildBody();
    void runDetached(QCoro::Task<> task);
    void closeWith(std::optional<QByteArray> result);

    ImageCropperState m_state;
    DrawSession m_session;
    DialogPrompts &m_prompts;
    std::optional<QByteArray> m_result;
    QImage m_preview;
    bool m_closed = false;
    bool m_unreadable = false;

    QPushButton *m_cropSegment = nullptr;
    QPushButton *m_drawSegment = nullptr;
    QWidget *m_cropTools = nullptr;
    QWidget *m_drawTools = nullptr;
    QToolButton *m_flipH = nullptr;
    QToolButton *m_flipV = nullptr;
    QToolButton *m_rotate = nullptr;
    QSlider *m_freeRotation = nullptr;
    QLabel *m_freeRotationLabel = nullptr;
    QToolButton *m_undo = nullptr;
    QToolButton *m_redo = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_reset = nullptr;
    QPushButton *m_apply = nullptr;
    BusySpinner *m_applySpinner = nullptr;
    QStackedWidget *m_work = nullptr;
    QStackedWidget *m_panels = nullptr;
    CropEditorView *m_cropEditor = nullptr;
    DrawCanvas *m_canvas = nullptr;
    CropAdjustPanel *m_cropPanel = nullptr;
    DrawPanel *m_drawPanel = nullptr;
};
