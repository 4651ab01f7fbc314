// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/image_editor/image_annotation.h"
#include "ui/theme/app_theme.h"

#include <QObject>
#include <functional>
#include <optional>

// The style every new element copies; selecting an element loads the part its kind uses.
struct AnnotationStyle
{
    QColor strokeColor = QColor::fromRgba(AppColors::annotationStroke);
    double strokeWidth = 6;
    bool filled = false;
    QColor fillColor = QColor::fromRgba(AppColors::annotationFill);
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 40;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    AnnotationTextAlign textAlignment = AnnotationTextAlign::left;
    bool textBackground = false;
    QColor textBackgroundColor = QColor::fromRgba(AppColors::annotationTextBackground);

    bool operator==(const AnnotationStyle &) const = default;
};

// Draw mode's working state: the elements, the one in progress, the selection, the current
// tool and style, and the undo history (at most 100 steps). Positions are picture pixels.
// Every change emits `changed`, except the steps of a drag (a stroke growing, an element
// moving), which only the canvas shows: they emit `canvasChanged`. `revision` moves whenever
// the element list itself changes.
class DrawSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxUndoSteps = 100;

    using Snapshot = QList<ImageAnnotation>;

    const QList<ImageAnnotation> &annotations() const { return _annotations; }
    const std::optional<ImageAnnotation> &drawing() const { return _drawing; }
    const ImageAnnotation *selected() const;
    int selectedIndex() const { return _selected; }
    AnnotationTool tool() const { return _tool; }
    const AnnotationStyle &style() const { return _style; }
    bool canUndo() const { return !_undoStack.isEmpty(); }
    bool canRedo() const { return !_redoStack.isEmpty(); }
    int undoDepth() const { return int(_undoStack.size()); }
    quint64 revision() const { return m_revision; }
    // The panel is in text context when the tool is text or a text is selected.
    bool textContext() const;

    // Picks a tool; a drawing tool drops the selection.
    void setTool(AnnotationTool tool);
    // Starting values that follow the picture's width (stroke and font size).
    void setStyleDefaultsForWidth(int pictureWidth);
    // Everything back to empty (mode changes and reset); the tool and style stay.
    void clear();

    // The topmost element within `tolerance` picture pixels of `p`, or -1.
    int _hitTest(QPointF p, double tolerance) const;
    void _select(int index);
    ImageAnnotation _newAnnotation(AnnotationTool tool, QPointF p) const;

    // Applies a change to the current style and, with a history step when `undo` is set, to
    // the selected element.
    void _changeStyle(const std::function<void(AnnotationStyle &)> &onStyle,
                      const std::function<void(ImageAnnotation &, const AnnotationStyle &)> &onElement,
                      bool undo = true);

    void _pushUndo();
    void _undo();
    void _redo();
    void _deleteSelected();

    // Building blocks of the canvas gestures.
    void addElement(ImageAnnotation element, bool select);
    void startDrawing(QPointF p);
    void extendDrawing(QPointF p);
    // Commits the element in progress when it is freehand or longer than `minLength`
    // (picture pixels); drops it otherwise.
    void finishDrawing(double minLength);
    // Moves the selected element (no history step: the caller took one at the drag start).
    void moveSelected(QPointF delta);
    // Replaces the selected text's content, or removes it when `text` is blank (one history step).
    void replaceSelectedText(const QString &text);

Q_SIGNALS:
    void changed();
    void canvasChanged();

private:
    void _loadStyleFrom(const ImageAnnotation &element);
    Snapshot _snapshot() const { return _annotations; }
    void touch(bool elementsChanged);

    QList<ImageAnnotation> _annotations;
    QList<Snapshot> _undoStack;
    QList<Snapshot> _redoStack;
    std::optional<ImageAnnotation> _drawing;
    int _selected = -1;
    AnnotationTool _tool = AnnotationTool::freehand;
    AnnotationStyle _style;
    quint64 m_revision = 0;
};
