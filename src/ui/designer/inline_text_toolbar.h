// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"

#include <QCoroTask>
#include <QFrame>
#include <QHash>
#include <functional>
#include <optional>

class DesignerDialogs;
class InlineTextEditing;
class QComboBox;
class QTextCharFormat;
class QTextCursor;
class QToolButton;

// The formatting bar of the text block being edited in place. It acts only on the block's open
// document (through the editor's cursor): fonts, sizes, emphasis, colours, alignment, lists,
// indent, links, and the application's own buttons: the AI assistant, contact placeholders,
// emoji and the divider. A busy mark stands in its place until the editor exists.
class InlineTextToolbar : public QFrame
{
    Q_OBJECT
public:
    InlineTextToolbar(InlineTextEditing &text, DesignerDialogs &dialogs, QWidget *parent = nullptr);

    // The button or list by name: "font", "size", "bold", "italic", "underline", "strike",
    // "color", "background", "clear", "alignLeft" ... "alignJustify", "ordered", "bullet",
    // "indentMore", "indentLess", "link", "ai", "variable", "emoji", "divider".
    QWidget *control(const QString &name) const { return m_controls.value(name); }

    // What the AI button sends, and the range its answer replaces.
    struct AiRequest
    {
        QString text;
        bool isSelection = false;
        int start = 0;
        int length = 0;
    };
    // Nothing when neither the selection nor the whole text holds any text.
    static std::optional<AiRequest> aiRequest(const QString &plainText, int selectionStart, int selectionEnd);

    QCoro::Task<> pickColor(const QString &attribute);
    QCoro::Task<> openAiMenu();
    QCoro::Task<> insertVariable();
    QCoro::Task<> insertEmoji();
    QCoro::Task<> editLink();
    void insertAtCaret(const QString &text);
    void insertDivider();

private:
    void rebuild();
    void renderState();
    QToolButton *button(const QString &name, const QString &face, const QString &tooltip, bool checkable = false);
    void mergeFormat(const std::function<void(QTextCharFormat &)> &change);
    void toggleList(bool ordered);
    void indent(int step);
    void clearFormatting();
    QTextCursor cursor() const;
    void refocus();

    InlineTextEditing &m_text;
    DesignerDialogs &m_dialogs;
    QWidget *m_content = nullptr;
    QHash<QString, QWidget *> m_controls;
};
