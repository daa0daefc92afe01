#pragma once

#include <QImage>
#include <QString>

// A picture file with every dot set (all black), of the format its name says; the path, or an
// empty string when it could not be written.
inline QString writeBlackPicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image.save(path) ? path : QString();
}
