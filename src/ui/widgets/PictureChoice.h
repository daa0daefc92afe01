#pragma once

#include "imaging/ImageUse.h"
#include "imaging/PictureOptions.h"

#include <QImage>
#include <QString>

class ProgramDirs;
class Prompter;

// A panel's picture options and the picture it previews. The options are kept in a settings file
// of savefiles (one line, "k,dithering,invert,scale") and come back at start-up; the picture is the
// one the operator picked for the preview, held as the picture dialog puts it on the canvas.
class PictureChoice
{
public:
    PictureChoice(const ProgramDirs& dirs, QString settingsFile, ImageUse use);
    // What was not kept yet is kept now.
    ~PictureChoice();
    PictureChoice(const PictureChoice&) = delete;
    PictureChoice& operator=(const PictureChoice&) = delete;

    // Start-up: the kept options; a missing or damaged file leaves every option off.
    void restore();
    const PictureOptions& options() const { return m_options; }
    // Options change often while the operator drags the threshold: they are kept by keep(), which
    // writes the file only when something changed since it last ran.
    void setOptions(const PictureOptions& options);
    void keep();

    // Asks for a picture with the program's picture dialog. False when the operator cancelled or
    // the file could not be read (the operator was told why); the previous picture then stays.
    bool pick(Prompter& prompter, const QString& startDir);
    bool hasPicture() const { return !m_picture.isNull(); }
    QString path() const { return m_path; }
    QString fileName() const;
    // The folder a picture dialog starts in: that of the picked picture, or `fallback`.
    QString folder(const QString& fallback) const;
    // The picture as the command would take it: scaled to fit the use when the options say so.
    // Scaling a large photograph takes a while, so the result is kept until the picture or the
    // option changes.
    const QImage& picture();

private:
    const ProgramDirs& m_dirs;
    QString m_settingsFile;
    ImageUse m_use;
    PictureOptions m_options;
    QImage m_picture;
    QString m_path;
    QImage m_fitted;
    bool m_fittedValid = false;
    bool m_unkept = false;
};
