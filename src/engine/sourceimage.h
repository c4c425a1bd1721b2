#pragma once

// Qt
#include <QImage>
#include <QString>

// The start shared by the pulse and oscillate generators once their numbers are checked.
namespace SourceImage {

// Looks up ImageMagick first, then loads the image at frontPath, so a missing ImageMagick is
// reported even when the image would not load. False and one message in *err on failure.
bool findImageMagickAndLoad(const QString &frontPath, QString *magickPath, QImage *image,
                            QString *err = nullptr);

} // namespace SourceImage
