#pragma once

// Qt
#include <QString>

// The naming rules behind the path fields, kept apart from the dialogs so they can be checked
// on their own.
namespace PathActions {

// The GIF proposed for an image: "<image's folder, absolute>/<name up to its last dot>_anim.gif".
QString outputNameFor(const QString &imagePath);

// A chosen save name with ".gif" appended unless it already ends so, in any case.
QString withGifSuffix(const QString &path);

} // namespace PathActions
