/*
 * Keeps a panel's picture options in step with a one-line settings file and holds the picked
 * picture with a cached fitted copy. restore reads the file at start-up, setOptions marks a
 * change, and keep writes only when something is marked; the destructor calls keep so a marked
 * change is still written. pick replaces the picture and its path, and picture() builds the fitted
 * copy on demand, reusing it until pick, restore or a change of scaleToFit clears m_fittedValid.
 */
#include "ui/widgets/PictureChoice.h"

#include "common/ProgramDirs.h"
#include "common/TextFile.h"
#include "imaging/PictureFile.h"
#include "imaging/WorkCanvas.h"

#include <QFileInfo>

PictureChoice::PictureChoice(const ProgramDirs& dirs, QString settingsFile, ImageUse use)
    : m_dirs(dirs), m_settingsFile(std::move(settingsFile)), m_use(use)
{
}

PictureChoice::~PictureChoice()
{
    keep();
}

void PictureChoice::restore()
{
    const std::optional<QString> line =
        TextFile::readFirstLine(m_dirs.saveFile(m_settingsFile), TextFile::kSettingBytes);
    const std::optional<PictureOptions> kept = line ? parsePictureOptions(*line) : std::nullopt;
    // A missing or unparsable line gives default-constructed options.
    m_options = kept.value_or(PictureOptions{});
    m_fittedValid = false;
    m_unkept = false;
}

void PictureChoice::setOptions(const PictureOptions& options)
{
    if (options == m_options)
        return;
    // Only scaleToFit feeds the fitted copy; other option changes leave the cache valid.
    if (options.scaleToFit != m_options.scaleToFit)
        m_fittedValid = false;
    m_options = options;
    m_unkept = true;
}

void PictureChoice::keep()
{
    if (!m_unkept)
        return;
    m_unkept = false;
    m_dirs.saveText(m_settingsFile, formatPictureOptions(m_options));
}

bool PictureChoice::pick(Prompter& prompter, const QString& startDir)
{
    WorkCanvas canvas;
    const std::optional<LoadedPicture> loaded = LoadPictureFile(prompter, canvas, startDir);
    if (!loaded)
        return false;
    m_picture = canvas.image();
    m_path = loaded->path;
    m_fittedValid = false;
    return true;
}

QString PictureChoice::fileName() const
{
    return QFileInfo(m_path).fileName();
}

QString PictureChoice::folder(const QString& fallback) const
{
    return m_path.isEmpty() ? fallback : QFileInfo(m_path).absolutePath();
}

const QImage& PictureChoice::picture()
{
    if (!m_options.scaleToFit || m_picture.isNull())
        return m_picture;
    if (!m_fittedValid) {
        WorkCanvas canvas;
        canvas.setPicture(m_picture);
        ScaleToFit(canvas, m_use);
        m_fitted = canvas.image();
        m_fittedValid = true;
    }
    return m_fitted;
}
