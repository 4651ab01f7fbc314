// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The application's one icon set: line and filled glyphs drawn from small vector shapes, in
// any colour and size.
namespace AppIcons {

enum class Glyph {
    checkCircle,   // filled circle with a check
    errorCircle,   // filled circle with an exclamation mark
    errorOutline,  // outlined circle with an exclamation mark: on a coloured header
    warningOutline, // outlined triangle with an exclamation mark: on a coloured header
    warning,       // rounded triangle with an exclamation mark
    infoCircle,    // filled circle with an i
    infoOutline,   // outlined circle with an i
    close,         // a cross
    globe,
    building,
    document,
    privacy,       // a shield with a check
    openInNew,     // a box with an arrow leaving it
    trash,
    palette,
    eye,
    mail,
    desktop,
    smartphone,
    search,
    zoom,          // a magnifier with a plus
    folderOpen,
    save,          // a floppy disk
    pencil,        // rename, edit
    restore,       // an arrow turning back round a clock
    check,
    more,          // three dots in a column
    grid,          // three squares and a plus
    bookmarkAdd,
    crop,
    brush,
    flip,          // two mirrored triangles about a dashed axis
    rotateRight,   // a square with a clockwise arrow
    restart,       // a circular arrow back to the start
    undo,
    redo,
    zoomOut,       // a magnifier with a minus
    pointer,       // an outlined navigation pointer
    squiggle,      // a freehand line
    horizontalRule,
    arrowRight,
    square,
    circle,
    textField,     // a T in a box
    bold,
    italic,
    underline,
    alignLeft,
    alignCenter,
    alignRight,
    colorReset,    // a drop struck through
    arrowUpward,   // export
    arrowDownward, // import
    cloudDownload,
    pause,
    play,
    refresh,
    folder,
    personAdd,
    block,         // a circle struck through
    calendar,
    clock,
    flask,         // a laboratory flask: trying something out
    send,          // a paper plane
    manageAccounts, // a person with a gear
    schedule,      // a calendar with a clock: a send at a set time
    plus,
    // The message designer.
    borders,       // a square drawn in dashes
    tune,          // three sliders
    newMessage,    // a sheet with a plus
    brokenImage,   // a picture torn across
    smartButton,   // a rounded button with a pointer
    spaceBar,
    columns,       // two columns side by side
    dragHandle,    // six dots
    emailNewsletter, // an envelope with lines: the designer's title
    sync,          // two arrows turning in a circle
    eyeOff,
    account,       // a person in a circle
    copy,
    hook,          // a webhook: three linked nodes
    serverRack,
    // Stand-ins for the providers' badges when their pictures cannot be loaded.
    layers,
    server,
    speedometer,
    mailRead,
    rocket,
    mailUnread,
    mailOutgoing,
    cloud,

    // Folder icon keys and the folder tools.
    label,         // a label tag
    star,
    heart,
    briefcase,
    group,         // two people
    flag,
    bookmark,
    shoppingCart,
    person,
    storefront,    // a shop front with an awning
    badge,         // a name badge
    megaphone,
    personRemove,  // a person with a minus
    magicWand,
    forkArrow,     // one arrow splitting in two
    fileMove,      // a file with an arrow
    folderPerson,  // a folder with a person
    folderDelete,  // a folder with a cross
    home,
    calculator,
    numbers,       // a box with 123
    chevronDown,
    chevronRight,
    dropDown,      // a small triangle pointing down: a field that opens a list
    shieldAt,      // a shield with an "@": list verification
    spellCheck,    // "ab" over a check: a mistyped domain
    cursorClick,   // a pointer with rays: a link was clicked
    sparkle,       // a large and a small four-pointed star: AI
    compress,      // two arrows pressing onto a line
    shield,        // an empty shield
    list,          // three lines with bullets
    lightbulb,
    verified,      // a scalloped seal with a check
    code,          // angle brackets
    image,         // a framed landscape
    link,          // two chain links
    textSnippet,   // a sheet with lines of text
    aspectRatio,   // a frame with corner marks
    cloudOff,      // a cloud struck through
    hourglass,

    // The contacts screen.
    cancelCircle,  // filled circle with a cross: a flag that is off
    cancelOutline, // outlined circle with a cross: a consent not given
    deselect,      // a dashed square: clear the selection
    viewColumn,    // three columns in a box: the grid's columns
    arrowLeft,     // a chevron pointing left: restore one
    doubleArrowLeft, // two chevrons pointing left: restore all
    // The main window's toolbar, user menu, settings and profile.
    settings,      // a cog
    chart,         // bars rising
    history,       // a clock with an arrow turning back
    newsletter,    // a page with a pencil
    video,
    camera,
    sun,
    moon,
    stars,         // a crescent with stars
    backup,        // a cloud with an arrow up
    mailBounce,    // an envelope with an arrow coming back
    peopleSwap,    // two people and two arrows
    database,      // a cylinder
    // The import sources.
    filePresent,   // a sheet with a folded corner and a check
    shoppingBag,
    apartment,     // a tall building beside a low one, with windows
    shoppingBasket,
    hub,           // a centre joined to six nodes
    trendingUp,    // a rising zigzag with an arrow head
    receiptLong,   // a long receipt with a torn edge
    wallet,
    settingsApps,  // a rounded square holding a gear
};

QPixmap pixmap(Glyph glyph, const QColor &color, int size, qreal devicePixelRatio = 2.0);
QIcon icon(Glyph glyph, const QColor &color, int size = 24);
// A glyph that points the way a text reads (onward, back): mirrored on a right-to-left screen.
QIcon icon(Glyph glyph, const QColor &color, int size, Qt::LayoutDirection direction);

}
