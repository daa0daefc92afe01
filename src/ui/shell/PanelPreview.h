#pragma once

#include "imaging/PictureOptions.h"
#include "link/CommandWrites.h"

#include <QString>
#include <QStringList>

// What a panel's command would write now, for the preview window. A panel with more than one
// content command (a picture or typed text) names them; `command` is the one shown.
struct PanelPreview
{
    CommandWrites writes;
    QStringList commands; // the captions of the panel's content commands
    int command = 0;
    // The command sends a picture as dots: the picture options apply.
    bool picture = false;
    // One of the panel's commands sends a picture: a picture can be chosen for the preview.
    bool takesPicture = false;
    // The threshold applies (a picture, or typed text drawn in a desktop font on the static panel).
    bool threshold = false;
    PictureOptions options;
    QString pictureName; // the file the preview's picture came from; empty before one is chosen
};
