#pragma once

// Qt
#include <QImage>
#include <QString>

// The back face of a run: a simulated backside made from the front image, and the choice of
// which back image file a run uses. No window, no settings, no log.
namespace Backside {

// The front as seen from behind: mirrored left to right, pulled 15 % toward its luma and
// darkened to 90 %, in Format_ARGB32_Premultiplied. A null front gives a null image,
// *ok false and *err "Front image is empty."; ok and err may be null.
QImage makeBacksideFrom(const QImage &front, bool *ok = nullptr, QString *err = nullptr);

// The back image path a run uses: backPath as passed when simulate is off, the simulated
// backside file "plorvex_back_sim.png" in the user's temporary location (rewritten from
// frontPath) when it is on. Empty when the run has no back
// image; *err then says why, except for a blank backPath with simulate off.
QString ensureBackImageForRun(const QString &frontPath, const QString &backPath, bool simulate,
                              QString *err = nullptr);

// Writes image as PNG to a new file beside path and moves it over path, so whatever stood
// under that name (a file, a link) is replaced rather than written through.
bool saveReplacing(const QImage &image, const QString &path);

} // namespace Backside
