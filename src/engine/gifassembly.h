#pragma once

#include "framerenderer.h"

// Qt
#include <QString>
#include <QStringList>

// Frame files, the run's temporary folder and the ImageMagick child process that turns the
// frame files into a GIF looping forever. Failures come back as false plus one message in *err.
namespace GifAssembly {

// "magick" or else "convert" from PATH; empty when neither is there. Never cached.
QString findImageMagick();

// GIF frame delay in hundredths of a second for a frame rate.
int frameDelay(int fps);

// "<framesDir>/frame_0000.png" and so on.
QString frameFilePath(const QString &framesDir, int index);

// The ten arguments handed to ImageMagick.
QStringList imageMagickArguments(const QString &framesDir, int fps, const QString &outputPath);

// Renders frames 0..frameCount-1 and writes each to its file as soon as it is made, on all
// cores; only a few frames are in memory at a time. On failure names the lowest failing frame.
bool writeFrames(int frameCount, const FrameRenderer &renderFrame, const QString &framesDir,
                 QString *err = nullptr);

// Runs ImageMagick on the frame files. Succeeds only when it exits 0 and the output path then
// holds a GIF that this run wrote.
bool assembleGif(const QString &magickPath, const QString &framesDir, int fps,
                 const QString &outputPath, QString *err = nullptr);

// The common tail of every generator: a temporary folder from folderTemplate (relative, so
// made in the working directory), its "frames" subfolder, writeFrames, assembleGif. The
// folder is gone when this returns.
bool saveFramesAsGif(int frameCount, const FrameRenderer &renderFrame,
                     const QString &folderTemplate, const QString &magickPath, int fps,
                     const QString &outputPath, QString *err = nullptr);

} // namespace GifAssembly
