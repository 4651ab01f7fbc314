// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/inline_text_toolbar.h"

#include "core/designer/delta_text_document.h"
#include "core/l10n/i18n.h"
#include "ui/designer/designer_dialogs.h"
#include "ui/designer/inline_text_editing.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/editor_colors.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/user_action.h"

#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolButton>

namespace {

// The names double as each item's data, which renderState looks up with findData. A text whose
// first family is not in this list therefore matches no entry.
const QStringList textFonts{QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("Times New Roman"),
                            QStringLiteral("Courier New"), QStringLiteral("Verdana")};
// Pixel sizes, kept as integers in the item data so that they compare directly with the
// FontPixelSize property of the text.
const QList<int> textSizes{10, 12, 14, 16, 18, 20, 24, 32};

// Tells numbered from bulleted lists: the five styles named here count as ordered, and every other
// style counts as a bullet. renderState and toggleList both rely on this one split, so a style
// added here changes the checked button and what a click on it does.
bool isOrdered(const QTextList *list)
{
    const QTextListFormat::Style style = list->format().style();
    return style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha
           || style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman
           || style == QTextListFormat::ListUpperRoman;
}

// The blocks a cursor's selection touches (the caret's block without one).
QList<QTextBlock> selectedBlocks(const QTextCursor &cursor)
{
    // The blocks are copied into a list before the caller touches them, so toggleList and indent
    // can change list membership and formats while walking the result.
    QList<QTextBlock> blocks;
    QTextBlock block = cursor.document()->findBlock(cursor.selectionStart());
    const QTextBlock last = cursor.document()->findBlock(cursor.selectionEnd());
    // Both ends are included. The comparison comes after the append, so a selection within one
    // block gives that block once, and a selection that ends at the very start of a block still
    // includes that block.
    while (block.isValid()) {
        blocks.append(block);
        if (block == last)
            break;
        block = block.next();
    }
    return blocks;
}

// Turns a font, size or colour attribute into text, whichever JSON type holds it: "14px" stays as
// it is and the integer 14 becomes "14". Null, booleans, arrays and objects give an empty string,
// which openAiMenu takes as "not set" and goes on looking.
QString attributeText(const OrderedJson &value)
{
    if (value.is_string())
        return Json::qstr(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::fromStdString(value.dump()); // 14.0 stays "14.0"
    return {};
}

}

// The toolbar keeps no formatting state of its own. Each command fetches the current editor from
// m_text, changes its text cursor or format, and renderState reads the result back into the
// buttons and boxes. Since the editor comes and goes with the editing of a block, the controls are
// rebuilt on every editorChanged, and the commands return early when there is no editor. Commands
// that open a dialog are coroutines and must look everything up again after each wait.
InlineTextToolbar::InlineTextToolbar(InlineTextEditing &text, DesignerDialogs &dialogs, QWidget *parent)
    : QFrame(parent)
    , m_text(text)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("inlineTextToolbar"));
    setStyleSheet(QStringLiteral(
        "QFrame#inlineTextToolbar QToolButton { border: none; border-radius: 4px; padding: 3px; min-width: 22px; min-height: 22px; }"
        "QFrame#inlineTextToolbar QToolButton:checked { background: %1; }"
        "QFrame#inlineTextToolbar QToolButton:hover { background: %2; }")
                      .arg(AppTheme::css(AppTheme::color(AppColors::formatOnFill)),
                           AppTheme::css(AppTheme::color(AppColors::toolHoverFill))));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 28, 6);
    connect(&m_text, &InlineTextEditing::editorChanged, this, &InlineTextToolbar::rebuild);
    // The signal tells only of later changes, so the state at construction is built here.
    rebuild();
}

// Falls back in two steps: the editor's own cursor, then a new cursor at the start of the open
// document, then a null cursor. Callers must expect the null one when nothing is open.
QTextCursor InlineTextToolbar::cursor() const
{
    if (InlineTextEdit *editor = m_text.editor())
        return editor->textCursor();
    return m_text.document() ? QTextCursor(m_text.document()) : QTextCursor();
}

// Gives the keyboard back to the editor after a dialog has had it; does nothing when the editor
// has gone in the meantime.
void InlineTextToolbar::refocus()
{
    if (InlineTextEdit *editor = m_text.editor())
        editor->setFocus(Qt::OtherFocusReason);
}

// Makes a button and registers it in m_controls under its name, which is how renderState finds it
// again, so the names must match on both sides. It has no parent until the caller adds it to a
// layout. Qt::NoFocus keeps a click from taking the focus out of the editor, which would otherwise
// end up in its focus-out handling.
QToolButton *InlineTextToolbar::button(const QString &name, const QString &face, const QString &tooltip, bool checkable)
{
    auto *tool = new QToolButton;
    tool->setObjectName(name);
    tool->setText(face);
    tool->setToolTip(tooltip);
    tool->setCheckable(checkable);
    tool->setFocusPolicy(Qt::NoFocus);
    m_controls.insert(name, tool);
    return tool;
}

// Throws away all controls and builds them anew for the present editor, or shows a spinner while
// there is none.
void InlineTextToolbar::rebuild()
{
    // Deleting the container deletes the controls in it and with them their connections. The map
    // holds plain pointers to those controls, so it has to be emptied before anything looks a name
    // up again.
    delete m_content;
    m_controls.clear();
    m_content = new QWidget;
    layout()->addWidget(m_content);
    InlineTextEdit *editor = m_text.editor();
    // The map stays empty on this path.
    if (!editor) {
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new BusySpinner, 0, Qt::AlignCenter);
        return;
    }
    const QColor ink = AppTheme::color(AppColors::inlineToolbarGlyph, this);
    // Switches the button to icon only, so any text face it was given is no longer shown, and
    // returns the button so that the call can wrap button().
    const auto glyph = [&](QToolButton *tool, AppIcons::Glyph which) {
        tool->setIcon(AppIcons::icon(which, ink, 18));
        tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return tool;
    };
    auto *flow = new FlowLayout(m_content, 2);
    flow->setContentsMargins(0, 0, 0, 0);

    auto *font = new QComboBox;
    font->setObjectName(QStringLiteral("font"));
    font->setFocusPolicy(Qt::NoFocus);
    font->setPlaceholderText(QStringLiteral("Font"));
    font->setFixedWidth(140);
    for (const QString &name : textFonts) {
        font->addItem(name, name);
        font->setItemData(font->count() - 1, QFont(name), Qt::FontRole);
    }
    // activated comes only from a choice by the user, not from setCurrentIndex, so showing the
    // caret's font in renderState does not write that font into the text.
    connect(font, &QComboBox::activated, this, [this, font](int index) {
        const QString name = font->itemData(index).toString();
        mergeFormat([&name](QTextCharFormat &f) { f.setFontFamilies({name}); });
    });
    m_controls.insert(QStringLiteral("font"), font);
    flow->addWidget(font);

    auto *size = new QComboBox;
    size->setObjectName(QStringLiteral("size"));
    size->setFocusPolicy(Qt::NoFocus);
    const QString sizeLabel = I18n::tr(QStringLiteral("Size"));
    size->setPlaceholderText(sizeLabel);
    size->setToolTip(sizeLabel);
    // Room for the placeholder in every language: the styled field leaves its text some 76
    // pixels less than its width (padding, border and the arrow's box).
    size->setFixedWidth(std::max(86, size->fontMetrics().horizontalAdvance(sizeLabel) + 80));
    for (int each : textSizes)
        size->addItem(QString::number(each), each);
    // The size goes into FontPixelSize, the same property renderState reads back. Picking index 3,
    // for example, merges 16 pixels.
    connect(size, &QComboBox::activated, this, [this, size](int index) {
        const int px = size->itemData(index).toInt();
        mergeFormat([px](QTextCharFormat &f) { f.setProperty(QTextFormat::FontPixelSize, px); });
    });
    m_controls.insert(QStringLiteral("size"), size);
    flow->addWidget(size);

    // Adds one on/off button from a pair of functions: isOn reads the state from a format and set
    // writes it. Glyph::close is used as a marker for "no icon": the button then shows its text
    // face, as strike does. Both functions are captured by value because the click handler
    // outlives this call.
    const auto emphasis = [&](const QString &name, AppIcons::Glyph which, const QString &face,
                              std::function<bool(const QTextCharFormat &)> isOn,
                              std::function<void(QTextCharFormat &, bool)> set) {
        QToolButton *tool = button(name, face, QString(), true);
        if (which != AppIcons::Glyph::close)
            glyph(tool, which);
        connect(tool, &QToolButton::clicked, this, [this, isOn, set] {
            // The new state is derived from the format at the caret, not from the button, whose
            // check mark the click has already flipped. mergeFormat then ends in renderState,
            // which sets the check mark from the text.
            const bool on = !isOn(m_text.editor() ? m_text.editor()->currentCharFormat() : QTextCharFormat());
            mergeFormat([&](QTextCharFormat &f) { set(f, on); });
        });
        flow->addWidget(tool);
    };
    // Any weight from Bold upwards counts as on, so a click on text heavier than Bold takes it to
    // Normal rather than to Bold.
    emphasis(QStringLiteral("bold"), AppIcons::Glyph::bold, {}, [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; },
             [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    emphasis(QStringLiteral("italic"), AppIcons::Glyph::italic, {}, [](const QTextCharFormat &f) { return f.fontItalic(); },
             [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
    emphasis(QStringLiteral("underline"), AppIcons::Glyph::underline, {}, [](const QTextCharFormat &f) { return f.fontUnderline(); },
             [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
    emphasis(QStringLiteral("strike"), AppIcons::Glyph::close, QStringLiteral("S̶"), [](const QTextCharFormat &f) { return f.fontStrikeOut(); },
             [](QTextCharFormat &f, bool on) { f.setFontStrikeOut(on); });

    for (const auto &[name, face] : {std::pair{QStringLiteral("color"), AppIcons::Glyph::textField},
                                     std::pair{QStringLiteral("background"), AppIcons::Glyph::palette}}) {
        QToolButton *tool = glyph(button(name, {}, QString()), face);
        // The name is copied into the handler, because the loop variable refers to a temporary
        // list that is gone when the button is clicked.
        connect(tool, &QToolButton::clicked, this, [this, attribute = name] {
            QCoro::Task<> picking = pickColor(attribute);
            runUserAction(std::move(picking));
        });
        flow->addWidget(tool);
    }
    QToolButton *clear = glyph(button(QStringLiteral("clear"), {}, QString()), AppIcons::Glyph::colorReset);
    connect(clear, &QToolButton::clicked, this, &InlineTextToolbar::clearFormatting);
    flow->addWidget(clear);

    const std::tuple<QString, AppIcons::Glyph, QString, Qt::Alignment> aligns[] = {
        {QStringLiteral("alignLeft"), AppIcons::Glyph::alignLeft, {}, Qt::AlignLeft},
        {QStringLiteral("alignCenter"), AppIcons::Glyph::alignCenter, {}, Qt::AlignHCenter},
        {QStringLiteral("alignRight"), AppIcons::Glyph::alignRight, {}, Qt::AlignRight},
        {QStringLiteral("alignJustify"), AppIcons::Glyph::close, QStringLiteral("☰"), Qt::AlignJustify},
    };
    // As with the emphasis buttons, Glyph::close means that the text face is shown instead of an
    // icon.
    for (const auto &[name, which, face, alignment] : aligns) {
        QToolButton *tool = button(name, face, QString(), true);
        if (which != AppIcons::Glyph::close)
            glyph(tool, which);
        connect(tool, &QToolButton::clicked, this, [this, alignment = alignment] {
            if (InlineTextEdit *editor = m_text.editor())
                editor->setAlignment(alignment);
            // Alignment belongs to the paragraph, so the character format and caret signals
            // connected below need not fire. Without this call the previous alignment would stay
            // checked, and a click on the active button would leave it unchecked.
            renderState();
        });
        flow->addWidget(tool);
    }
    QToolButton *ordered = button(QStringLiteral("ordered"), QStringLiteral("1."), QString(), true);
    connect(ordered, &QToolButton::clicked, this, [this] { toggleList(true); });
    flow->addWidget(ordered);
    QToolButton *bullet = glyph(button(QStringLiteral("bullet"), {}, QString(), true), AppIcons::Glyph::list);
    connect(bullet, &QToolButton::clicked, this, [this] { toggleList(false); });
    flow->addWidget(bullet);
    QToolButton *more = button(QStringLiteral("indentMore"), QStringLiteral("⇥"), QString());
    connect(more, &QToolButton::clicked, this, [this] { indent(1); });
    flow->addWidget(more);
    QToolButton *less = button(QStringLiteral("indentLess"), QStringLiteral("⇤"), QString());
    connect(less, &QToolButton::clicked, this, [this] { indent(-1); });
    flow->addWidget(less);
    QToolButton *link = glyph(button(QStringLiteral("link"), {}, QString()), AppIcons::Glyph::link);
    connect(link, &QToolButton::clicked, this, [this] {
        QCoro::Task<> linking = editLink();
        runUserAction(std::move(linking));
    });
    flow->addWidget(link);

    QToolButton *ai = button(QStringLiteral("ai"), QStringLiteral("▾"),
                             I18n::tr(QStringLiteral("Assistente AI Testo (Migliorare, Accorciare, Generare varianti)")));
    ai->setIcon(AppIcons::icon(AppIcons::Glyph::sparkle, AppTheme::color(AppColors::aiSparkle), 18));
    ai->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(ai, &QToolButton::clicked, this, [this] {
        QCoro::Task<> asking = openAiMenu();
        runUserAction(std::move(asking));
    });
    flow->addWidget(ai);
    QToolButton *variable = glyph(button(QStringLiteral("variable"), {}, I18n::tr(QStringLiteral("Inserisci Variabile Contatto"))),
                                  AppIcons::Glyph::code);
    connect(variable, &QToolButton::clicked, this, [this] {
        QCoro::Task<> inserting = insertVariable();
        runUserAction(std::move(inserting));
    });
    flow->addWidget(variable);
    QToolButton *emoji = button(QStringLiteral("emoji"), QStringLiteral("☺"), I18n::tr(QStringLiteral("Inserisci Emoticon")));
    connect(emoji, &QToolButton::clicked, this, [this] {
        QCoro::Task<> picking = insertEmoji();
        runUserAction(std::move(picking));
    });
    flow->addWidget(emoji);
    QToolButton *divider = glyph(button(QStringLiteral("divider"), {}, I18n::tr(QStringLiteral("Divisore orizzontale"))),
                                 AppIcons::Glyph::horizontalRule);
    connect(divider, &QToolButton::clicked, this, &InlineTextToolbar::insertDivider);
    flow->addWidget(divider);

    // Connected once the controls are in the map; from then on moving the caret or changing its
    // format refreshes them. The direct call after this shows the state the editor starts with.
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &InlineTextToolbar::renderState);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &InlineTextToolbar::renderState);
    renderState();
}

// Copies the state at the caret into the controls and never writes to the text. The buttons'
// handlers listen to clicked, which setChecked does not emit, so refreshing them cannot trigger a
// command.
void InlineTextToolbar::renderState()
{
    InlineTextEdit *editor = m_text.editor();
    if (!editor)
        return;
    const QTextCharFormat format = editor->currentCharFormat();
    const auto check = [this](const QString &name, bool on) {
        if (auto *tool = qobject_cast<QToolButton *>(m_controls.value(name)))
            tool->setChecked(on);
    };
    check(QStringLiteral("bold"), format.fontWeight() >= QFont::Bold);
    check(QStringLiteral("italic"), format.fontItalic());
    check(QStringLiteral("underline"), format.fontUnderline());
    check(QStringLiteral("strike"), format.fontStrikeOut());
    const Qt::Alignment alignment = editor->alignment();
    // Left is what remains when none of the other three flags is set, so a paragraph without an
    // alignment of its own also shows as left.
    check(QStringLiteral("alignLeft"), !(alignment & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
    check(QStringLiteral("alignCenter"), alignment & Qt::AlignHCenter);
    check(QStringLiteral("alignRight"), alignment & Qt::AlignRight);
    check(QStringLiteral("alignJustify"), alignment & Qt::AlignJustify);
    // Outside a list the pointer is null and both list buttons end up unchecked.
    const QTextList *list = editor->textCursor().currentList();
    check(QStringLiteral("ordered"), list && isOrdered(list));
    check(QStringLiteral("bullet"), list && !isOrdered(list));
    if (auto *font = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("font")))) {
        const QStringList families = format.fontFamilies().toStringList();
        const QSignalBlocker quiet(font);
        // Index -1 shows the placeholder. It is used when the text has no family of its own, and
        // findData also returns it for a family that is not offered.
        font->setCurrentIndex(format.hasProperty(QTextFormat::FontFamilies) && !families.isEmpty() ? font->findData(families.first()) : -1);
    }
    if (auto *size = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("size")))) {
        const QSignalBlocker quiet(size);
        // Same rule as for the font: 16 selects its entry, while 15 is not in textSizes and shows
        // the placeholder.
        size->setCurrentIndex(format.hasProperty(QTextFormat::FontPixelSize) ? size->findData(format.intProperty(QTextFormat::FontPixelSize)) : -1);
    }
}

// The change is written into an empty format, so only the properties it sets are merged and the
// others survive: choosing a font keeps bold and colour. With a selection this changes the
// selected text, without one the text typed next. A property cannot be removed this way, which is
// why pickColor has a path of its own for "no colour".
void InlineTextToolbar::mergeFormat(const std::function<void(QTextCharFormat &)> &change)
{
    InlineTextEdit *editor = m_text.editor();
    if (!editor)
        return;
    QTextCharFormat format;
    change(format);
    editor->mergeCurrentCharFormat(format);
    renderState();
}

void InlineTextToolbar::clearFormatting()
{
    InlineTextEdit *editor = m_text.editor();
    if (!editor)
        return;
    QTextCursor selection = editor->textCursor();
    // setCharFormat replaces the format instead of merging into it, so an empty format really
    // drops every character property. Alignment, lists and indents are paragraph properties and
    // stay.
    if (selection.hasSelection())
        selection.setCharFormat(QTextCharFormat());
    // Covers the caret as well, so that text typed next starts without the old formatting.
    editor->setCurrentCharFormat(QTextCharFormat());
    renderState();
}

// Switches the touched paragraphs into a list of the wanted kind, or out of it when they are
// already in one. The list at the cursor decides for the whole selection, even when the selected
// paragraphs are mixed.
void InlineTextToolbar::toggleList(bool ordered)
{
    InlineTextEdit *editor = m_text.editor();
    if (!editor)
        return;
    QTextCursor c = editor->textCursor();
    QTextList *list = c.currentList();
    // Groups all the changes into one undo step; each path has to reach the matching endEditBlock.
    c.beginEditBlock();
    if (list && isOrdered(list) == ordered) {
        for (const QTextBlock &block : selectedBlocks(c)) {
            // Each block is taken out of its own list, which may differ from the one at the cursor
            // or be missing for a plain paragraph in the selection.
            if (QTextList *own = block.textList())
                own->remove(block);
            QTextCursor at(block);
            // Read after the removal: a format taken earlier would still name the list and put the
            // block back into it. Taking a block out of a list leaves it with the list's indent,
            // so the indent is reset to 0 to bring the text back to the margin.
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(0);
            at.setBlockFormat(format);
        }
    } else {
        QTextListFormat format;
        format.setStyle(ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        // Changing the kind keeps the level: a bullet at indent 2 becomes a number at indent 2.
        // Text outside a list starts at level 1.
        format.setIndent(list ? list->format().indent() : 1);
        c.createList(format);
    }
    c.endEditBlock();
    renderState();
}

// Moves each touched paragraph one level in or out, with step 1 or -1. List items stay within 1 to
// 9 and plain paragraphs within 0 to 8, so a step past either end changes nothing in the level.
void InlineTextToolbar::indent(int step)
{
    InlineTextEdit *editor = m_text.editor();
    if (!editor)
        return;
    QTextCursor c = editor->textCursor();
    c.beginEditBlock();
    for (const QTextBlock &block : selectedBlocks(c)) {
        QTextCursor at(block);
        if (QTextList *list = block.textList()) {
            // Worked on as a copy, because a list ceases to exist once its last block is removed.
            QTextListFormat format = list->format();
            format.setIndent(std::clamp(format.indent() + step, 1, 9));
            // Bullets change shape with the level and repeat every three: level 1 is a disc, 2 a
            // circle, 3 a square and 4 a disc again. Decimal lists keep their style.
            if (format.style() != QTextListFormat::ListDecimal)
                format.setStyle(format.indent() % 3 == 1 ? QTextListFormat::ListDisc
                                : format.indent() % 3 == 2 ? QTextListFormat::ListCircle
                                                           : QTextListFormat::ListSquare);
            // All items share their list's format, so changing it in place would move the whole
            // list. The block leaves it and gets a list of its own at the new level.
            list->remove(block);
            at.createList(format);
        } else {
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(std::clamp(format.indent() + step, 0, 8));
            at.setBlockFormat(format);
        }
    }
    c.endEditBlock();
}

// Sets or removes the text colour or the background, depending on the attribute name. The dialog
// starts from the colour at the caret, and its answer takes one of two paths: a visible colour is
// merged like any other format, while a fully transparent one means "no colour" and strips the
// property run by run.
QCoro::Task<> InlineTextToolbar::pickColor(const QString &attribute)
{
    // The toolbar can be destroyed while the dialog is open. Its members may be used after the
    // wait only once this guard has been checked.
    QPointer<InlineTextToolbar> self(this);
    InlineTextEdit *editor = m_text.editor();
    if (!editor)
        co_return;
    std::optional<QColor> initial;
    const OrderedJson current = DeltaTextDocument::inlineAttributes(editor->currentCharFormat());
    if (const auto it = current.find(attribute.toStdString()); it != current.end() && it->is_string()) {
        // "#ff8800" becomes the six digits ff8800 and is read as one hexadecimal number. Other
        // lengths leave the dialog without a starting colour, and six characters that are not
        // hexadecimal start it at black.
        const QString digits = Json::qstr(it->get<std::string>()).remove(QLatin1Char('#'));
        if (digits.size() == 6) {
            bool ok = false;
            const uint rgb = digits.toUInt(&ok, 16);
            initial = QColor::fromRgb(ok ? rgb : 0u);
        }
    }
    QCoro::Task<std::optional<QColor>> picking = m_dialogs.pickColor(initial, this);
    const std::optional<QColor> chosen = co_await std::move(picking);
    // The guard is tested first, because m_text is a member of the toolbar. No choice leaves the
    // text as it is.
    if (!self || !chosen || !m_text.editor())
        co_return;
    // Fetched again, since the editor may have been replaced during the wait.
    editor = m_text.editor();
    // Every name other than "color" is treated as the background.
    const int property = attribute == QLatin1String("color") ? QTextFormat::ForegroundBrush : QTextFormat::BackgroundBrush;
    if (chosen->alpha() > 0) {
        // Partial transparency is dropped: a colour with alpha 128 is applied as the same RGB
        // value, fully opaque.
        const QColor opaque = QColor::fromRgb(chosen->rgb());
        mergeFormat([&](QTextCharFormat &f) { f.setProperty(property, QBrush(opaque)); });
        refocus();
        co_return;
    }
    // No colour: from the whole text when nothing is selected, else from the selection.
    QTextDocument *document = editor->document();
    QTextCursor selection = editor->textCursor();
    int from = selection.selectionStart();
    int to = selection.selectionEnd();
    // characterCount includes the final paragraph mark, so an empty document counts 1 and is left
    // out here. "Ciao" counts 5, which gives the range 0 to 4.
    if (!selection.hasSelection() && document->characterCount() > 1) {
        from = 0;
        to = document->characterCount() - 1;
    }
    // The runs are collected first: changing a format changes the fragments being walked.
    struct Run
    {
        int start, end;
        QTextCharFormat format;
    };
    QList<Run> runs;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clips the fragment to the range: one from 3 to 10 in a selection from 5 to 8 gives
            // the run 5 to 8. Fragments outside the range come out with start not below end and
            // are skipped.
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            QTextCharFormat format = fragment.charFormat();
            if (start >= end || !format.hasProperty(property))
                continue;
            // Each run keeps its full format minus this one property, so bold, links and fonts
            // survive.
            format.clearProperty(property);
            runs.append({start, end, format});
        }
    }
    QTextCursor c(document);
    c.beginEditBlock();
    for (const Run &run : std::as_const(runs)) {
        c.setPosition(run.start);
        c.setPosition(run.end, QTextCursor::KeepAnchor);
        // Has to be a set and not a merge, since merging a format that lacks the property would
        // leave the old colour in place.
        c.setCharFormat(run.format);
    }
    c.endEditBlock();
    QTextCharFormat caret = editor->currentCharFormat();
    caret.clearProperty(property);
    editor->setCurrentCharFormat(caret);
    renderState();
    refocus();
}

// Decides what the assistant works on: the selection if it holds more than white space, else the
// whole text, else nothing. The text is trimmed for the request, but start and length cover the
// untrimmed range that will be replaced. In "Ciao mondo\n", selecting 5 to 10 gives "mondo" with
// start 5 and length 5.
std::optional<InlineTextToolbar::AiRequest> InlineTextToolbar::aiRequest(const QString &plainText, int selectionStart,
                                                                          int selectionEnd)
{
    const int start = std::min(selectionStart, selectionEnd);
    const int end = std::max(selectionStart, selectionEnd);
    // A range reaching past the plain text is not cut down but ignored, and the whole text is used
    // instead.
    if (start >= 0 && start != end && end <= plainText.size()) {
        const QString selected = plainText.mid(start, end - start).trimmed();
        if (!selected.isEmpty())
            return AiRequest{selected, true, start, end - start};
    }
    const QString whole = plainText.trimmed();
    if (whole.isEmpty())
        return std::nullopt;
    // The closing newline is left out of the range: "Ciao mondo\n" has 11 characters and gives
    // length 10.
    return AiRequest{whole, false, 0, int(plainText.size()) - (plainText.endsWith(QLatin1Char('\n')) ? 1 : 0)};
}

// Runs in three stages: it records the range and look of the text, waits for the action and then
// for the answer, and finally replaces the range and puts the look back. The range is taken before
// the dialogs, so it has to be fitted to the document again afterwards.
QCoro::Task<> InlineTextToolbar::openAiMenu()
{
    QPointer<InlineTextToolbar> self(this);
    InlineTextEdit *editor = m_text.editor();
    if (!editor)
        co_return;
    QTextDocument *document = editor->document();
    const QTextCursor selection = editor->textCursor();
    const std::optional<AiRequest> request =
        aiRequest(DeltaTextDocument::plainText(*document), selection.selectionStart(), selection.selectionEnd());
    if (!request) {
        AppNotify::warning(I18n::tr(QStringLiteral("Inserisci o seleziona del testo nel blocco prima di usare l'Assistente AI.")));
        co_return;
    }
    // The look of the text being replaced, to give to its replacement.
    const OrderedJson selectionStyle = DeltaTextDocument::inlineAttributes(editor->currentCharFormat());
    // The first value found in the range wins for each of the three, so text that starts in Arial
    // and goes on in Verdana is replaced in Arial.
    QString font, size, color;
    int offset = 0;
    for (const OrderedJson &op : DeltaTextDocument::toDelta(*document)) {
        const OrderedJson &insert = op["insert"];
        // Anything that is not text, such as a divider, takes one position, which keeps the
        // offsets in step with the document's own positions.
        const int length = insert.is_string() ? int(Json::qstr(insert.get<std::string>()).size()) : 1;
        const int opEnd = offset + length;
        // Only operations that overlap the range count. With "Ciao " at 0 to 5 and "mondo" at 5 to
        // 10, a request starting at 5 skips the first, whose end is not beyond 5.
        if (opEnd > request->start && offset < request->start + request->length && op.contains("attributes")) {
            const OrderedJson &attributes = op["attributes"];
            for (auto [key, target] : {std::pair{"font", &font}, std::pair{"size", &size}, std::pair{"color", &color}})
                if (target->isEmpty() && attributes.contains(key))
                    *target = attributeText(attributes[key]);
        }
        offset = opEnd;
    }
    // What the range did not supply is taken from the format at the caret.
    for (auto [key, target] : {std::pair{"font", &font}, std::pair{"size", &size}, std::pair{"color", &color}})
        if (target->isEmpty() && selectionStyle.contains(key))
            *target = attributeText(selectionStyle[key]);

    QWidget *anchor = m_controls.value(QStringLiteral("ai"));
    // The menu opens at the lower left corner of its button, or of the toolbar when the button is
    // not there.
    const QPoint under = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : mapToGlobal(QPoint(0, height()));
    QCoro::Task<std::optional<QString>> choosing = m_dialogs.chooseAiAction(under, this);
    const std::optional<QString> action = co_await std::move(choosing);
    if (!self || !action)
        co_return;
    QCoro::Task<std::optional<QString>> asking = m_dialogs.askAiText({request->text, *action, request->isSelection}, this);
    const std::optional<QString> answer = co_await std::move(asking);
    // An empty answer is dropped here, as it would otherwise delete the text it was meant to
    // replace.
    if (!self || !answer || answer->isEmpty() || !m_text.editor())
        co_return;

    editor = m_text.editor();
    document = editor->document();
    // The text may have become shorter during the waits. If the last position is now 7, a request
    // with start 5 and length 5 is cut to length 2, so the cursor never gets a position outside
    // the document.
    const int last = std::max(0, document->characterCount() - 1);
    const int start = std::clamp(request->start, 0, last);
    const int length = std::clamp(request->length, 0, last - start);
    QTextCursor c(document);
    c.beginEditBlock();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    // Replaces the selected range and leaves the cursor behind the new text, which is where its
    // end is read from.
    c.insertText(*answer);
    const int end = c.position();
    OrderedJson restored = OrderedJson::object();
    // Font and size are left out here because the values gathered from the range, set below, take
    // precedence. A colour copied here is overwritten if one was found.
    for (const auto &[key, value] : selectionStyle.items())
        if (!value.is_null() && key != "font" && key != "size")
            restored[key] = value;
    if (!font.isEmpty())
        restored["font"] = Json::str(font);
    if (!size.isEmpty())
        restored["size"] = Json::str(size);
    if (!color.isEmpty())
        restored["color"] = Json::str(color);
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.mergeCharFormat(DeltaTextDocument::charFormat(restored));
    c.endEditBlock();
    // Puts the caret after the answer with nothing selected, so that typing on does not overwrite
    // it.
    c.setPosition(std::min(end, std::max(0, document->characterCount() - 1)));
    editor->setTextCursor(c);
    refocus();
}

// Shared by the variable and emoji commands. A selection is replaced by the text; without an
// editor or with an empty text nothing happens.
void InlineTextToolbar::insertAtCaret(const QString &text)
{
    InlineTextEdit *editor = m_text.editor();
    if (!editor || text.isEmpty())
        return;
    // The ordered range, whichever way the selection was made.
    QTextCursor c = editor->textCursor();
    c.insertText(text);
    // textCursor() returns a copy, so the moved cursor must be handed back for the caret to follow
    // the insertion.
    editor->setTextCursor(c);
}

// Needs no editor check of its own, because insertAtCaret and refocus both do nothing when the
// editor has gone during the wait.
QCoro::Task<> InlineTextToolbar::insertVariable()
{
    QPointer<InlineTextToolbar> self(this);
    QCoro::Task<std::optional<QString>> choosing = m_dialogs.chooseContactVariable(this);
    const std::optional<QString> placeholder = co_await std::move(choosing);
    if (!self || !placeholder)
        co_return;
    insertAtCaret(*placeholder);
    refocus();
}

QCoro::Task<> InlineTextToolbar::insertEmoji()
{
    QPointer<InlineTextToolbar> self(this);
    // The emoji arrives through this callback and not as the result of the task. The callback
    // holds the guard by value and tests it itself, since it runs outside the check made after the
    // wait.
    QCoro::Task<> picking = m_dialogs.pickEmoji([self](const QString &emoji) {
        if (self)
            self->insertAtCaret(emoji);
    }, this);
    co_await std::move(picking);
    if (self)
        refocus();
}

// Asks for a text and an address, offering the selected text as the starting value, and inserts
// the answer as a link in place of the selection.
QCoro::Task<> InlineTextToolbar::editLink()
{
    QPointer<InlineTextToolbar> self(this);
    InlineTextEdit *editor = m_text.editor();
    if (!editor)
        co_return;
    QCoro::Task<std::optional<std::pair<QString, QString>>> asking = m_dialogs.askLink(editor->textCursor().selectedText(), this);
    const auto link = co_await std::move(asking);
    if (!self || !link || !m_text.editor())
        co_return;
    editor = m_text.editor();
    QTextCursor c = editor->textCursor();
    // Starts from the format at the cursor, so the link keeps the surrounding font, size and
    // colour and gains only the anchor properties.
    QTextCharFormat format = c.charFormat();
    format.setAnchor(true);
    format.setAnchorHref(link->second);
    c.insertText(link->first, format);
    editor->setTextCursor(c);
    refocus();
}

void InlineTextToolbar::insertDivider()
{
    InlineTextEdit *editor = m_text.editor();
    if (!editor)
        return;
    QTextCursor c = editor->textCursor();
    DeltaTextDocument::insertDivider(c);
    editor->setTextCursor(c);
}
