// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// The import's drop-down of sources: every entry of the catalogue with its icon and name, and its
// category as a small badge in the source's colour at the right. Each item's data is its key.
class ImportSourceCombo : public QComboBox
{
public:
    explicit ImportSourceCombo(QWidget *parent = nullptr);
};
