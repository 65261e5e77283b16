#pragma once

#include <QImage>
#include <QString>

// Reads the screen of an Xvfb started with "-fbdir DIR": DIR/Xvfb_screen0 is an XWD image the
// server keeps up to date. Gives a null image when the file is missing or not a 24/32-bit XWD.
QImage readXvfbScreen(const QString &fbdir, int screen = 0);
