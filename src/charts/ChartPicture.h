#pragma once

#include <QImage>
#include <QString>

#include <string>

namespace zendral::charts {

// Saves a chart's picture in an image format ("BMP", "PNG"): the file is written whole or not at all,
// and an error names the file and the system's reason ("Cannot create file "%s". %s").
void saveChartPicture(const QImage& picture, const QString& fileName, const char* format);
// The bytes of that file, for a writer that saves it with others; the same error when the picture cannot
// be encoded.
std::string chartPictureBytes(const QImage& picture, const QString& fileName, const char* format);

// The name and format a chart is saved under, from the name typed and the filter chosen in the dialog
// ("PNG picture (*.png)"): a name without a picture format's extension gets the filter's.
struct PictureName {
    QString fileName;
    QByteArray format;
};
PictureName pictureName(const QString& typed, const QString& chosenFilter);

} // namespace zendral::charts
