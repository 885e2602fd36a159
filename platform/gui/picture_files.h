#pragma once
// Pictures read from files on worker threads. A skin's first paint asks for a score of pictures
// one after the other; each is decoded on a worker from the moment it is asked for, while the
// paint goes on (see QtCanvas), so they decode side by side instead of in turn.

#include <QImage>
#include <memory>
#include <string>

#include "win32/types.h"

namespace gui {

class QtImage;

// The picture in the file at `sysPath`, with the pixels of `maskColor` made transparent (0: no
// mask). Its size is known at once; its pixels may still be decoding. Null when the file is not
// a picture that can be read.
std::shared_ptr<QtImage> LoadPictureFile(const std::string& sysPath, DWORD maskColor);

// `image` as 32-bit ARGB with the pixels of `maskColor` made transparent (0: none).
QImage WithMask(QImage image, DWORD maskColor);

}  // namespace gui
