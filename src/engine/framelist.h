#pragma once

// Qt
#include <QImage>
#include <QList>

// std
#include <functional>

// An animation's frames in playing order: square, all one size, Format_ARGB32_Premultiplied.
using FrameList = QList<QImage>;

// Renders frame `index` of an animation. Frames are rendered on worker threads, in any
// order and possibly at once, so a renderer reads only values it captured and touches no widget.
using FrameRenderer = std::function<QImage(int index)>;
