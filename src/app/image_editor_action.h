// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>

class QWidget;

namespace corvane {

// Opens the image editor on a picture file the user picks and saves the edited picture where
// the user says. The designer calls the editor directly (ImageCropperDialog::edit); this entry,
// on the designer's screen, serves until it exists.
QCoro::Task<> editPictureFile(QWidget *window);

}
