// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_editor/draw_session.h"

#include <cmath>

// Holds the drawing's elements, selection, style and history, and applies every edit to them. An
// edit that should be undoable saves a snapshot of the whole list first, changes the list, then
// signals through touch; a new stroke lives apart in _drawing until it is finished. The selection
// is an index into the list, so it is reset when undo, redo or removal changes what the index
// means. The pointer returned here is null without a valid selection and must not be kept across a
// change to the list.
const ImageAnnotation *DrawSession::selected() const
{
    return _selected >= 0 && _selected < _annotations.size() ? &_annotations[_selected] : nullptr;
}

bool DrawSession::textContext() const
{
    const ImageAnnotation *element = selected();
    return _tool == AnnotationTool::text || (element && element->tool == AnnotationTool::text);
}

// Raises the revision before emitting, so listeners that compare revisions already see the new
// number.
void DrawSession::touch(bool elementsChanged)
{
    if (elementsChanged)
        ++m_revision;
    Q_EMIT changed();
}

void DrawSession::setTool(AnnotationTool tool)
{
    _tool = tool;
    if (tool != AnnotationTool::select && tool != AnnotationTool::text)
        _selected = -1;
    touch(false);
}

void DrawSession::setStyleDefaultsForWidth(int pictureWidth)
{
    // A width of 3000 gives a stroke of 20 and a font size of 167; a width of 300 gives 2, the
    // lower limit, and 17.
    _style.strokeWidth = std::round(std::clamp(pictureWidth / 150.0, 2.0, 60.0));
    _style.fontSize = std::round(std::clamp(pictureWidth / 18.0, 14.0, 400.0));
    touch(false);
}

// This cannot be undone, since both history stacks are emptied along with the elements.
void DrawSession::clear()
{
    _annotations.clear();
    _undoStack.clear();
    _redoStack.clear();
    _selected = -1;
    _drawing.reset();
    touch(true);
}

int DrawSession::_hitTest(QPointF p, double tolerance) const
{
    // New elements are appended, so searching from the end finds the latest one first.
    for (qsizetype i = _annotations.size() - 1; i >= 0; --i) {
        if (_annotations[i].hitTest(p, tolerance))
            return int(i);
    }
    return -1;
}

void DrawSession::_select(int index)
{
    _selected = index;
    if (const ImageAnnotation *element = selected())
        _loadStyleFrom(*element);
    touch(false);
}

// Loads just the fields that the element's kind uses; the other group keeps its values for the
// next element of that kind.
void DrawSession::_loadStyleFrom(const ImageAnnotation &e)
{
    _style.strokeColor = e.color;
    if (e.tool == AnnotationTool::text) {
        _style.fontFamily = e.fontFamily;
        _style.fontSize = e.fontSize;
        _style.bold = e.bold;
        _style.italic = e.italic;
        _style.underline = e.underline;
        _style.textAlignment = e.textAlign;
        _style.textBackground = e.textBackground;
        _style.textBackgroundColor = e.textBackgroundColor;
    } else {
        _style.strokeWidth = e.strokeWidth;
        _style.filled = e.filled;
        _style.fillColor = e.fillColor;
    }
}

ImageAnnotation DrawSession::_newAnnotation(AnnotationTool tool, QPointF p) const
{
    // The two-point kinds start with both ends at p, because extendDrawing overwrites points[1]
    // and needs it to exist.
    const bool onePoint = tool == AnnotationTool::freehand || tool == AnnotationTool::text;
    return ImageAnnotation{
        .tool = tool,
        .points = onePoint ? QList<QPointF>{p} : QList<QPointF>{p, p},
        .color = _style.strokeColor,
        .strokeWidth = _style.strokeWidth,
        .filled = _style.filled,
        .fillColor = _style.fillColor,
        .text = QString(),
        .fontFamily = _style.fontFamily,
        .fontSize = _style.fontSize,
        .bold = _style.bold,
        .italic = _style.italic,
        .underline = _style.underline,
        .textAlign = _style.textAlignment,
        .textBackground = _style.textBackground,
        .textBackgroundColor = _style.textBackgroundColor,
    };
}

void DrawSession::_changeStyle(const std::function<void(AnnotationStyle &)> &onStyle,
                               const std::function<void(ImageAnnotation &, const AnnotationStyle &)> &onElement,
                               bool undo)
{
    onStyle(_style);
    const bool hasSelection = selected() != nullptr;
    if (hasSelection) {
        // The snapshot must come before the element changes, or undo would restore the new look.
        if (undo)
            _pushUndo();
        onElement(_annotations[_selected], _style);
    }
    touch(hasSelection);
}

void DrawSession::_pushUndo()
{
    _undoStack.append(_snapshot());
    // The 101st step pushes out the oldest one. A new edit also clears redo, whose states no
    // longer follow from the current list.
    if (_undoStack.size() > maxUndoSteps)
        _undoStack.removeFirst();
    _redoStack.clear();
}

void DrawSession::_undo()
{
    if (_undoStack.isEmpty())
        return;
    // The current list goes to the other stack before being replaced, so redo can bring it back.
    _redoStack.append(_snapshot());
    _annotations = _undoStack.takeLast();
    _selected = -1;
    touch(true);
}

void DrawSession::_redo()
{
    if (_redoStack.isEmpty())
        return;
    _undoStack.append(_snapshot());
    _annotations = _redoStack.takeLast();
    _selected = -1;
    touch(true);
}

void DrawSession::_deleteSelected()
{
    if (!selected())
        return;
    _pushUndo();
    _annotations.removeAt(_selected);
    _selected = -1;
    touch(true);
}

void DrawSession::addElement(ImageAnnotation element, bool select)
{
    _pushUndo();
    _annotations.append(std::move(element));
    if (select)
        _selected = int(_annotations.size() - 1);
    touch(true);
}

void DrawSession::startDrawing(QPointF p)
{
    _selected = -1;
    _drawing = _newAnnotation(_tool, p);
    touch(false);
}

void DrawSession::extendDrawing(QPointF p)
{
    if (!_drawing)
        return;
    if (_drawing->tool == AnnotationTool::freehand)
        _drawing->points.append(p);
    else
        _drawing->points[1] = p;
    Q_EMIT canvasChanged();
}

void DrawSession::finishDrawing(double minLength)
{
    if (!_drawing)
        return;
    ImageAnnotation element = std::move(*_drawing);
    _drawing.reset();
    // The length must exceed minLength: a line from (0,0) to (3,4) is 5 long and is dropped at a
    // minimum of 5. The history step is taken only for a kept element.
    const bool keep = element.tool == AnnotationTool::freehand
                      || QLineF(element.points.first(), element.points.last()).length() > minLength;
    if (keep) {
        _pushUndo();
        _annotations.append(std::move(element));
    }
    touch(keep);
}

void DrawSession::moveSelected(QPointF delta)
{
    if (!selected())
        return;
    _annotations[_selected].translate(delta);
    ++m_revision;
    Q_EMIT canvasChanged();
}

void DrawSession::replaceSelectedText(const QString &text)
{
    const ImageAnnotation *element = selected();
    if (!element || element->tool != AnnotationTool::text)
        return;
    _pushUndo();
    // Trimming is just for the blank test; text that is kept retains its outer spaces.
    if (text.trimmed().isEmpty()) {
        _annotations.removeAt(_selected);
        _selected = -1;
    } else {
        _annotations[_selected].text = text;
    }
    touch(true);
}
