// kivothumbnail: cartridge thumbnails for KDE's file manager. KIO's thumbnail worker loads this
// plug-in and asks it for one picture per file; the picture is the one `kivo --thumbnail`
// writes (the first cartridge of an archive, the console's whole screen where it has one,
// scaled by nearest neighbour to fit the requested size and never enlarged), drawn by
// libkivo.so inside the worker's own process.
//
// The worker draws one file after another for hours, so a file is only ever refused, never
// allowed to end it: the library refuses what it cannot load and ends every run at its frame
// limit, cartridges larger than any console's are not read at all, and nothing is thrown out
// of create(). Why a file got no thumbnail goes to the logging category kivo.thumbnail
// (QT_LOGGING_RULES="kivo.thumbnail.debug=true").
#include <KIO/ThumbnailCreator>
#include <KPluginFactory>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "archives.h"
#include "kivo.h"
#include "pixels.h"
#include "thumbnail.h"

namespace {

Q_LOGGING_CATEGORY(kKivoThumbnailLog, "kivo.thumbnail", QtWarningMsg)

constexpr int32_t kKivoOutOfMemory = 4;  // a result of the library's picture calls

// One cartridge through the library. Its size is checked first, as an archive's entry is
// checked before it is copied out, since the library reads a cartridge into memory whole.
std::string DrawCartridge(const std::string& path, ToolPicture& picture) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return "cannot read the file (" + error.message() + ")";
  if (size > static_cast<std::uintmax_t>(kToolEntryLimit)) return "larger than 64 MB, refused";
  HLOCAL info = nullptr;
  HLOCAL bits = nullptr;
  int32_t status = KivoGetFullPicture(path.c_str(), &info, &bits);
  if (status != 0) {
    return status == kKivoOutOfMemory ? "out of memory" : "not a cartridge the library reads";
  }
  return ToolTakeDib(info, bits, picture) ? "" : "the library handed over no picture";
}

// The picture as 24-bit colour, the palette looked up for an indexed one.
QImage ImageOf(const ToolPicture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_RGB888);
  if (image.isNull()) return image;
  std::size_t width = static_cast<std::size_t>(picture.width);
  for (int32_t y = 0; y < picture.height; ++y) {
    uchar* line = image.scanLine(y);
    std::size_t row = static_cast<std::size_t>(y) * width;
    if (picture.IsRgb()) {
      std::memcpy(line, &picture.rgb[row * 3], width * 3);
      continue;
    }
    for (std::size_t x = 0; x < width; ++x) {
      std::memcpy(line + 3 * x, picture.palette[picture.pixels[row + x]], 3);
    }
  }
  return image;
}

}  // namespace

class KivoThumbnail : public KIO::ThumbnailCreator {
  Q_OBJECT
 public:
  KivoThumbnail(QObject* parent, const QVariantList& args) : KIO::ThumbnailCreator(parent, args) {}

  KIO::ThumbnailResult create(const KIO::ThumbnailRequest& request) override {
    const QString file = request.url().toLocalFile();
    int32_t size = std::min(request.targetSize().width(), request.targetSize().height());
    if (file.isEmpty() || size <= 0) return KIO::ThumbnailResult::fail();
    std::string error;
    QImage image;
    try {
      // An archive's cartridge is copied out into a private folder under the temporary one.
      std::error_code noTemp;
      std::string scratch = std::filesystem::temp_directory_path(noTemp).string();
      ToolPicture picture;
      error = noTemp ? "no temporary folder (" + noTemp.message() + "): set TMPDIR"
                     : ToolThumbnailPicture(QFile::encodeName(file).toStdString(), scratch,
                                            DrawCartridge, picture);
      if (error.empty()) {
        image = ImageOf(ToolScaleToFit(picture, size));
        if (image.isNull()) error = "out of memory";
      }
    } catch (const std::exception& thrown) {
      error = thrown.what();
    }
    if (!error.empty()) {
      qCDebug(kKivoThumbnailLog, "%s: %s", qUtf8Printable(file), error.c_str());
      return KIO::ThumbnailResult::fail();
    }
    return KIO::ThumbnailResult::pass(image);
  }
};

K_PLUGIN_CLASS_WITH_JSON(KivoThumbnail, "kivothumbnail.json")

#include "kivothumbnail.moc"
