#pragma once

// Qt
#include <QImage>

// std
#include <functional>

// Renders frame `index` of an animation: square, all frames one size,
// Format_ARGB32_Premultiplied. Frames are rendered on worker threads, in any order and possibly
// at once, so a renderer reads only values it captured and touches no widget.
using FrameRenderer = std::function<QImage(int index)>;
