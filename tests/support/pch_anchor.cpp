// SPDX-License-Identifier: GPL-3.0-or-later
// Compiles the shared precompiled header of a group of test binaries.
