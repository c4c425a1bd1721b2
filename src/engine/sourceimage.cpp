/*
 * Finds ImageMagick and loads the source picture for the pulse and oscillate generators. It
 * returns the tool path and image through out-parameters and reports the first failure through
 * Engine::fail.
 */
#include "sourceimage.h"

// Local
#include "engine.h"
#include "gifassembly.h"

namespace SourceImage {

bool findImageMagickAndLoad(const QString &frontPath, QString *magickPath, QImage *image,
                            QString *err)
{
    *magickPath = GifAssembly::findImageMagick();
    if (magickPath->isEmpty())
        return Engine::fail(
            err, QStringLiteral("ImageMagick not found (sudo apt install imagemagick)."));
    *image = QImage(frontPath);
    if (image->isNull())
        return Engine::fail(err, QStringLiteral("Failed to load source image."));
    return true;
}

} // namespace SourceImage
