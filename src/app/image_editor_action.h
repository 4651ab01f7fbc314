// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMenu;
class QWidget;

namespace corvane {

// Opens the image editor on a picture file the user picks and saves the edited picture where
// the user says. The designer and the profile dialog call the editor directly
// (ImageCropperDialog::edit); this entry serves until they exist.
void installImageEditorAction(QMenu &menu, QWidget &window);

}
