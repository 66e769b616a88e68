// SPDX-License-Identifier: GPL-3.0-or-later
// qr-picture TEXT FILE.png: writes a QR picture of TEXT, drawn as the
// application draws its own codes, for trying the scan screens by hand
// ("Choose a picture…").
#include <cstdio>
#include <fstream>
#include <string>

#include "ui/widgets/QRCodeGenerator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TEXT FILE.png\n", argv[0]);
    return 2;
  }
  const std::string text = argv[1];
  const ui::Image image = QRCodeGenerator::qrImageForString(text, 300);
  if (image.isNull()) {
    std::fprintf(stderr, "qr-picture: cannot encode that text\n");
    return 1;
  }
  const Bytes png = image.pngData();
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) {
    std::fprintf(stderr, "qr-picture: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
