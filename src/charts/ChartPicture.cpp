/*
 * Encodes the picture into memory with QImageWriter, then passes the bytes to writeWholeFile. An
 * encoding failure throws ZendralError with the cannot-create message that names the file and the
 * writer's reason. pictureName picks the format from the typed extension when the writer supports
 * it, and otherwise from the dialog's filter.
 */
#include "charts/ChartPicture.h"

#include "core/Errors.h"
#include "core/TextFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>

namespace zendral::charts {

std::string chartPictureBytes(const QImage& picture, const QString& fileName, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture))
        throw core::ZendralError(
            core::cannotCreateFileMessage(fileName.toStdString(), writer.errorString().toStdString()));
    return bytes.toStdString();
}

void saveChartPicture(const QImage& picture, const QString& fileName, const char* format) {
    core::writeWholeFile(fileName.toStdString(), chartPictureBytes(picture, fileName, format),
                         core::WriteErrors::Stream);
}

PictureName pictureName(const QString& typed, const QString& chosenFilter) {
    const QByteArray suffix = QFileInfo(typed).suffix().toLower().toLatin1();
    // "plot.BMP" is kept as typed, with the format bmp. Both "plot" and "plot.txt" fall through to
    // the filter, so with "PNG picture (*.png)" they become "plot.png" and "plot.txt.png".
    if (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix)) return {typed, suffix};
    // The first extension of the chosen filter, PNG when there is none.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(chosenFilter);
    // Takes the first "*.ext" in the filter. With several, as in "A (*.png *.bmp)", png wins.
    const QByteArray format = match.hasMatch() ? match.captured(1).toLower().toLatin1() : QByteArray("png");
    return {typed + QLatin1Char('.') + QString::fromLatin1(format), format};
}

} // namespace zendral::charts
