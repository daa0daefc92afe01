#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class Prompter;
class QIODevice;
class WorkCanvas;

// The one filter entry of the picture dialog. Operators' pictures are mostly PNG today, so PNG is
// offered beside the four formats the devices' tools always took.
inline constexpr QStringView PictureFileFilter = u"All files (*.bmp;*.gif;*.jpg;*.ico;*.jpeg;*.png)";

// Shown when a chosen file cannot be opened or cannot be read as a picture; the file name follows.
inline constexpr QStringView PictureUnreadableMessage = u"无法打开图片文件：";
inline constexpr QStringView PictureUndecodableMessage =
    u"无法读取这个图片文件，文件可能已损坏、太大，或不是BMP、GIF、JPEG、ICO、PNG格式的图片：";

// Decodes a BMP, GIF (first frame), JPEG, ICO (first image) or PNG picture by its content, whatever
// the file's name says. A null image when the bytes are none of these or are damaged.
QImage decodePicture(QIODevice* device);

struct LoadedPicture
{
    QString path;
    QSize size; // the picture's own size, before any widening
};

// Asks for a picture file (starting in startDir) and puts it on the canvas at its natural size.
// Nothing when the operator cancelled or the file could not be read; in the second case the
// operator has been told why. Either way the operation ends with nothing sent.
std::optional<LoadedPicture> LoadPictureFile(Prompter& prompter, WorkCanvas& canvas, const QString& startDir);

// "logo.png（320 x 80）": a picture's file name and size, for the history.
QString pictureSummary(const QString& path, QSize size);
