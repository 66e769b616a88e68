// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace platform {

// Decodes the image fully to learn its size, reading the input in place without a copy, and
// returns the original encoded bytes with width and height; empty or undecodable data gives none.
std::optional<Picture> QtImageDecoder::decode(const Bytes& data) const {
  if (data.empty()) return std::nullopt;
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                             static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return Picture{data, image.width(), image.height()};
}

}  // namespace platform
