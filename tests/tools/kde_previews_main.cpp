// Thumbnails as Dolphin gets them: KIO::PreviewJob over the files given, with only kivo's
// plug-in enabled, so that KIO's own machinery (the plug-in's metadata, the MIME types, the
// thumbnail worker of kio-extras, its cache) stands between the test and the plug-in.
//
//   kivo_kde_previews SIZE FILE EXPECTED [FILE EXPECTED]...
//
// EXPECTED is the picture `kivo --thumbnail -s SIZE` wrote for the file, which the preview must
// equal pixel for pixel (nearest neighbour, aspect kept, never enlarged: only the plug-in can
// have made it so), or "-" for a file that must get no thumbnail. One line per file; the exit
// status is 0 when every file got what it should and the job finished.
#include <KFileItem>
#include <KIO/PreviewJob>
#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

// A slow machine under the sanitizer-free Release build draws a cartridge in well under a
// second; the job as a whole gets generous time before it counts as hung.
constexpr int kJobTimeoutMs = 240000;

int ColoursOf(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) colours.insert(line[x] & 0xFFFFFFu);
  }
  return colours.size();
}

// Where two pictures of one size differ, or "" when they are equal.
QString Difference(const QImage& made, const QImage& expected) {
  if (made.size() != expected.size()) {
    return QStringLiteral("is %1x%2, kivo --thumbnail made %3x%4")
        .arg(made.width()).arg(made.height()).arg(expected.width()).arg(expected.height());
  }
  for (int y = 0; y < made.height(); ++y) {
    for (int x = 0; x < made.width(); ++x) {
      if ((made.pixel(x, y) & 0xFFFFFFu) != (expected.pixel(x, y) & 0xFFFFFFu)) {
        return QStringLiteral("differs from kivo --thumbnail's at %1,%2").arg(x).arg(y);
      }
    }
  }
  return QString();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: %s SIZE FILE EXPECTED [FILE EXPECTED]...\n", argv[0]);
    return 2;
  }
  const int size = QString::fromLocal8Bit(argv[1]).toInt();
  KFileItemList items;
  QHash<QUrl, QString> expected;  // file -> picture it must equal, or "-"
  for (int i = 2; i < argc; i += 2) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath());
    items.append(KFileItem(url));
    expected.insert(url, QString::fromLocal8Bit(argv[i + 1]));
  }

  const QStringList plugins{QStringLiteral("kivothumbnail")};
  if (!KIO::PreviewJob::availablePlugins().contains(plugins.front())) {
    std::printf("FAILED: KIO does not list the kivothumbnail plug-in (is kivo-kde installed?)\n");
    return 1;
  }
  auto* job = new KIO::PreviewJob(items, QSize(size, size), &plugins);
  job->setIgnoreMaximumSize(true);
  int failures = 0;
  QSet<QUrl> answered;
  auto report = [&](const QUrl& url, bool ok, const QString& line) {
    std::printf("%s %s: %s\n", ok ? "ok    " : "FAILED", qUtf8Printable(url.fileName()),
                qUtf8Printable(line));
    if (!ok) ++failures;
    if (answered.contains(url)) {
      std::printf("FAILED %s: answered twice\n", qUtf8Printable(url.fileName()));
      ++failures;
    }
    answered.insert(url);
  };
  QObject::connect(job, &KIO::PreviewJob::gotPreview,
                   [&](const KFileItem& item, const QPixmap& preview) {
    const QString reference = expected.value(item.url());
    QImage made = preview.toImage().convertToFormat(QImage::Format_RGB32);
    QString shown = QStringLiteral("%1x%2").arg(made.width()).arg(made.height());
    int colours = ColoursOf(made);
    if (reference == QLatin1String("-")) {
      report(item.url(), false, QStringLiteral("a %1 thumbnail for a file that has none").arg(shown));
      return;
    }
    QString difference =
        Difference(made, QImage(reference).convertToFormat(QImage::Format_RGB32));
    if (!difference.isEmpty()) {
      report(item.url(), false, QStringLiteral("the %1 thumbnail %2").arg(shown, difference));
    } else if (colours < 2) {
      report(item.url(), false, QStringLiteral("the %1 thumbnail is blank").arg(shown));
    } else {
      report(item.url(), true,
             QStringLiteral("thumbnail %1, %2 colours, equal to kivo --thumbnail's").arg(shown).arg(colours));
    }
  });
  QObject::connect(job, &KIO::PreviewJob::failed, [&](const KFileItem& item) {
    bool wanted = expected.value(item.url()) == QLatin1String("-");
    report(item.url(), wanted,
           wanted ? QStringLiteral("no thumbnail, as a broken file should get")
                  : QStringLiteral("no thumbnail"));
  });
  bool finished = false;
  QObject::connect(job, &KJob::result, [&](KJob*) {
    finished = true;
    app.quit();
  });
  QTimer::singleShot(kJobTimeoutMs, &app, &QApplication::quit);
  app.exec();

  if (!finished) {
    std::printf("FAILED: the preview job did not finish within %d s\n", kJobTimeoutMs / 1000);
    return 1;
  }
  for (const KFileItem& item : items) {
    if (!answered.contains(item.url())) {
      std::printf("FAILED %s: neither a thumbnail nor a failure\n", qUtf8Printable(item.name()));
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
